#include "wheel/CirlceMover.h"

#include "game/MainController.h"
#include "game/MoneyEmitter.h"
#include "game/SettingsKeys.h"
#include "level/BrickController.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Contact.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Saturating.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "platform/services/Haptics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "wheel/CircleStack.h"
#include "wheel/FinishScript.h"
#include "wheel/ParticleController.h"

using engine::SceneObject;
using engine::Settings;
using engine::Vec3;

namespace {
bool SoundOn() {
    return Settings::GetInt(keys::kAudio, 1) == 1;
}
} // namespace

void CirlceMover::ListWiring(engine::Wiring& w) const {
    w.Need("auSource", auSource);
    w.Need("trampSound[0]", trampSound[0]);
    w.Need("trampSound[1]", trampSound[1]);
    w.Need("coinSound", coinSound);
    w.Need("partSound", partSound);
    w.Need("superWinSound", superWinSound);
    w.Need("basicFinish", basicFinish);
    w.Need("startSound", startSound);
    w.NeedAll("loseSounds", loseSounds);
    w.Need("soundForEachFinishStack", soundForEachFinishStack);
    w.Need("cntrl", cntrl);
    w.Need("rotator", rotator);
    w.Need("mainStack", mainStack);
    w.Need("myCollider", myCollider);
    w.Need("trail", trail);
    w.Need("myMaterial", myMaterial);
    w.Need("mpGen", mpGen);
    w.Need("txtMoney", txtMoney);
}

void CirlceMover::OnCreate() {
    crclStack = engine::SceneObject::FindFirst<CircleStack>();
    myRb = GetComponent<engine::RigidBody>();
    myTransform = &object();
    isLossesUp = isLossesForward = isForwardExit = false;
    linearSpeed = 0;
    moneyLevelIncome = 0;
    isRecalculate = true;
    moveDir = moveDirection::forward;
    isHorizontalMoveEnable = true;
    initMoney = Settings::GetInt(keys::kMoney, 0);
    // A wheel added by code (a test's stand-in) has no fields yet when it is created.
    if (txtMoney) txtMoney->text = std::to_string(initMoney);
}

void CirlceMover::FixedUpdate() {
    if (!cntrl->isGame) return;
    runStarted_ = true;
    linearSpeed = kForwardSpeed;
    if (isFinishMode && !isLossesForward) lastDeltaPos = 0;
    if (isHorizontalMoveEnable)
        lastTargetPos = engine::Clamp(lastTargetPos + lastDeltaPos, -kSteerLimit, kSteerLimit);
    const float r = crclStack ? crclStack->radius : 0.0f;
    rotator->transform.SetLocalPosition({0, -r, 0});
    mainStack->transform.SetLocalPosition({0, r, 0});
    const Vec3 pos = transform().position();
    const float d = lastTargetPos - pos.x;
    rotator->transform.SetEulerAngles({0, kTiltPerUnit * d, -kTiltPerUnit * d});
    if (!myRb) return;
    const float t = engine::Time::delta();
    const Vec3 v = myRb->velocity();
    if (moveDir == moveDirection::forward) {
        myRb->SetVelocity({v.x, v.y, linearSpeed});
        if (!isForwardExit) {
            myRb->MoveTo({engine::Lerp(pos.x, lastTargetPos, kSteerRate * t), pos.y, pos.z});
            return;
        }
        myRb->MoveTo({engine::Lerp(pos.x, lastTargetPos, t), pos.y, pos.z});
        rotator->transform.SetEulerAngles({0, 0, -d});
        if (pos.z > wallY + wallHeight * 0.5f + kGapExitClearance) {
            isForwardExit = false;
            trail->emitting = true;
            isRecalculate = true;
        }
        return;
    }
    myRb->SetVelocity({v.x, linearSpeed, 0});
    myRb->MoveTo({engine::Lerp(pos.x, lastTargetPos, t), pos.y, pos.z});
    rotator->transform.SetEulerAngles({0, d, -d});
    if (!isLossesUp && pos.y > r + wallY + wallHeight * 0.5f + kWallTopClearance) {
        SetForwardMove();
        isRecalculate = true;
        isHorizontalMoveEnable = true;
    }
}

void CirlceMover::SetForwardMove() {
    if (crclStack && crclStack->isFinish) {
        crclStack->SetHumanToFinish();
        crclStack->StartRoutine("SetWinAnimation");
    }
    moveDir = moveDirection::forward;
    if (crclStack) {
        crclStack->CalculateRadius();
        crclStack->UpdateParticlePositions();
    }
    if (myRb) myRb->SetVelocity({0, 0, linearSpeed});
}

void CirlceMover::plusTextMoney() {
    initMoney = engine::SaturatingAdd(initMoney, 1);
    txtMoney->text = std::to_string(initMoney);
}

void CirlceMover::UpdateTextMoney() {
    initMoney = Settings::GetInt(keys::kMoney, 0);
    txtMoney->text = std::to_string(static_cast<long long>(initMoney) + moneyLevelIncome);
}

// The deposit counters are advanced by the member figures; the wall and gap rules set them up.
void CirlceMover::AddNewPartOnHeight() {
    stackCounter += 1;
    HapticSoft();
    if (wallHeight <= kUnitsPerMember * static_cast<float>(stackCounter)) isLossesUp = false;
}

void CirlceMover::AddNewPartOnForward() {
    stackCounter += 1;
    HapticSoft();
    if (wallHeight <= kUnitsPerMember * static_cast<float>(stackCounter)) {
        isLossesForward = false;
        isRecalculate = true;
        isForwardExit = false;
        if (crclStack) {
            crclStack->CalculateRadius();
            crclStack->UpdateParticlePositions();
        }
    }
}

void CirlceMover::HapticRigid() {
    if (Settings::GetInt(keys::kVibro, 1) == 1) engine::Haptics::RigidImpact();
}

void CirlceMover::HapticSoft() {
    if (Settings::GetInt(keys::kVibro, 1) == 1) engine::Haptics::SoftImpact();
}

// ---- contact rules ----

void CirlceMover::PlayOnce(const engine::AudioClipRef& clip) {
    auSource->PlayOneShot(clip);
}

void CirlceMover::OnContactBegin(const engine::Contact& contact) {
    SceneObject* other = contact.other.get();
    if (!other) return;
    const std::string& tag = other->tag;

    if (tag == "FinishWin" && cntrl->isGame) {
        engine::Log("is Level Finish Called");
        if (SoundOn()) PlayOnce(superWinSound);
        cntrl->isGame = false;
        isRecalculate = false;
        if (auto* emitter = SceneObject::FindFirst<MoneyEmitter>()) {
            emitter->SetAnimation();
        } else {
            // Without the coin burst the win would never be reported: report it the way the burst does.
            engine::LogError("no MoneyEmitter in the scene; the win is reported without the coin burst");
            if (crclStack) crclStack->StartRoutine("SetWinAnimation");
        }
        const float tenths = static_cast<float>(crclStack ? crclStack->finishCounter : 0) / 10.0f;
        Settings::SetFloat(keys::kIncome, tenths * static_cast<float>(moneyLevelIncome) + 1.0f);
        Settings::SetFloat(keys::kMoneyMultiplier, tenths + 1.0f);
        linearSpeed = 0;
    }

    if (tag == "floor") {
        if (cntrl->isTrailActive) trail->emitting = true;
    } else {
        trail->emitting = false;
    }

    if (tag == "wall") WallRule(*other);
    if (tag == "fall") GapRule(*other);

    if (tag == "trampoline") {
        if (SoundOn()) PlayOnce(trampSound[static_cast<size_t>(engine::Random::Range(0, 2))]);
        if (!ownMaterialTaken_) {
            ownMaterial_ = myCollider->material();
            ownMaterialTaken_ = true;
        }
        myCollider->SetMaterial(myMaterial);
        if (myRb) myRb->AddImpulse({0, kTrampolineImpulse, 0});
    }
}

void CirlceMover::WallRule(SceneObject& wall) {
    if (!crclStack) return;
    const bool isStaircase = wall.GetComponent<FinishScript>() != nullptr;
    if (isStaircase) {
        crclStack->isFinish = true;
        linearSpeed = linearSpeed / kStaircaseSpeedDivisor;
    }
    auto* brick = wall.GetComponent<BrickController>();
    if (!brick) {
        engine::LogError("wall '" + wall.name + "' has no BrickController; its rule is skipped");
        return;
    }
    if (brick->isUsed) return;

    const int members = static_cast<int>(crclStack->myParticles.size());
    if (members == 1 &&
        mpGen->targetLevelDistance - kLoneMemberFinishReach >
            static_cast<float>(mpGen->currentLevelDistance) &&
        wall.name != "Finish")
        crclStack->SetLose();

    const Vec3 wallPos = wall.transform.position();
    const float scaleY = wall.transform.localScale().y;
    cntrl->yLevel = wallPos.y - scaleY * 0.5f;
    trail->emitting = false;
    brick->SetMyFriendsOff();
    wallHeight = scaleY - kWallHeightTrim;
    wallY = wallPos.y;
    wallZ = isStaircase ? wallPos.z : transform().localPosition().z + crclStack->radius + kWallFrontGap;
    stackCounter = 0;
    const int m = static_cast<int>(wallHeight) / static_cast<int>(kUnitsPerMember);
    if (members == 1) {
        if (transform().position().z < wallPos.z) {
            isHorizontalMoveEnable = false;
            crclStack->SetDownPositions(m);
            isLossesUp = true;
            isRecalculate = false;
            // A lone member runs at the ring's centre, where no turn of the ring brings it to the
            // front to step off: if it did not step off now, the layout drops it at once (which ends
            // the run), or the wheel would run in place against the wall for good.
            if (crclStack->myParticles.size() == 1) crclStack->UpdateParticlePositions();
        }
    } else if (members > 1) {
        // The climb takes over from a bridge still being laid: the obstacle state is the wall's now,
        // and the members go up the wall, not into the gap behind.
        isLossesForward = false;
        isForwardExit = false;
        moveDir = moveDirection::up;
        crclStack->SetDownPositions(m);
        isLossesUp = true;
        isRecalculate = false;
    }
}

void CirlceMover::GapRule(SceneObject& piece) {
    auto* brick = piece.GetComponent<BrickController>();
    if (!brick) {
        engine::LogError("gap '" + piece.name + "' has no BrickController; its rule is skipped");
        return;
    }
    if (brick->isFinishMode) isFinishMode = true;
    if (brick->isUsed) return;
    // A ring wide enough to meet a wall while its wheel is still short of a gap's edge climbs: taking
    // the gap now would drop it back to forward mode against a wall already taken, where no rule
    // would ever start the climb again. The gap stays untaken; the wheel goes up and over it.
    if (moveDir == moveDirection::up) return;
    const Vec3 piecePos = piece.transform.position();
    const float wheelZ = transform().position().z;
    isForwardExit = true;
    wallY = piecePos.z;
    cntrl->yLevel = wheelZ;
    trail->emitting = false;
    brick->SetMyFriendsOff();
    wallHeight = piecePos.z + (piece.transform.localScale().z - kGapEdgeTrim) * 0.5f - wheelZ;
    stackCounter = 0;
    moveDir = moveDirection::forward;
    isLossesForward = true;
    isRecalculate = false;
}

void CirlceMover::OnContactEnd(const engine::Contact& contact) {
    SceneObject* other = contact.other.get();
    if (!other) return;
    if (other->tag == "trampoline") myCollider->SetMaterial(ownMaterialTaken_ ? ownMaterial_ : nullptr);
    if (other->tag == "fall") isFinishMode = false;
}

void CirlceMover::OnTriggerBegin(engine::Collider& other) {
    // After the run (a loss, a win, the finish platform) the wheel may roll on, but what it passes is
    // neither picked up nor counted: the result has been settled.
    if (runStarted_ && !cntrl->isGame) return;
    SceneObject& o = other.object();
    if (o.tag == "part") {
        if (!crclStack) return;
        crclStack->isFirst = false;
        if (SoundOn()) PlayOnce(partSound);
        HapticRigid();
        // The companions are read first: joining never changes them, but the person's list is its own.
        std::vector<engine::Ref<SceneObject>> companions;
        if (auto* person = o.GetComponent<ParticleController>()) companions = person->myChild;
        crclStack->AddMeOnCircle(o);
        for (auto& c : companions)
            if (c) crclStack->AddMeOnCircle(*c);
    } else if (o.tag == "money") {
        if (SoundOn()) PlayOnce(coinSound);
        moneyLevelIncome += 1;
        txtMoney->text = std::to_string(static_cast<long long>(initMoney) + moneyLevelIncome);
        HapticRigid();
        o.SetActive(false);
    }
}
