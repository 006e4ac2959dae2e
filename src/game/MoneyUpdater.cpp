/*
 * Copies the stored balance into the label once, at start; later balance changes are not followed
 * here.
 */
#include "game/MoneyUpdater.h"

#include <string>

#include "game/SettingsKeys.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"

void MoneyUpdater::Start() {
    txtMoney = GetComponent<engine::Text>();
    if (txtMoney) txtMoney->text = std::to_string(engine::Settings::GetInt(keys::kMoney, 0));
}
