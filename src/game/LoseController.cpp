/*
 * Turns the stored progress and level counter into the lose label and two failure reports, all in
 * Start; the store is only read.
 */
#include "game/LoseController.h"

#include <algorithm>
#include <cmath>

#include "game/NumberFormat.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Saturating.h"
#include "platform/engine/Wiring.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"

using engine::Settings;

std::string LoseController::ProgressText(float lastProgress) {
    const float percent = lastProgress * 100.0f;
    // Tested after the multiplication, so a huge finite fraction that overflows to infinity is
    // caught along with a stored NaN.
    if (!std::isfinite(percent)) return "0% 完成";
    // The fraction dropped (toward zero), within the int range: a damaged store may hold anything.
    const double whole = std::clamp(std::trunc(static_cast<double>(percent)), -2147483648.0, 2147483647.0);
    // A stored 0.756 becomes 75.6, is cut to 75 and reads "75% 完成".
    return std::to_string(static_cast<long long>(whole)) + "% 完成";
}

void LoseController::ListWiring(engine::Wiring& w) const {
    w.Need("txtMain", txtMain);
}

void LoseController::Start() {
    txtMain->text = ProgressText(Settings::GetFloat(keys::kLastProgress, 0.0f));
    engine::Analytics::NewProgressionEvent(engine::ProgressionStatus::Fail,
                                           NumberFormat::LevelName(Settings::GetInt(keys::kLevel, 0)));
    // A stored level of 4 is reported as 5; at the top int the saturating add stays there instead
    // of overflowing.
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->OnLevelFail(engine::SaturatingAdd(Settings::GetInt(keys::kLevel, 0), 1));
}
