/*
 * Turns changes in the run into effects: pops, sparks, swelling money text, squash, camera shake,
 * glowing blocks and a member count. Update compares the mover and the ring with values kept from
 * the frame before, then stores the new ones, so each store has to follow its test. StepBody and
 * StepBlocks carry running motions on by the frame time, and StepLabel places the count last.
 * Squash and shake go into draw offsets, leaving the transforms of holder and camera alone.
 */
#include "wheel/WheelFeel.h"

#include <algorithm>
#include <cmath>

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"
#include "platform/physics/RigidBody.h"
#include "platform/storage/Settings.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/FinishScript.h"
#include "wheel/Punch.h"

using namespace engine;

float WheelFeel::Unit() {
    return static_cast<float>(random_.Below(2001)) / 1000.0f - 1.0f;
}

void WheelFeel::ListWiring(Wiring& w) const {
    w.Need("mover", mover);
    w.Need("ring", ring);
    w.Need("holder", holder);
    w.Need("camera", camera);
    w.Need("sparks", sparks);
    w.Need("runMoney", runMoney);
    w.Need("sound", sound);
    w.Need("countLabel", countLabel);
    w.Need("thud", thud);
}

// Takes the first snapshot, so that members, money and stack count already present do not set off
// effects in the first Update.
void WheelFeel::Start() {
    known_ = ring->myParticles;
    money_ = mover->moneyLevelIncome;
    stack_ = mover->stackCounter;
    moneyFont_ = runMoney->fontSize;
}

void WheelFeel::Update() {
    const float dt = Time::delta();
    const bool running = mover->cntrl->isGame;
    const Vec3 wheel = mover->transform().position();

    // People joining: every member not in the ring last frame, once the run is on.
    // (The addresses are compared before the life tokens are read: the ring is looked through for
    // every member, every frame.)
    const std::vector<Ref<SceneObject>>& members = ring->myParticles;
    if (running) {
        for (const Ref<SceneObject>& m : members) {
            SceneObject* o = m.get();
            if (!o) continue;
            const bool seen = std::any_of(known_.begin(), known_.end(), [o](const Ref<SceneObject>& k) {
                // A new object can reuse a dead one's address, so a matching address counts as
                // seen only while the kept reference is still alive.
                return k.Raw() == o && k.IsAlive();
            });
            if (seen) continue;
            Punch::On(*o, 0.45f, 0.4f);
            sparks->Emit(o->transform.position(), 10, joinStyle);
        }
    }
    const bool same =
        known_.size() == members.size() &&
        std::equal(known_.begin(), known_.end(), members.begin(),
                   [](const auto& a, const auto& b) { return a.Raw() == b.Raw() && a.Token() == b.Token(); });
    // Done outside a run as well, so people who join before it starts are taken in without a pop.
    // The list is copied only when it differs.
    if (!same) known_ = members;

    // Coins.
    if (mover->moneyLevelIncome > money_) {
        // Five sparks per coin, for at most three coins: a gain of 2 throws 10, a gain of 7 throws
        // 15.
        sparks->Emit(wheel + Vec3(0, ring->radius, 1.2f), 5 * std::min(3, mover->moneyLevelIncome - money_),
                     coinStyle);
        labelPunch_ = 1;
    }
    money_ = mover->moneyLevelIncome;
    // The swelling fades from 1 to 0 in 0.2 s.
    labelPunch_ = std::max(0.0f, labelPunch_ - dt * 5);
    if (moneyFont_ <= 0) moneyFont_ = runMoney->fontSize;
    // Worked out from the base size each time, so the growth of one frame does not build on the
    // last.
    runMoney->fontSize = moneyFont_ * (1 + 0.35f * labelPunch_ * labelPunch_);

    // A member left on a wall or a bridge.
    if (mover->stackCounter > stack_ &&
        (mover->isLossesUp || mover->isLossesForward || mover->stackCounter > 0)) {
        // Counted once per frame however far the counter rose, and also when the sound is off.
        ++thuds_;
        if (Settings::GetInt(keys::kAudio, 1) == 1) sound->PlayOneShot(thud, 0.8f);
    }
    stack_ = mover->stackCounter;

    // A wall met: climbing starts, or a single member sheds in front of it.
    const bool climbing = mover->moveDir == moveDirection::up;
    const bool shedding = mover->isLossesUp;
    // Reacts to the moment either state begins, not to its duration. Both are stored outside a run
    // too, so one already on when the run starts causes no shake.
    if (running && ((climbing && !climbing_) || (shedding && !shedding_))) Shake(0.45f);
    climbing_ = climbing;
    shedding_ = shedding;

    StepBody(dt);
    StepBlocks(dt);

    // A win throws confetti over the ring.
    if (!won_ && ring->isFinish && (ring->isCalledOtherPopup || (!running && running_))) {
        won_ = true;
        sparks->Emit(wheel + Vec3(0, 5, 6), 30, confettiStyle);
        sparks->Emit(wheel + Vec3(-4, 4, 8), 15, confettiStyle);
        sparks->Emit(wheel + Vec3(4, 4, 8), 15, confettiStyle);
    }
    running_ = running;
    StepLabel();
}

// The object's draw offset (its first, made when it has none), kept between frames: while the kept one
// lives it is still the object's first, as components are only ever added after it.
DrawOffset* WheelFeel::OffsetOn(SceneObject& o, Ref<DrawOffset>& kept) {
    if (DrawOffset* d = kept.get(); d && &d->object() == &o) return d;
    DrawOffset* d = o.GetComponent<DrawOffset>();
    if (!d) d = &o.AddComponent<DrawOffset>();
    kept = Ref<DrawOffset>(d);
    return d;
}

void WheelFeel::StepBody(float dt) {
    // Launches and landings from the body's vertical speed.
    const float vy = mover->myRb ? mover->myRb->velocity().y : 0.0f;
    const bool running = mover->cntrl->isGame;
    if (running && mover->moveDir == moveDirection::forward) {
        // A sharp gain of upward speed within one frame is read as a launch and stretches the
        // ring.
        if (vy - lastVy_ > kLaunchJump && vy > 4) {
            squash_ = 0.3f;
            squashSpeed_ = 0;
        } else if (lastVy_ < kLanding && vy > lastVy_ * 0.3f) {
            squash_ = std::max(-0.32f, lastVy_ * 0.018f);
            squashSpeed_ = 0;
            if (lastVy_ < kHardLanding) Shake(0.35f + std::min(0.4f, (kHardLanding - lastVy_) * 0.03f));
        }
    }
    lastVy_ = vy;
    // A springy return to round.
    const float k = 260.0f, c = 14.0f;
    // A damped spring, weak enough in damping to swing past round before it settles. The speed is
    // updated before the position, which keeps the motion steadier at frame-sized steps.
    squashSpeed_ += (-k * squash_ - c * squashSpeed_) * dt;
    squash_ += squashSpeed_ * dt;
    // Snaps tiny remainders to exactly zero, which ends the wobble.
    if (std::abs(squash_) < 1e-3f && std::abs(squashSpeed_) < 1e-2f) squash_ = squashSpeed_ = 0;
    {
        DrawOffset* d = OffsetOn(*holder, holderOffset_);
        const float r = ring->radius;
        // Height gained is partly taken from the width: a squash_ of 0.3 gives 1.3 high and 0.82
        // wide.
        d->scale = Vec3(1 - squash_ * 0.6f, 1 + squash_, 1 - squash_ * 0.6f);
        d->position = Vec3(0, r * squash_, 0); // the ring's lowest point stays on the track
    }
    // The camera's shake: a jitter that dies away in about half a second.
    shake_ = std::max(0.0f, shake_ - dt * 1.6f);
    shakeTime_ += dt;
    {
        DrawOffset* d = OffsetOn(*camera, cameraOffset_);
        // Squaring makes the jitter fade quickly at first and softly at the end: 0.75 gives 0.56,
        // 0.3 gives 0.09.
        const float a = shake_ * shake_;
        const float t = shakeTime_;
        d->position = Vec3(std::sin(t * 53.0f) + 0.5f * std::sin(t * 31.0f + 1.3f),
                           std::sin(t * 47.0f + 2.1f) + 0.5f * std::sin(t * 29.0f), 0) *
                      (0.45f * a);
        d->rotation = EulerToQuat(Vec3(0, 0, 2.0f * a * std::sin(t * 41.0f + 0.7f)));
    }
}

void WheelFeel::StepBlocks(float dt) {
    if (ring->finishCounter > finish_) {
        if (auto* finish = SceneObject::FindFirst<FinishScript>()) {
            // Handles each block reached since the last frame: a counter going from 3 to 5 lights
            // indices 3 and 4.
            for (int n = finish_; n < ring->finishCounter && n < 15; ++n) {
                if (n >= static_cast<int>(finish->myObjects.size()) || !finish->myObjects[n]) continue;
                SceneObject& block = *finish->myObjects[n];
                Punch::On(block, 0.12f, 0.3f);
                if (auto* r = block.GetComponent<MeshRenderer>(); r && r->material) {
                    // Blocks may share a material. One already glowing is not added again, as its
                    // raised emission would be saved as the original and it would stay bright.
                    const bool flashing = std::any_of(flashes_.begin(), flashes_.end(), [&](const Flash& f) {
                        return f.material == r->material;
                    });
                    if (!flashing) flashes_.push_back({r->material, r->material->emission, 0});
                }
                sparks->Emit(block.transform.position() + Vec3(0, 0, -1.2f), 6, coinStyle);
            }
        }
    }
    finish_ = ring->finishCounter;
    for (Flash& f : flashes_) {
        f.age += dt;
        const float glow = std::max(0.0f, 1.0f - f.age / 0.4f);
        // The added light falls from 0.55 to nothing over 0.4 s; halfway through it is about 0.14.
        const float g = 0.55f * glow * glow;
        f.material->emission = Color(f.emission.r + g, f.emission.g + g, f.emission.b + g, 1);
    }
    std::erase_if(flashes_, [](const Flash& f) {
        if (f.age < 0.4f) return false;
        // Puts back the saved colour exactly, including the alpha that the glow had set to 1.
        f.material->emission = f.emission;
        return true;
    });
}

void WheelFeel::StepLabel() {
    const bool running = mover->cntrl->isGame;
    const int n = static_cast<int>(ring->myParticles.size());
    const bool shown = running && !ring->isFinish && n > 0;
    countLabel->text = shown ? std::to_string(n) : "";
    if (shown) {
        // Adding the radius keeps the number 2 units above the ring's top as the ring changes
        // size.
        const Vec3 at = mover->transform().position() + Vec3(0, ring->radius + 2.0f, 0);
        countLabel->transform().SetPosition(at);
    }
}
