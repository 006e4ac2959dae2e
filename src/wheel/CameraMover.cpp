/*
 * Eases the camera after the followed object and turns it toward a point ahead of it. Start and
 * the view switch both turn the view choice into smoothPosition through UpdateStartPos;
 * FixedUpdate reads it at every step, so a switch glides instead of jumping. CircleStack changes
 * finishMultiplier and playerOffset at the finish, which moves the targets just as gradually.
 */
#include "wheel/CameraMover.h"

#include "game/SettingsKeys.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/Settings.h"

using engine::Settings;
using engine::Vec3;

void CameraMover::ListWiring(engine::Wiring& w) const {
    w.Need("mainCircle", mainCircle);
}

void CameraMover::OnCreate() {
    Settings::SetInt(keys::kCam, 0);
    cumSpeed = 2.5f;
    myTransform = &object();
    finishMultiplier = 1;
    playerOffset = 18;
}

void CameraMover::Start() {
    isCamFirst = Settings::GetInt(keys::kCam, 0) == 0;
    UpdateStartPos();
}

void CameraMover::clickOnCameraChangePosition() {
    if (Settings::HasKey(keys::kCam) && Settings::GetInt(keys::kCam, 0) == 1) {
        Settings::SetInt(keys::kCam, 0);
        isCamFirst = true;
    } else {
        Settings::SetInt(keys::kCam, 1);
        isCamFirst = false;
    }
    UpdateStartPos();
}

void CameraMover::UpdateStartPos() {
    smoothPosition = isCamFirst ? Vec3(0, 0, 0) : Vec3(5, 0, 0);
}

// With m = 5 the look point sinks from c.y + 3 to c.y - 6.
Vec3 CameraMover::LookPoint(const Vec3& c, float m) {
    return {0, c.y + 3.0f - 2.25f * (m - 1.0f), c.z + 5.0f};
}

void CameraMover::FixedUpdate() {
    engine::Transform& cam = myTransform->transform;
    const Vec3 c = mainCircle->transform.position();
    const Vec3 p = cam.position();
    const float t = engine::Time::delta();
    const float m = finishMultiplier;
    // With t = 0.02 and cumSpeed 2.5, one step covers 4% of the sideways gap, 5% of the depth gap
    // and under 1% of the height gap.
    const Vec3 next{engine::Lerp(p.x, smoothPosition.x, 2.0f * t),
                    engine::Lerp(p.y, c.y + 10.0f - 0.75f * (m - 1.0f), t / 3.0f),
                    engine::Lerp(p.z, c.z - playerOffset, t * cumSpeed)};
    cam.SetPosition(next);
    const engine::Quat wanted = engine::LookRotation(LookPoint(c, m) - next, Vec3(0, 1, 0));
    cam.SetRotation(glm::normalize(glm::slerp(cam.rotation(), wanted, engine::Clamp01(t * m))));
}
