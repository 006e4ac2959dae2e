/*
 * Books the level just won before the scene's first frame; the level counter is read on both sides
 * of its increase, so the order of the steps matters.
 */
#include "game/WinController.h"

#include "game/LevelUI.h"
#include "game/NumberFormat.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Saturating.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "services/SDKManager.h"

using engine::Settings;

void WinController::Start() {
    // With a stored counter of 4, this reports LevelName(4) and the hub gets 5.
    engine::Analytics::NewProgressionEvent(engine::ProgressionStatus::Complete,
                                           NumberFormat::LevelName(Settings::GetInt(keys::kLevel, 0)));
    Settings::AddInt(keys::kLevel, 1);
    LevelUI::StorePendingReward(); // committed with the advance: the level is never won without its reward
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->OnLevelComplete(Settings::GetInt(keys::kLevel, 0));
}
