/*
 * Carries one person from pickup, through riding the ring, to being spent as a rung on a wall or a
 * plank over a gap. Enabling it builds a still figure for the up pose and an animated one for the
 * down pose. Update then waits for the ring to bring the member to the right spot, where
 * SetPositionUp or SetPositionForward detaches it, advances the wheel's counter and sets the
 * target that later updates glide to. Both read the obstacle state that CirlceMover's contact
 * rules prepare, so those must have run first.
 */
#include "wheel/ParticleController.h"

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "wheel/AngleMath.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using engine::SceneObject;
using engine::Transform;
using engine::Vec3;

ParticleController::ParticleController() {
    // StartRoutine finds the routine by this string, so it must match the one used in
    // SetRunPosition.
    RegisterRoutine("doubleAnimation", [this] { return doubleAnimation(); });
}

Transform* ParticleController::RecursiveFindChild(Transform& parent, const std::string& childName) {
    // Depth first: a child's whole branch is searched before its next sibling, so with duplicate
    // names the first in that order wins. The parent's own name is not tested.
    for (Transform* child : parent.children()) {
        if (child->object().name == childName) return child;
        if (Transform* found = RecursiveFindChild(*child, childName)) return found;
    }
    return nullptr;
}

namespace {
// A copy of a figure model at its new parent's origin (the model's own placement is the identity).
SceneObject* CopyModel(const engine::TemplateRef& model, SceneObject& parent) {
    SceneObject* copy =
        engine::Spawn(model, &parent.transform, parent.transform.position(), parent.transform.rotation());
    if (copy) {
        copy->transform.SetLocalPosition({0, 0, 0});
        copy->transform.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    }
    return copy;
}
} // namespace

void ParticleController::OnEnable() {
    // The figure copies are made once; a person enabled again keeps its figures.
    if (!modelsMade_) {
        modelsMade_ = true;
        const int count = static_cast<int>(pplsList.size());
        const int a = engine::Random::Range(0, count);
        if (count == 0) {
            engine::LogError("person " + object().name + " has no figure models");
        } else {
            const engine::TemplateRef& model =
                engine::Settings::GetInt(keys::kPplsColor, 0) == 1 ? pplsList.back() : pplsList[a];
            if (SceneObject* up = angleParent ? CopyModel(model, *angleParent) : nullptr) {
                // An animator would drive the bones itself, so it goes before the stored pose is
                // copied onto them by name.
                if (auto* anim = up->GetComponentInChildren<engine::Animator>(true))
                    anim->object().RemoveComponent(*anim);
                Transform* spine = RecursiveFindChild(up->transform, "spine.001");
                myMiddle = spine ? &spine->object() : nullptr;
                for (auto& t : objectsForTransform) {
                    if (!t) continue;
                    if (Transform* bone = RecursiveFindChild(up->transform, t->name))
                        bone->SetLocalRotation(t->transform.localRotation());
                    else
                        engine::LogError("figure model of " + object().name + " has no bone '" + t->name +
                                         "'");
                }
            }
            // Uses myDownPose as it stands before the lookup by name below, so it must already be
            // set on the first enable.
            if (myDownPose) CopyModel(model, *myDownPose);
        }
    }
    isRotate = true;
    if (Transform* t = transform().Find("UpPose")) myUpPose = &t->object();
    if (Transform* t = transform().Find("DownPose")) myDownPose = &t->object();
    ShowDownPose();
    isInCollection = false;
    cntrl = SceneObject::FindFirst<MainController>();
    crclStack = SceneObject::FindFirst<CircleStack>();
    crclMover = SceneObject::FindFirst<CirlceMover>();
    myTransform = &object();
    isAlive = true;
    isFinish = false;
    // Cleared first so that no animator from an earlier enable is kept when the down pose has no
    // child. The search has to follow the copying above, which supplies the figure.
    animController = nullptr;
    if (myDownPose && myDownPose->transform.childCount() > 0)
        animController =
            myDownPose->transform.GetChild(0)->object().GetComponentInChildren<engine::Animator>(true);
}

void ParticleController::ShowUpPose() {
    if (myDownPose) myDownPose->SetActive(false);
    if (myUpPose) myUpPose->SetActive(true);
}

void ParticleController::ShowDownPose() {
    if (myUpPose) myUpPose->SetActive(false);
    if (myDownPose) myDownPose->SetActive(true);
}

void ParticleController::SetRunPosition() {
    ShowDownPose();
    if (animController) animController->SetTrigger("on");
    StartRoutine("doubleAnimation");
}

engine::Routine ParticleController::doubleAnimation() {
    co_await engine::WaitSeconds(0.15);
    ShowDownPose();
    if (animController) animController->SetTrigger("on");
}

void ParticleController::Update() {
    const float dt = engine::Time::delta();
    if (isInCollection && crclMover) {
        // The positions are taken only when a rule needs them: most members just ride the ring.
        auto towardWheel = [&] {
            const Vec3 wheel = crclMover->transform().position();
            const Vec3 p = transform().position();
            return Vec3(0, wheel.y - p.y, wheel.z - p.z);
        };
        if (!isAlive) {
            const Vec3 p = transform().position();
            // Closes a share of the remaining distance each frame: 30% at 0.02 s. The clamp makes
            // a frame longer than 1/15 s land on the target instead of overshooting it.
            transform().SetPosition(p + (targetPosition - p) * engine::Clamp01(15.0f * dt));
        } else if (crclMover->isLossesUp) {
            // The wheel's centre lies straight back along z, so the member is at the ring's front,
            // within 15 degrees. The sideways offset is left out of the angle.
            if (AngleMath::Angle(towardWheel(), Vec3(0, 0, -1)) < 15.0f) SetPositionUp();
        }
        // isAlive is tested again because SetPositionUp may have just spent this member, which
        // must not become a plank as well.
        if (crclMover && crclMover->isLossesForward && isAlive) {
            // Here the wheel's centre is straight above, so the member is at the ring's bottom.
            if (AngleMath::Angle(towardWheel(), Vec3(0, 1, 0)) < 15.0f) SetPositionForward();
        }
    }
    if (isFinish) {
        const Vec3 p = transform().position();
        transform().SetPosition(p + (targetPosition - p) * engine::Clamp01(7.0f * dt));
        transform().LookAt(Vec3(0, 0, -1000));
    }
}

void ParticleController::SetPositionUp() {
    if (!crclMover || !crclStack) return;
    // This compares height units with a member count, so it is looser than the real stop,
    // isLossesUp, which AddNewPartOnHeight clears. With wallHeight 5.4 that happens at the third
    // member, as 2 * 3 covers it.
    if (crclMover->stackCounter != 1 &&
        !(crclMover->wallHeight > static_cast<float>(crclMover->stackCounter)))
        return;
    if (myMiddle) myMiddle->transform.SetLocalEulerAngles({0, 0, 0});
    if (myMiddleObject) myMiddleObject->transform.SetLocalEulerAngles({0, 0, 0});
    ShowUpPose();
    const float wallZ = crclMover->wallZ;
    transform().SetParent(nullptr, true);
    crclStack->RemoveMeFromCircle(object());
    isAlive = false;
    crclMover->AddNewPartOnHeight();
    const int counter = crclMover->stackCounter;
    if (isRotate) {
        if (counter == 1)
            transform().SetEulerAngles({0, 180, 0});
        else
            transform().LookAt(Vec3(crclMover->lastPartPosition.x, crclMover->lastPartPosition.y, 0),
                               Vec3(0, 0, 1));
    }
    const Vec3 p = transform().position();
    crclMover->lastPartPosition = {p.x, p.y};
    // For walls yLevel is the wall's bottom edge. From a bottom at 0 the rungs go to 1.75, 3.75
    // and 5.75.
    const float y = (cntrl ? cntrl->yLevel : 0.0f) + 2.0f * static_cast<float>(counter) - 0.25f;
    targetPosition = {p.x, y, wallZ - 1.5f};
    if (crclMover->isFinishMode) {
        isFinish = true;
        targetPosition = {p.x, y, wallZ};
    }
}

void ParticleController::SetPositionForward() {
    if (!crclMover || !crclStack) return;
    if (!(crclMover->wallHeight > static_cast<float>(crclMover->stackCounter))) return;
    if (myMiddle) myMiddle->transform.SetLocalEulerAngles({0, 0, 0});
    if (myMiddleObject) myMiddleObject->transform.SetLocalEulerAngles({0, 0, 0});
    ShowUpPose();
    // Height and radius are read before the member leaves, since the ring is recalculated below;
    // the plank goes half a unit under the ring's bottom as it was at that moment.
    const float h = crclMover->transform().position().y;
    const float r = crclStack->radius;
    transform().SetParent(nullptr, true);
    // Removal comes before AddNewPartOnForward, which may lay the ring out again and must not
    // count this member.
    crclStack->RemoveMeFromCircle(object());
    isAlive = false;
    crclMover->AddNewPartOnForward();
    const int counter = crclMover->stackCounter;
    if (counter == 1) {
        transform().SetEulerAngles({90, 180, 0});
    } else if (isRotate) {
        transform().LookAt(Vec3(crclMover->lastPartPosition.x, 0, crclMover->lastPartPosition.y),
                           Vec3(0, 1, 0));
        // Only the yaw of the look-at is kept; the pitch is forced to 90 so the figure lies flat.
        const float yaw = transform().eulerAngles().y;
        transform().SetEulerAngles({90, yaw, 0});
    }
    if (!crclMover->isFinishMode) {
        crclStack->CalculateRadius();
        crclStack->UpdateParticlePositions();
    }
    const Vec3 p = transform().position();
    // Holds x and z here but x and y on a wall. It is overwritten only after the turn above has
    // used the previous member's place.
    crclMover->lastPartPosition = {p.x, p.z};
    // For gaps yLevel holds the wheel's z at first contact, not a height. From z 100 the planks go
    // to 101, 103 and 105, the middles of successive 2-unit stretches.
    targetPosition = {p.x, h - r - 0.5f,
                      (cntrl ? cntrl->yLevel : 0.0f) + 2.0f * static_cast<float>(counter) - 1.0f};
}
