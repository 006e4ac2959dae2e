#pragma once
// The autoplay bot: plays level after level through the same pointer path a player uses. In the game
// scene it presses the play area to start, then keeps the finger down and drags toward what is worth
// most ahead: towers of people first (a person with its companions), a trampoline pad (it throws the
// wheel over the obstacle behind it), then money; walls and gaps span the track, so there is nothing
// to steer around. While a full-screen ad is on screen it waits, and closes the ad once its close
// button shows. It prints one JSON line per level played, once its result screen has been left.
//
// The economy, as a player plays it: on the menu, before the run, it buys an upgrade whenever it can
// afford one (or takes a free level), start units first. On the win screen it stops the pointer in the
// x5 zone and takes the extra reward when the extra-reward button is visible (the base reward if the
// advertisement brings no reward), else the base reward. On the lose screen it skips a level it has
// lost three times when the skip button is visible, else it retries. Each line carries "reward"
// ("base", "extra", "skip" or "none"), "paid" (money the level added: a loss's earnings or the reward),
// "spent" (money spent on the menu before the run), "upgrades" (levels after the menu), "offline"
// (offline income paid during the level) and "money" (the stored money when the level began): the
// next line's "money" is this one's minus "spent" plus "paid" and "offline".
//
// On a first start it waits (up to 10 s) for the ad mediation service to initialise, when the consent
// manager asks, and answers the consent window as a player would, one press every 0.25 s: `Both`
// presses the accept button; `AnalyticsOnly` opens the settings window, switches advertising off,
// saves, and in the alert that follows keeps that choice; `None` leaves the window unanswered (the
// window leaves the menu's buttons and the play area free, so the levels are still played and the
// upgrades bought).
//
// What lies on the track stands still until it is taken, so the bot gathers it twice a second and
// only checks, each frame, which of it is still there.
//
// Two steering profiles. `perfect` (the default) heads at once and exactly for the line it plans.
// `human` steers as a person on a phone does: it acts on what it saw a reaction time ago (its line is
// the one planned `reaction` seconds before), its aim wanders about that line (steering noise: an
// offset of about `aimNoise` units that drifts over `noiseTime` seconds), and it corrects the finger
// only once the aim is `deadZone` off. Its noise has a random source of its own, seeded by the caller
// (the program: from --seed), so a run repeats, and the engine's random source is left alone. The
// menus and result screens are played alike by both.
//
// PW_BOT_TRACE=1 in the environment prints the wheel's position, the ring's size and the bot's aim
// four times a second on stderr (for whoever tunes levels against the bot).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class CirlceMover;
class CircleStack;
class MainController;

namespace app {

class AutoPlayer {
public:
    enum class ConsentAnswer { Both, AnalyticsOnly, None };
    // "both", "analytics-only" or "none"; nullopt for any other name.
    static std::optional<ConsentAnswer> ConsentAnswerFor(const std::string& option);

    struct Profile {
        std::string name = "perfect";
        double reaction = 0;    // seconds
        float aimNoise = 0;     // standard deviation of the aim's offset, in track units
        double noiseTime = 0.5; // seconds over which the offset drifts
        float deadZone = 0.3f;  // how far the aim may be off before the finger moves
    };
    // "perfect" or "human"; nullopt for any other name.
    static std::optional<Profile> ProfileFor(const std::string& name);

    explicit AutoPlayer(int levels, ConsentAnswer consent = ConsentAnswer::Both, std::FILE* out = stdout);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;
    // Call once before every engine frame.
    void BeforeFrame();
    // Every level played and the last result screen left (so its payout is made), or stuck.
    bool Done() const { return played_ >= levels_ || stuck_; }
    int played() const { return played_; }
    int wins() const { return wins_; }
    // True when a level ran past the time limit (the bot then stops).
    bool Stuck() const { return stuck_; }
    static constexpr double kLevelTimeLimit = 300; // game seconds
    // How long it waits for a rewarded advertisement to pay before it takes the other way out.
    static constexpr double kAdPatience = 15; // game seconds (a rewarded ad runs 8 s)
    // How far ahead the bot plans its line, and how far sideways the wheel gets between two targets.
    static constexpr float kPlanAhead = 90;
    // How far a trampoline throws the wheel along the track (what lies under the flight is lost).
    static constexpr float kPadThrow = 40;
    static constexpr float kSideSlack = 1.5f;
    static constexpr float kSideRate = 0.28f;    // sideways units per unit rolled forward
    static constexpr double kConsentStep = 0.25; // game seconds between presses on a consent window

private:
    struct Target {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 position;
        float value; // people it brings (a tower counts each), or the worth of a pad or a coin
        bool person;
    };
    // True while the consent question holds the bot (a press was made on a consent window this
    // frame, or the bot waits for the question).
    bool AnswerConsent();
    void InGame();
    // The menu's purchases; true while it is still buying (one purchase a frame).
    bool BuyUpgrades();

public:
    // Whether the bot buys upgrades on the menu (on by default; off shows what they are worth).
    bool buysUpgrades = true;
    // Steers with `profile` from now on; `seed` starts its noise.
    void SetProfile(const Profile& profile, std::uint64_t seed);
    const Profile& profile() const { return profile_; }

private:
    void OnResult(const std::string& scene);
    void OnWinScreen();
    void OnLoseScreen();
    // Presses and releases on the centre of the named active object; false (and no press) when it is
    // not there or something else is in front of it.
    bool PressButton(const std::string& name);
    // Prints the level's line (once the result screen has been left, or when stuck).
    void Report();
    void PressAt(float refX, float refY);
    void Gather();
    // The sideways position to head for, seen from the wheel at `wheel`.
    float ChooseX(const engine::Vec3& wheel) const;
    // The human profile's aim for the line planned now: the line planned a reaction time ago, plus the
    // steering noise (advanced by one frame).
    float HumanAim(float planned);

    std::vector<Target> targets_;
    // The game scene's wheel, ring and controller (looked up again in every new scene).
    engine::Ref<CirlceMover> mover_;
    engine::Ref<CircleStack> stack_;
    engine::Ref<MainController> cntrl_;
    double gatheredAt_ = -1;
    double tracedAt_ = -1e9; // the last PW_BOT_TRACE line

    int levels_;
    std::FILE* out_;
    int played_ = 0, wins_ = 0;
    bool stuck_ = false;
    std::string scene_;
    double sceneStart_ = 0, levelStart_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    // The current level.
    int level_ = 0;
    bool started_ = false, pressed_ = false, reported_ = false;
    float pointerX_ = 0, pointerY_ = 0;
    int membersStart_ = 0, membersMax_ = 0, finishCounter_ = 0, moneyPicked_ = 0;
    bool clicked_ = false;
    // The level's economy.
    bool win_ = false, lineDue_ = false;
    std::string reward_ = "none";
    int spent_ = 0, moneyAtStart_ = 0, moneyAtRun_ = 0, offlineAtScene_ = 0, offlineAtStart_ = 0;
    bool buyBlocked_ = false;
    float income_ = 0, multiplier_ = 0;
    double resultAt_ = 0, wallSeconds_ = 0, gameSeconds_ = 0, adPressedAt_ = -1;
    std::map<int, int> losses_;
    ConsentAnswer consent_;
    int sdkSubscription_ = 0;
    bool sdkInitialized_ = false;
    double consentClickAt_ = -1;
    // The steering profile and its state.
    Profile profile_;
    std::mt19937_64 noiseSource_;
    float noise_ = 0;
    std::deque<std::pair<double, float>> plans_; // (game time, line planned then)
    float seenPlan_ = 0;
};

} // namespace app
