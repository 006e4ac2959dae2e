/*
 * Keeps the member list, the ring's size and the end of the run consistent with each other.
 * Joining and leaving go through AddMeOnCircle and RemoveMeFromCircle, which change myParticles
 * and then refresh the radius or the layout. CalculateRadius writes only targetRadius; Update
 * publishes it as radius, which the layout, the collider scale and CircleRotator read, so a change
 * needs a later pass to show in full. When the list runs empty, RemoveMeFromCircle picks SetWin or
 * SetLose by isFinish, and isCalledOtherPopup lets the first of them through.
 */
#include "wheel/CircleStack.h"

#include <algorithm>
#include <cmath>

#include "game/FadeController.h"
#include "game/MainController.h"
#include "game/NumberFormat.h"
#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Saturating.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "services/SDKManager.h"
#include "wheel/AngleMath.h"
#include "wheel/CameraMover.h"
#include "wheel/CirlceMover.h"
#include "wheel/FinishScript.h"
#include "wheel/ParticleController.h"

using engine::Ref;
using engine::SceneObject;
using engine::Settings;
using engine::Vec3;

namespace {
// A player who has never set the option has sound on.
bool SoundOn() {
    return engine::Settings::GetInt(keys::kAudio, 1) == 1;
}
} // namespace

// StartRoutine finds a routine by these strings, so they must match the names used at the calls.
CircleStack::CircleStack() {
    RegisterRoutine("checkNewRadius", [this] { return checkNewRadius(); });
    RegisterRoutine("SetWinAnimation", [this] { return SetWinAnimation(); });
    RegisterRoutine("loseWaiter", [this] { return loseWaiter(); });
}

void CircleStack::OnCreate() {
    isFinish = false;
    finishCounter = 0;
    radius = 1.0f;
    sideLength = 2.0f;
    isFirst = true;
    isCalledOtherPopup = false;
    crclMover = SceneObject::FindFirst<CirlceMover>();
}

void CircleStack::Start() {
    // With no members this returns early and targetRadius keeps its initial 0, which Update then
    // copies into radius; CircleRotator has a fixed speed for that case.
    CalculateRadius();
    StartRoutine("checkNewRadius");
}

void CircleStack::Update() {
    radius = targetRadius;
}

engine::Routine CircleStack::checkNewRadius() {
    // The loop has no exit of its own, and it does not clear isRecalculate: while the flag stays
    // set, each pass lays the ring out again.
    for (;;) {
        co_await engine::WaitSeconds(0.1);
        if (crclMover && crclMover->isRecalculate) {
            CalculateRadius();
            UpdateParticlePositions();
        }
    }
}

void CircleStack::CalculateRadius() {
    const int n = static_cast<int>(myParticles.size());
    // This also keeps zero out of the division by n further down.
    if (n <= 0 || isFinish) return;
    SceneObject* colliderObject = crclMover ? &crclMover->myCollider->object() : nullptr;
    if (n == 1 || isFirst) {
        if (n == 1 && !isFirst && crclMover && crclMover->myRb && crclMover->myRb->velocity().z > 1.0f) {
            // The walk uses a copy, so a call that changes myParticles cannot upset it.
            const auto members = myParticles;
            for (auto& m : members)
                if (m)
                    if (auto* p = m->GetComponent<ParticleController>()) p->SetRunPosition();
        }
        // With sideLength 2 this gives 1.2, and 1.15 after the final subtraction.
        targetRadius = sideLength * 0.5f + 0.2f;
        if (colliderObject) colliderObject->transform.SetLocalScale({2.0f, radius, radius});
    } else {
        // This is the circumradius of a regular polygon with n sides of sideLength. Six members
        // with side 2 give about 2.0, less 0.05 at the end.
        targetRadius = sideLength / (2.0f * std::sin(3.14f / static_cast<float>(n)));
        // The collider follows the current radius, not the new target, so it catches up on a
        // calculation made after the next Update.
        if (colliderObject) colliderObject->transform.SetLocalScale({2.0f, radius + 0.25f, radius + 0.25f});
    }
    targetRadius -= 0.05f;
}

void CircleStack::UpdateParticlePositions() {
    const int n = static_cast<int>(myParticles.size());
    if (n != 1 && !isFirst) {
        CalculateRadius();
        // Laying a member out never changes the list, so it is walked in place (this runs for every
        // member ten times a second).
        int i = 0;
        for (size_t k = 0; k < myParticles.size(); ++k) {
            SceneObject* m = myParticles[k].get();
            if (!m) continue;
            // The index i counts living members while n counts list entries, so a destroyed one
            // leaves its gap at the end of the ring, not in the middle.
            const float theta = static_cast<float>(i) * 6.28f / static_cast<float>(n);
            m->transform.SetLocalEulerAngles(
                {static_cast<float>(i) * 360.0f / static_cast<float>(n) + 15.0f, 0, 0});
            // Integer division: for n = 4, q is 45, the middle is set to 55 degrees, and the last
            // turn below is 90 - 22 = 68 degrees. Beyond 180 members q is 0.
            const int q = 360 / (2 * n);
            auto* p = m->GetComponent<ParticleController>();
            if (p && p->myMiddle)
                p->myMiddle->transform.SetLocalEulerAngles({static_cast<float>(q + 10), 0, 0});
            if (p) p->ShowUpPose();
            m->transform.SetLocalPosition(
                {0, (radius - 0.35f) * std::cos(theta), (radius - 0.35f) * std::sin(theta)});
            m->transform.Rotate(Vec3(static_cast<float>(90 - q / 2), 0, 0));
            ++i;
        }
        return;
    }
    // Raised by 2 and detached with its world position kept, the last member is then removed,
    // which empties the list and ends the run through RemoveMeFromCircle. This comes before the
    // isFirst test, so it also applies in the start formation.
    if (crclMover && crclMover->isLossesUp && n == 1) {
        crclMover->linearSpeed = 0;
        // The Ref is a copy of the list entry, because RemoveMeFromCircle erases that entry while
        // the object is still in use.
        if (Ref<SceneObject> m = myParticles.front()) {
            Vec3 p = m->transform.localPosition();
            p.y += 2.0f;
            m->transform.SetLocalPosition(p);
            m->transform.SetParent(nullptr, true);
            RemoveMeFromCircle(*m);
        }
    }
    if (isFirst) return;
    if (!myParticles.empty()) {
        if (Ref<SceneObject> m = myParticles.front()) {
            m->transform.SetLocalPosition({0, 0, 0});
            if (auto* p = m->GetComponent<ParticleController>()) p->ShowDownPose();
        }
    }
}

void CircleStack::UpdateStartPositions() {
    if (!isFirst) return;
    static const Vec3 kPlaces[] = {{0, 0, 0},    {0.75f, 0, 0}, {-0.75f, 0, 0},
                                   {0, 0, 1.5f}, {0, 0, -1.5f}, {0, 0, 3}};
    const auto members = myParticles;
    // Members past the sixth have no place in the table and stay where they are.
    const size_t count = std::min(members.size(), std::size(kPlaces));
    for (size_t i = 0; i < count; ++i) {
        SceneObject* m = members[i].get();
        if (!m) continue;
        m->transform.SetLocalPosition(kPlaces[i]);
        m->transform.SetEulerAngles({0, 0, 0});
        if (auto* p = m->GetComponent<ParticleController>()) {
            p->ShowDownPose();
            if (p->animController) p->animController->SetTrigger("idle");
        }
    }
}

void CircleStack::AddMeOnCircle(SceneObject& obj) {
    // The layout below still uses the old radius; the flag makes checkNewRadius lay the ring out
    // again once Update has copied the new one.
    if (crclMover) crclMover->isRecalculate = true;
    obj.transform.SetParent(&transform(), true);
    // Adding a listed object again creates no second entry, which would otherwise inflate n and
    // the radius.
    if (std::find(myParticles.begin(), myParticles.end(), Ref<SceneObject>(obj)) == myParticles.end())
        myParticles.emplace_back(obj);
    if (auto* c = obj.GetComponent<engine::Collider>()) c->SetEnabled(false);
    if (auto* p = obj.GetComponent<ParticleController>()) {
        p->isInCollection = true;
        p->ShowUpPose();
    }
    // Of these two layouts isFirst lets one take effect: the ring, or the standing formation.
    UpdateParticlePositions();
    UpdateStartPositions();
}

void CircleStack::RemoveMeFromCircle(SceneObject& obj) {
    if (auto* own = obj.GetComponent<engine::AudioSource>()) own->Play();
    auto it = std::find(myParticles.begin(), myParticles.end(), Ref<SceneObject>(obj));
    if (it != myParticles.end()) myParticles.erase(it);

    if (isFinish) {
        if (crclMover) {
            crclMover->linearSpeed = 0;
            if (SoundOn()) crclMover->auSource->PlayOneShot(crclMover->soundForEachFinishStack);
        }
        // The block is lit before the counter rises, so the first member to leave lights block 0.
        if (auto* finish = SceneObject::FindFirst<FinishScript>())
            finish->SetTrueColorForNumberBlock(finishCounter);
        finishCounter += 1;
    }

    // The counter already includes this last member, so SetWin pays for it too.
    if (myParticles.empty()) {
        if (isFinish && SoundOn() && crclMover) crclMover->auSource->PlayOneShot(crclMover->basicFinish);
        auto* p = obj.GetComponent<ParticleController>();
        if (p) {
            p->ShowDownPose();
            p->isRotate = false;
        }
        obj.transform.SetRotation(engine::Quat(1, 0, 0, 0));
        if (p && p->animController) p->animController->SetTrigger("climb");
        if (isFinish)
            SetWin();
        else
            SetLose();
        if (crclMover) crclMover->linearSpeed = 0;
    }

    // After the last member has left, this call returns at once and the radius stays as it was.
    if (crclMover && !crclMover->isFinishMode) CalculateRadius();
}

void CircleStack::SetDownPositions(int maxCount) {
    if (!crclMover) return;
    const Vec3 wheel = crclMover->transform().position();
    std::vector<SceneObject*> candidates;
    for (auto& m : myParticles) {
        if (!m) continue;
        // The vector runs from member to wheel, so facing -z means the member is ahead in +z. One
        // straight ahead gives 0 degrees and passes; one directly on top gives 90 and does not.
        if (AngleMath::Angle(wheel - m->transform.position(), Vec3(0, 0, -1)) < 57.295776f)
            candidates.push_back(m.get());
    }
    // The stable sort keeps members of equal height in list order.
    std::stable_sort(candidates.begin(), candidates.end(), [](SceneObject* a, SceneObject* b) {
        return a->transform.position().y < b->transform.position().y;
    });
    // One fewer than maxCount: with 6 candidates and maxCount 4, three step off; with maxCount 1
    // or less, none do.
    const int k = std::min(static_cast<int>(candidates.size()), maxCount - 1);
    if (k <= 0) return;
    // Held as Refs and tested again in the loop, so a member destroyed by an earlier call is
    // skipped.
    std::vector<Ref<SceneObject>> chosen(candidates.begin(), candidates.begin() + k);
    for (auto& m : chosen)
        if (m)
            if (auto* p = m->GetComponent<ParticleController>()) p->SetPositionUp();
}

// ---- finish sequence ----

void CircleStack::SetHumanToFinish() {
    if (auto* cam = SceneObject::FindFirst<CameraMover>()) {
        cam->finishMultiplier = 5;
        cam->playerOffset = 30;
    }
    Vec3 anchor = transform().position();
    if (SceneObject* platform = SceneObject::FindByTag("FinishWin"))
        anchor = platform->transform.position();
    else
        engine::LogError("no finish platform (tag FinishWin): the members celebrate where the ring is");
    if (winPositions.empty()) engine::LogError("the ring has no celebration places; the members share one");

    const auto members = myParticles;
    for (size_t i = 0; i < members.size(); ++i) {
        SceneObject* m = members[i].get();
        if (!m) continue;
        auto* p = m->GetComponent<ParticleController>();
        if (!p) continue;
        p->isFinish = true;
        p->ShowDownPose();
        if (p->animController) p->animController->SetTrigger("win_1");
        // Surplus members share the last place: with 3 places, members 2, 3 and 4 all get entry 2.
        const Vec3 offset =
            winPositions.empty() ? Vec3(0) : winPositions[std::min(i, winPositions.size() - 1)];
        p->targetPosition = anchor + offset;
        m->transform.SetRotation(engine::Quat(1, 0, 0, 0));
    }
    for (auto& m : members)
        if (m)
            if (auto* p = m->GetComponent<ParticleController>())
                if (p->animController) p->animController->SetTrigger("dance");
    if (!members.empty() && members.front()) members.front()->transform.SetParent(nullptr, true);
    // Clearing the list directly bypasses RemoveMeFromCircle, so finishCounter stays unchanged and
    // no result is triggered here.
    myParticles.clear();
}

void CircleStack::SetWin() {
    if (isCalledOtherPopup) return;
    isCalledOtherPopup = true;
    int income = crclMover ? crclMover->moneyLevelIncome : 1;
    // An empty haul counts as 1, and the mover's own total is raised to match the stored result.
    if (income <= 0) {
        income = 1;
        if (crclMover) crclMover->moneyLevelIncome = 1;
    }
    // Three members shed give 1.3, so 20 picked up is stored as 26.
    const float multiplier = static_cast<float>(finishCounter) / 10.0f + 1.0f;
    Settings::SetFloat(keys::kIncome, multiplier * static_cast<float>(income));
    Settings::SetFloat(keys::kMoneyMultiplier, multiplier);
    if (MainController* cntrl = Controller()) cntrl->isGame = false;
    if (auto* fade = SceneObject::FindFirst<FadeController>()) fade->SetAnimOn("Win");
}

void CircleStack::SetLose() {
    if (isCalledOtherPopup) return;
    isCalledOtherPopup = true;
    if (crclMover && SoundOn()) {
        const int pick = engine::Random::Range(0, static_cast<int>(crclMover->loseSounds.size()));
        crclMover->auSource->PlayOneShot(crclMover->loseSounds[static_cast<size_t>(pick)]);
    }
    const int picked = crclMover ? crclMover->moneyLevelIncome : 0;
    Settings::SetInt(keys::kIncome, picked);
    Settings::AddInt(keys::kMoney, picked);
    // The stored level is zero-based: 0 is reported as "level_lose_0001". The saturating add keeps
    // the largest int from overflowing.
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->SendCurencyEarnedEvent(
            "LoseLevel", picked,
            "level_lose_" + NumberFormat::Pad(engine::SaturatingAdd(Settings::GetInt(keys::kLevel, 0), 1), 4),
            true);
    Settings::SetFloat(keys::kLastProgress, Progress());
    if (MainController* cntrl = Controller()) cntrl->isGame = false;
    StartRoutine("loseWaiter");
}

float CircleStack::Progress() const {
    const float z = crclMover ? crclMover->rotator->transform.position().z : transform().position().z;
    const float length = mapGen ? mapGen->targetLevelDistance : 0.0f;
    // A level of no length (no builder, or bad data) has no progress to show.
    if (!(length > 0) || !std::isfinite(z)) return 0.0f;
    // The fraction is not clamped: z = 150 on a length of 200 gives 0.75, and a wheel past the end
    // gives more than 1.
    return z / length;
}

MainController* CircleStack::Controller() const {
    // With a wheel present its own reference is the answer even when null; the scene is searched
    // only for a ring without a wheel.
    if (crclMover) return crclMover->cntrl.get();
    return SceneObject::FindFirst<MainController>();
}

engine::Routine CircleStack::SetWinAnimation() {
    co_await engine::WaitSeconds(4);
    SetWin();
}

engine::Routine CircleStack::loseWaiter() {
    co_await engine::WaitSeconds(1);
    // The fade is looked up after the wait, so no pointer is held across the suspension.
    if (auto* fade = SceneObject::FindFirst<FadeController>()) fade->SetAnimOn("Lose");
}
