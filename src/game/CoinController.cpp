/*
 * Flies one coin in two eased legs inside a single coroutine, which Start launches by its
 * registered name. The random delay at the front spreads out coins created together. The coroutine
 * ends by destroying its own object, so nothing may follow that call.
 */
#include "game/CoinController.h"

#include <algorithm>

#include "game/PassiveIncomeController.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/services/Haptics.h"

using engine::Vec3;

CoinController::CoinController() {
    RegisterRoutine("moveOnMiddlePosition", [this] { return moveOnMiddlePosition(); });
}

void CoinController::Start() {
    StartRoutine("moveOnMiddlePosition");
}

engine::Routine CoinController::moveOnMiddlePosition() {
    co_await engine::WaitSeconds(engine::Random::Range(0, 50) / 100.0);
    engine::Transform& t = transform();
    // Each step covers only part of the remaining distance, so the coin slows down as it closes
    // in; kNear ends the leg.
    while (glm::distance(t.localPosition(), middlePosition) > kNear) {
        // The cap stops a long frame from overshooting: 0.2 s gives 1.6, cut to 1, which lands
        // exactly on the goal.
        const float f = std::min(1.0f, engine::Time::delta() * 8.0f);
        t.SetLocalPosition(t.localPosition() + (middlePosition - t.localPosition()) * f);
        co_await engine::WaitSeconds(0.02);
    }
    co_await engine::WaitSeconds(1);
    engine::Haptics::LightImpact();
    if (isUpdateTextMoney)
        if (auto& income = PassiveIncomeController::incomeInstance) income->UpdateTextMoney();
    while (glm::distance(t.localPosition(), targetPosition) > kNear) {
        if (t.localScale().x > 0) t.SetLocalScale(t.localScale() - Vec3(engine::Time::delta() / 3.0f));
        const float f = std::min(1.0f, engine::Time::delta() * 5.0f);
        t.SetLocalPosition(t.localPosition() + (targetPosition - t.localPosition()) * f);
        co_await engine::WaitSeconds(0.02);
    }
    engine::SceneObject::Destroy(object());
}
