#include "game/LevelUI.h"

#include <cmath>

#include "game/NumberFormat.h"
#include "platform/engine/Saturating.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"

using namespace engine;

float LevelUI::RoundEarnings(float income) {
    if (!std::isfinite(income)) return 0;
    return std::nearbyint(income); // the default rounding mode: halves to even
}

void LevelUI::Start() {
    baseMoneyIncome = RoundEarnings(Settings::GetFloat("income", 0));
    if (txtBaseMoney) {
        // Appended rather than "+" + number: GCC 12 warns (-Wrestrict) on that form in Release.
        std::string label = "+";
        label += std::to_string(static_cast<long long>(baseMoneyIncome));
        txtBaseMoney->text = label;
    }
}

void LevelUI::GetBaseMoney() {
    // A second press (or the scene load it starts) must not pay twice.
    if (isPaid) return;
    isPaid = true;
    Settings::AddInt("money", SaturatingInt(baseMoneyIncome));
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->SendCurencyEarnedEvent("CompleteLevel", SaturatingInt(Settings::GetFloat("income", 0)),
                                    "level_win_" + NumberFormat::Pad(Settings::GetInt("level", 0), 4), true);
}
