/*
 * Turns the time since the stored moment into coins and pays them in two stages. Start schedules
 * CalculateOfflineReward, which reads the clock, stores the sum as pending and starts
 * coinsSpawnAnimation; that routine throws the coins, waits, then moves the sum into the balance.
 * The flagged coins call UpdateTextMoney meanwhile, which only advances the label from the balance
 * read before the payout. isChecked separates the time before the calculation, when the old moment
 * must survive, from the time after it, when a pause or quit may overwrite it.
 */
#include "game/PassiveIncomeController.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>

#include "game/CoinController.h"
#include "game/MainController.h"
#include "game/Money.h"
#include "game/NumberFormat.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Saturating.h"
#include "platform/engine/WallClock.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"

using namespace engine;

namespace {
// Ticks (100 ns) from 0001-01-01 to 1970-01-01.
constexpr long long kUnixEpochTicks = 621355968000000000LL;
constexpr double kTicksPerMinute = 600000000.0;
constexpr float kCalculationDelay = 0.2f;
constexpr float kReportDelay = 3.0f;
constexpr double kPayoutDelay = 3.0;

// The stored counter is zero-based: 0 gives "level_0001". The saturating add keeps a counter at
// the int's maximum from overflowing.
std::string LevelId() {
    return "level_" + NumberFormat::Pad(SaturatingAdd(Settings::GetInt(keys::kLevel, 0), 1), 4);
}
} // namespace

PassiveIncomeController::PassiveIncomeController() {
    RegisterCall("CalculateOfflineReward", [this] { CalculateOfflineReward(); });
    RegisterCall("ReportPreviousBalance", [this] { ReportPreviousBalance(); });
    RegisterRoutine("coinsSpawnAnimation", [this] { return coinsSpawnAnimation(); });
}

void PassiveIncomeController::ListWiring(Wiring& w) const {
    w.Need("panelIncome", panelIncome);
    w.Need("incomeTxt", incomeTxt);
    w.Need("coinPrefab", coinPrefab);
}

void PassiveIncomeController::OnCreate() {
    SceneObject::KeepAcrossScenes(object());
    isChecked = false;
    // A later copy leaves here with isPrimary_ still false, so its Start schedules nothing and its
    // OnDestroy does not clear the reference to the first instance.
    if (incomeInstance) {
        SceneObject::Destroy(object());
        return;
    }
    incomeInstance = this;
    isPrimary_ = true;
    launchIncomeLevel_ = Settings::GetInt(keys::kUpIncomeLevel, 0);
}

void PassiveIncomeController::OnDestroy() {
    if (isPrimary_ && incomeInstance.get() == this) incomeInstance = nullptr;
}

void PassiveIncomeController::Start() {
    if (isPrimary_) CallLater("CalculateOfflineReward", kCalculationDelay);
}

void PassiveIncomeController::OnAppPause(bool paused) {
    // Before the calculation has run, storing the current moment would wipe out the time away that
    // it has yet to read.
    if (paused && isChecked) SaveIncomeTime();
}

void PassiveIncomeController::OnAppQuit() {
    if (isChecked) SaveIncomeTime();
}

long long PassiveIncomeController::NowTicks() {
    // Nanoseconds since 1970 divided by 100 are ticks, which are then shifted to the year 1 origin
    // of the stored values.
    return kUnixEpochTicks + engine::WallClock::NowNanos() / 100;
}

void PassiveIncomeController::StoreIncomeTime() {
    Settings::SetString(keys::kIncomeTime, std::to_string(NowTicks()));
}

void PassiveIncomeController::SaveIncomeTime() {
    // Only the first instance postpones the save, because only it runs the calculation that picks
    // up the flag; another instance stores at once.
    if (isPrimary_ && !isChecked) {
        saveWhenChecked_ = true;
        return;
    }
    StoreIncomeTime();
}

std::optional<double> PassiveIncomeController::MinutesSince(const std::string& stored, long long now) {
    long long then = 0;
    auto [ptr, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), then);
    // The number has to fill the whole string, so "123x" is refused although its first digits
    // parse, and a value too large for the type is refused through the error code.
    if (ec != std::errc() || ptr != stored.data() + stored.size() || stored.empty()) return std::nullopt;
    if (then <= 0 || then > now) return std::nullopt;
    return static_cast<double>(now - then) / kTicksPerMinute; // 0 < then <= now: no overflow
}

std::optional<double> PassiveIncomeController::StoredMinutes() {
    const auto entry = Settings::Find(keys::kIncomeTime);
    if (!entry) return std::nullopt;
    const std::string stored = entry->type == Settings::Type::String ? entry->stringValue : "";
    const auto minutes = MinutesSince(stored, NowTicks());
    if (!minutes)
        LogWarning("offline income: \"" + stored + "\" in " + keys::kIncomeTime +
                   " is no moment in the past; the accrual starts now and nothing is paid for it");
    return minutes;
}

float PassiveIncomeController::CheckPassiveIncome() {
    return static_cast<float>(StoredMinutes().value_or(0));
}

PassiveIncomeController::Rate PassiveIncomeController::RateFor(int incomeLevel) {
    static constexpr Rate kRates[] = {
        {20.83f, 500}, {62.5f, 1500}, {104.16f, 2500}, {166.6f, 4000}, {333.3f, 8000}};
    if (incomeLevel < 1 || incomeLevel > 5) return {0, 0};
    return kRates[incomeLevel - 1];
}

int PassiveIncomeController::Earnings(float minutes, int incomeLevel) {
    const Rate r = RateFor(incomeLevel);
    // Written as a negated comparison so that a NaN is refused along with zero and negative times.
    if (!(minutes > 0) || r.perHour <= 0) return 0;
    // At level 2, 90 minutes give 1.5 x 62.5 = 93.75, so 93; 30 hours give 1875, which the cap
    // lowers to 1500. Capping before the cast also keeps a very long absence within the int range.
    float amount = std::trunc(minutes / 60.0f * r.perHour);
    if (r.cap < amount) amount = r.cap;
    return static_cast<int>(amount);
}

void PassiveIncomeController::CalculateOfflineReward() {
    const auto stored = StoredMinutes();
    const float minutes = static_cast<float>(stored.value_or(0));
    isPatchCalled = false;
    if (Settings::GetInt(keys::kIsPatchForCurrentCoinForUser, 0) == 0) {
        if (Settings::GetInt(keys::kMoney, 0) > 0) {
            isPatchCalled = true;
            CallLater("ReportPreviousBalance", kReportDelay);
        }
        Settings::SetInt(keys::kIsPatchForCurrentCoinForUser, 1);
    }
    // Earnings of an earlier launch that ended before they were paid.
    const long long pending = std::max(0, Settings::GetInt(keys::kIncomePending, 0));
    long long amount = 0;
    const int level = isPrimary_ ? launchIncomeLevel_ : Settings::GetInt(keys::kUpIncomeLevel, 0);
    const bool accrues = minutes > 0 && level > 0;
    if (accrues) amount = Earnings(minutes, level);
    // Added as long long and then limited, since an old pending sum near the int's maximum plus
    // new earnings would not fit an int.
    const long long total = std::min<long long>(pending + amount, INT_MAX);
    if (accrues || pending > 0) {
        income = static_cast<int>(total);
        // Short absences can accrue and still come to 0: two minutes at level 1 give 0.69, cut to
        // 0. No panel or payout follows, but the time counts as used.
        if (total >= 1) {
            Settings::SetInt(keys::kIncomePending, income);
            panelIncome->SetActive(true);
            incomeTxt->text = std::to_string(income);
            valueMain = income;
            baseMoney = Settings::GetInt(keys::kMoney, 0);
            StartRoutine("coinsSpawnAnimation");
        }
    }
    // Has to be set before the SaveIncomeTime below, which would otherwise just postpone itself
    // again. With a readable moment, no accrual and no postponed purchase, the stored moment stays
    // as it is.
    isChecked = true;
    // The elapsed time is used up, there was none to read, or a purchase started a new accrual.
    if (accrues || !stored || saveWhenChecked_) SaveIncomeTime();
    saveWhenChecked_ = false;
}

Routine PassiveIncomeController::coinsSpawnAnimation() {
    const Vec3 target = coinsTargetPosition ? coinsTargetPosition->transform.localPosition() : Vec3(0);
    for (int i = 0; i < kCoins; ++i) {
        SceneObject* parent = coinsParent.get();
        // Without the coin layer the throw ends, but the routine goes on to the payout, so the
        // money does not depend on the coins.
        if (!parent) break;
        SceneObject* coin = Spawn(coinPrefab, &parent->transform, parent->transform.position());
        auto* c = coin ? coin->GetComponent<CoinController>() : nullptr;
        if (!c) continue;
        const float x = static_cast<float>(Random::Range(-125, 125));
        const float y = static_cast<float>(Random::Range(-125, 125));
        c->middlePosition = {x, y, 0};
        c->targetPosition = target;
        // Flags as many of the last coins as there are units to count, at most all fifteen: an
        // income of 4 flags coins 11 to 14, and 15 or more flags every coin.
        c->isUpdateTextMoney = i >= kCoins - income;
    }
    co_await WaitSeconds(kPayoutDelay);
    // No co_await may come between this addition and the removal of the pending key: a process
    // ending there would have the same sum paid again at the next launch.
    Settings::AddInt(keys::kMoney, income);
    paidOut += income;
    Settings::DeleteKey(keys::kIncomePending);
    if (!isPatchCalled)
        if (auto* hub = Quorvex::SDKManager::Instance.get())
            hub->SendCurencyEarnedEvent("OfflineEarnings", income, LevelId(), true);
    if (auto* main = SceneObject::FindFirst<MainController>()) main->UpdateMoneyText();
}

void PassiveIncomeController::UpdateTextMoney() {
    // Matches the number of flagged coins. An income of 100 gives 15 steps of 6, so a balance of
    // 250 counts up to 340, and the remaining 10 are not part of the steps. An income of 4 gives 4
    // steps of 1. The check for 0 below also guards the division.
    const int n = std::min(income, kCoins);
    if (n <= 0) return;
    const int step = valueMain / n;
    const long long shown = static_cast<long long>(baseMoney) + step;
    if (txtMoney) txtMoney->text = std::to_string(shown);
    baseMoney = static_cast<int>(
        std::min<long long>(static_cast<long long>(baseMoney) + std::clamp(step, 1, 100000), INT_MAX));
}

// Reads the balance when the delayed call fires, not when it was scheduled. Clearing the flag at
// the end lets later payouts send their own event.
void PassiveIncomeController::ReportPreviousBalance() {
    const int money = Settings::GetInt(keys::kMoney, 0);
    Log("offline income: previous balance " + std::to_string(money));
    if (auto* hub = Quorvex::SDKManager::Instance.get())
        hub->SendCurencyEarnedEvent("Previous_balance", money, LevelId(), true);
    isPatchCalled = false;
}
