#include "wheel/CirlceMover.h"

#include "game/MainController.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "platform/services/Haptics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "wheel/CircleStack.h"

using engine::Settings;
using engine::Vec3;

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
    initMoney = Settings::GetInt("money", 0);
    if (txtMoney) txtMoney->text = std::to_string(initMoney);
}

void CirlceMover::FixedUpdate() {
    if (!cntrl || !cntrl->isGame) return;
    linearSpeed = 17.0f;
    if (isFinishMode && !isLossesForward) lastDeltaPos = 0;
    if (isHorizontalMoveEnable) lastTargetPos = engine::Clamp(lastTargetPos + lastDeltaPos, -4.0f, 4.0f);
    const float r = crclStack ? crclStack->radius : 0.0f;
    if (rotator) rotator->transform.SetLocalPosition({0, -r, 0});
    if (mainStack) mainStack->transform.SetLocalPosition({0, r, 0});
    const Vec3 pos = transform().position();
    const float d = lastTargetPos - pos.x;
    if (rotator) rotator->transform.SetEulerAngles({0, 5.0f * d, -5.0f * d});
    if (!myRb) return;
    const float t = engine::Time::delta();
    const Vec3 v = myRb->velocity();
    if (moveDir == moveDirection::forward) {
        myRb->SetVelocity({v.x, v.y, linearSpeed});
        if (!isForwardExit) {
            myRb->MoveTo({engine::Lerp(pos.x, lastTargetPos, 7.0f * t), pos.y, pos.z});
            return;
        }
        myRb->MoveTo({engine::Lerp(pos.x, lastTargetPos, t), pos.y, pos.z});
        if (rotator) rotator->transform.SetEulerAngles({0, 0, -d});
        if (pos.z > wallY + wallHeight * 0.5f + 1.0f) {
            isForwardExit = false;
            if (trail) trail->emitting = true;
            isRecalculate = true;
        }
        return;
    }
    myRb->SetVelocity({v.x, linearSpeed, 0});
    myRb->MoveTo({engine::Lerp(pos.x, lastTargetPos, t), pos.y, pos.z});
    if (rotator) rotator->transform.SetEulerAngles({0, d, -d});
    if (!isLossesUp && pos.y > r + wallY + wallHeight * 0.5f + 0.5f) {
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
    initMoney += 1;
    if (txtMoney) txtMoney->text = std::to_string(initMoney);
}

void CirlceMover::UpdateTextMoney() {
    initMoney = Settings::GetInt("money", 0);
}

// The deposit counters are advanced by the member figures; the wall and gap rules set them up.
void CirlceMover::AddNewPartOnHeight() {
    stackCounter += 1;
    HapticSoft();
    if (wallHeight <= 2.0f * static_cast<float>(stackCounter)) isLossesUp = false;
}

void CirlceMover::AddNewPartOnForward() {
    stackCounter += 1;
    HapticSoft();
    if (wallHeight <= 2.0f * static_cast<float>(stackCounter)) {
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
    if (Settings::GetInt("vibro", 1) == 1) engine::Haptics::RigidImpact();
}

void CirlceMover::HapticSoft() {
    if (Settings::GetInt("vibro", 1) == 1) engine::Haptics::SoftImpact();
}
