#pragma once
// PassiveIncomeController: offline income. While the game is not running the player earns money at an
// hourly rate set by the income upgrade ("up_income_level" 1 to 5; level 0 earns nothing), up to a cap
// of about a day's worth. Once per launch, 0.2 s after the first game scene starts, the time since
// "income_time" (100-ns ticks since 0001-01-01 UTC, in decimal) is turned into earnings; when they are
// at least 1 the income panel shows them, fifteen coins fly from the middle of the screen to the money
// label while the label counts up, and 3 s later the earnings are added to "money" and reported as
// "OfflineEarnings". The moment of leaving is stored on every pause and on quit (once the calculation
// of this launch is done), and by the upgrade purchases.
//
// The first time it runs on a device it also reports the existing balance once ("Previous_balance",
// 3 s after the calculation, when "money" > 0; "isPatchForCurrentCoinForUser" then holds 1).
//
// Earnings are never lost or paid twice: the amount computed is stored in "income_pending" in the same
// frame as the new accrual moment, and the payout adds it to "money" and removes the key in one frame.
// A process that ends during the count-up leaves the key, and the next launch pays it with its own
// earnings.
//
// "income_time" must hold a plausible past moment: a positive tick count no later than now. Anything
// else (not a number, 0 or below, a moment in the future after the clock went back) counts as missing:
// the calculation stores now, pays nothing and logs it. The rate is that of the income level the game
// was launched with, and a purchase made before the calculation (its first 0.2 s) does not move the
// clock the calculation reads: its new accrual moment is stored once the calculation is done.
//
// One instance lives across scene loads (`incomeInstance`); a later copy destroys its own object when
// created and does nothing more.
#include <optional>
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace engine {
class Text;
}

class PassiveIncomeController : public engine::Component {
public:
    PassiveIncomeController();

    static inline engine::Ref<PassiveIncomeController> incomeInstance;
    // The income panel and its amount live on the controller's own canvas, kept with it.
    engine::Ref<engine::SceneObject> panelIncome;
    engine::Ref<engine::Text> incomeTxt;
    bool isChecked = false;
    // The menu's money label, the coins' layer and their target belong to the first game scene, which
    // the controller outlives: they are gone once another scene has been loaded.
    engine::Ref<engine::Text> txtMoney;
    engine::Ref<engine::SceneObject> coinsParent;
    // The point the coins fly to: this object's transform's local position.
    engine::Ref<engine::SceneObject> coinsTargetPosition;
    engine::TemplateRef coinPrefab;
    int valueMain = 0;
    int baseMoney = 0;
    bool isPatchCalled = false;
    int income = 0;
    // Offline income added to "money" since launch.
    int paidOut = 0;

    static constexpr int kCoins = 15;

    // The panel, its amount and the coin template (the scene's labels and coin layer are optional).
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;
    void OnDestroy() override;
    void Start() override;
    void OnAppPause(bool paused) override;
    void OnAppQuit() override;

    // Once per launch (a delayed call 0.2 s after the first frame).
    void CalculateOfflineReward();
    // Minutes since "income_time"; 0 when the key is missing or holds no plausible past moment.
    float CheckPassiveIncome();
    // Stores the current moment in "income_time"; before this launch's calculation, once it is done.
    void SaveIncomeTime();
    // One count-up step of the money label (called by each flagged coin).
    void UpdateTextMoney();
    void ReportPreviousBalance();

    // Rate per hour and cap of an income level (level 0 or out of range: both 0).
    struct Rate {
        float perHour;
        float cap;
    };
    static Rate RateFor(int incomeLevel);
    // The earnings of `minutes` away at `incomeLevel`: minutes / 60 x rate in single precision, the
    // fraction dropped, capped.
    static int Earnings(float minutes, int incomeLevel);
    // The current UTC moment in 100-ns ticks since 0001-01-01.
    static long long NowTicks();
    // The minutes from the moment `stored` (decimal ticks) to `now`; nothing unless `stored` is a
    // positive tick count no later than `now`.
    static std::optional<double> MinutesSince(const std::string& stored, long long now);
    // Stores NowTicks() in "income_time" (also without a live instance).
    static void StoreIncomeTime();

private:
    engine::Routine coinsSpawnAnimation();
    // Minutes since the stored moment, or nothing (logged) when it is missing or no plausible moment.
    std::optional<double> StoredMinutes();
    bool isPrimary_ = false;
    // "up_income_level" when the first scene was built, before any purchase.
    int launchIncomeLevel_ = 0;
    // A purchase asked for a new accrual moment before the calculation.
    bool saveWhenChecked_ = false;
};
