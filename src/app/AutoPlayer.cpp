/*
 * Plays the game unattended through simulated touches and prints one JSON line per finished level.
 * BeforeFrame drives everything: it notices scene changes, waits out advertisements, answers the
 * consent windows and then hands the frame to the handler of the current scene. InGame buys
 * upgrades, starts the run and steers, with Gather listing targets and ChooseX planning a line
 * through them. OnResult takes the figures when the result scene appears, but Report prints them
 * only when "Main" comes back, so that money paid out on the result screen is included. Settings
 * are read as the game leaves them, which is also how the player checks that a purchase worked.
 */
#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/LevelUI.h"
#include "game/MainController.h"
#include "game/PassiveIncomeController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/input/Pointer.h"
#include "platform/physics/Collider.h"
#include "platform/services/AdMediation.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "services/GdprConsentManager.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/FingerRaycaster.h"
#include "wheel/ParticleController.h"

using namespace engine;

namespace app {
namespace {

// The list can hold references to destroyed objects, so its size alone would count too many.
int LiveMembers(const CircleStack& s) {
    return static_cast<int>(std::count_if(s.myParticles.begin(), s.myParticles.end(),
                                          [](const Ref<SceneObject>& m) { return m.IsAlive(); }));
}

// A point (reference layout) where the play area itself is the front-most target.
bool PlayAreaPoint(Vec2& out) {
    auto* fr = SceneObject::FindFirst<FingerRaycaster>();
    if (!fr) return false;
    // The first free point wins, so the finger lands at (360, 900) unless something covers it; the
    // other rows and columns are fallbacks.
    for (float y : {900.0f, 800.0f, 1000.0f, 700.0f, 600.0f, 1100.0f, 500.0f})
        for (float x : {360.0f, 300.0f, 420.0f, 200.0f, 520.0f}) {
            SceneObject* hit = PointerDispatcher::HitTest(PointerDispatcher::ReferenceToWindow({x, y}));
            if (hit && hit->transform.IsChildOf(fr->transform())) {
                out = {x, y};
                return true;
            }
        }
    return false;
}

// This is a running total, so callers take a snapshot and subtract it later. Without a controller
// it counts as 0.
int OfflinePaid() {
    auto* income = PassiveIncomeController::incomeInstance.get();
    return income ? income->paidOut : 0;
}

// A button that is still fading in counts only once it is more than half opaque.
bool Visible(const SceneObject* o) {
    return o && o->IsActive() && OpacityGroup::EffectiveAlpha(*o) > 0.5f;
}

} // namespace

std::optional<AutoPlayer::ConsentAnswer> AutoPlayer::ConsentAnswerFor(const std::string& option) {
    if (option == "both") return ConsentAnswer::Both;
    if (option == "analytics-only") return ConsentAnswer::AnalyticsOnly;
    if (option == "none") return ConsentAnswer::None;
    return std::nullopt;
}

std::optional<AutoPlayer::Profile> AutoPlayer::ProfileFor(const std::string& name) {
    if (name == "perfect") return Profile{};
    if (name == "human") {
        // A casual player: about a third of a second from seeing to moving the finger, a hold on the
        // line good to about half a lane's width, drifting over most of a second.
        Profile p;
        p.name = "human";
        p.reaction = 0.3;
        p.aimNoise = 0.6f;
        p.noiseTime = 0.7;
        p.deadZone = 0.5f;
        return p;
    }
    return std::nullopt;
}

// Dropping the queued plans and the offset along with the reseeding keeps anything of the previous
// profile from reaching the new one.
void AutoPlayer::SetProfile(const Profile& profile, std::uint64_t seed) {
    profile_ = profile;
    noiseSource_.seed(seed ^ 0x9E3779B97F4A7C15ull);
    noise_ = 0;
    plans_.clear();
    seenPlan_ = 0;
}

float AutoPlayer::HumanAim(float planned) {
    const double now = Time::now();
    plans_.emplace_back(now, planned);
    while (!plans_.empty() && plans_.front().first <= now - profile_.reaction) {
        seenPlan_ = plans_.front().second;
        plans_.pop_front();
    }
    // The offset drifts back toward the line and is pushed about at random (a mean-reverting walk
    // whose spread stays aimNoise).
    const double dt = std::max(static_cast<double>(Time::delta()), 0.0);
    // The lower limit prevents a division by zero when the profile has no noise time.
    const double tau = std::max(profile_.noiseTime, 1e-3);
    std::normal_distribution<double> kick(0.0, 1.0);
    // With dt 0.035 and tau 0.7, the offset loses a twentieth of itself and gets a random push
    // with a spread of 0.6 * sqrt(0.1), about 0.19. The square root keeps the overall spread
    // nearly the same at any frame rate, and a dt of 0 changes nothing.
    noise_ += static_cast<float>(-noise_ * dt / tau +
                                 profile_.aimNoise * std::sqrt(2.0 * dt / tau) * kick(noiseSource_));
    return std::clamp(seenPlan_ + noise_, -4.0f, 4.0f);
}

AutoPlayer::AutoPlayer(int levels, ConsentAnswer consent, std::FILE* out)
    : levels_(levels), out_(out), consent_(consent) {
    // The handler captures this, so the destructor has to unsubscribe it; otherwise a late
    // initialization would write into a destroyed object.
    sdkSubscription_ = AdMediation::OnSdkInitialized().Subscribe(
        [this](const SdkConfiguration&) { sdkInitialized_ = true; });
}

AutoPlayer::~AutoPlayer() {
    AdMediation::OnSdkInitialized().Unsubscribe(sdkSubscription_);
}

// Returns true when consent takes up this frame, in which case BeforeFrame does nothing else.
// False lets play go on.
bool AutoPlayer::AnswerConsent() {
    using Quorvex::GdprConsentManager;
    // The consent windows are answered in the game scene (elsewhere they are out of sight).
    if (scene_ != "Main" || GdprConsentManager::HasConsentVerified()) return false;
    GdprConsentManager* manager = GdprConsentManager::Instance.get();
    if (!manager) return false;
    // The wait ends when the SDK reports in, when a run has started or after ten seconds, so a
    // window that never opens cannot hold up the run.
    if (!manager->IsOpen()) {
        // Before the run starts, wait for the question as a player waits for the window.
        return !sdkInitialized_ && !started_ && Time::now() < 10.0;
    }
    // With this answer the window is left open and play goes on regardless.
    if (consent_ == ConsentAnswer::None) return false;
    // A moment to take in the window, then one press per step.
    if (consentClickAt_ < 0) consentClickAt_ = Time::now();
    // The clock starts when the window is first seen, so the first press is delayed as well.
    if (Time::now() - consentClickAt_ < kConsentStep) return true;
    auto shown = [](const engine::Ref<SceneObject>& w) { return w && w->IsActive(); };
    bool clicked = false;
    if (consent_ == ConsentAnswer::Both) {
        clicked = shown(manager->consentSettingWindow) ? PressButton("SaveConsentButton")
                                                       : PressButton("AcceptConsentButton");
    } else if (shown(manager->consentFixAlertWindow)) {
        clicked = PressButton("AcceptLimitedButton");
    } else if (shown(manager->consentSettingWindow)) {
        // One press per step, chosen from the current state: with advertising on and analytics
        // off, the presses are the advertising toggle, the analytics toggle and then save. Reading
        // the state again each time means that choices already set correctly are not flipped.
        clicked = GdprConsentManager::GdprConsentInfo.AdvertiseConsentGiven
                      ? PressButton("AdvertiseConsentToggle")
                  : !GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven
                      ? PressButton("AnalyticsConsentToggle")
                      : PressButton("SaveConsentButton");
    } else {
        // Neither window is up yet, so the settings have to be opened before anything can be
        // toggled.
        clicked = PressButton("ManageConsentButton");
    }
    // A press that did not get through leaves the time alone, so it is tried again on the next
    // frame.
    if (clicked) consentClickAt_ = Time::now();
    return true;
}

// The position is kept in reference layout units because InGame moves the finger relative to it.
void AutoPlayer::PressAt(float x, float y) {
    pointerX_ = x;
    pointerY_ = y;
    PointerDispatcher::Press(PointerDispatcher::ReferenceToWindow({x, y}));
    pressed_ = true;
}

// Presses and releases at the button's centre. True means only that the touch was delivered, not
// that the button did anything; BuyUpgrades checks the effect for itself.
bool AutoPlayer::PressButton(const std::string& name) {
    SceneObject* b = SceneObject::FindByName(name);
    auto* r = b && b->IsActive() ? b->GetComponent<UIRect>() : nullptr;
    if (!r) return false;
    // Only where the button is what a finger would touch: a press on something in front of it (a
    // window over it) would be a press on that.
    const Vec2 at = PointerDispatcher::ReferenceToWindow(r->ReferenceRect().center());
    SceneObject* hit = PointerDispatcher::HitTest(at);
    // A hit on a child, such as a label on the button, counts as the button.
    if (!hit || (hit != b && !hit->transform.IsChildOf(b->transform))) return false;
    // The steering finger is lifted first, so that the button gets a press of its own.
    if (pressed_) PointerDispatcher::Release();
    PointerDispatcher::Press(at);
    PointerDispatcher::Release();
    pressed_ = false;
    return true;
}

// The order matters: scene bookkeeping first, then advertisements, then consent, and only then
// play, because each of these can cover what comes after it.
void AutoPlayer::BeforeFrame() {
    Scene* active = Scene::Active();
    if (!active || Done()) return;
    if (active->name() != scene_) {
        scene_ = active->name();
        sceneStart_ = Time::now();
        pressed_ = false;
        clicked_ = false;
        adPressedAt_ = -1;
        if (scene_ == "Main") {
            // Report reads the previous level's figures, so it has to run before the resets below.
            // It also raises the count of played levels, hence the second Done() check.
            if (lineDue_) Report();
            if (Done()) return;
            started_ = reported_ = buyBlocked_ = false;
            plans_.clear();
            seenPlan_ = noise_ = 0;
            // The stored level counts from 0, so a stored 4 is reported as level 5.
            level_ = Settings::GetInt(keys::kLevel, 0) + 1;
            levelStart_ = Time::now();
            membersStart_ = membersMax_ = finishCounter_ = moneyPicked_ = 0;
            spent_ = 0;
            reward_ = "none";
            moneyAtStart_ = Settings::GetInt(keys::kMoney, 0);
            offlineAtScene_ = OfflinePaid();
            wallStart_ = std::chrono::steady_clock::now();
        } else if (scene_ == "Win" || scene_ == "Lose") {
            OnResult(scene_);
        }
    }
    if (AdMediation::IsFullscreenAdOnScreen()) {
        // An ad covers the game: wait for it, and close it as a player would once it offers to close.
        if (auto ad = AdMediation::FullscreenAd(); ad && ad->closeOffered) AdMediation::CloseAd();
        return;
    }
    if (AnswerConsent()) return;
    if (scene_ == "Main")
        InGame();
    else if (scene_ == "Win")
        OnWinScreen();
    else if (scene_ == "Lose")
        OnLoseScreen();
}

// Buys at most one upgrade per call and returns true if it did. InGame then gives up the frame and
// calls again, so each purchase sees fresh money, prices and free offers; the run starts once this
// returns false.
bool AutoPlayer::BuyUpgrades() {
    if (!buysUpgrades) return false;
    MainController* cntrl = cntrl_.get();
    if (!cntrl || buyBlocked_) return false;
    struct Upgrade {
        const char* button;
        const char* levelKey;
        const char* costKey;
        bool free;
    };
    const Upgrade upgrades[] = {
        {"UpgradeUnitsButton", keys::kUpUnitsLevel, keys::kUpUnitsCost, cntrl->IsFreeAvailableForUnits()},
        {"UpgradeIncomeButton", keys::kUpIncomeLevel, keys::kUpIncomeCost, cntrl->IsFreeAvailableForIncome()},
    };
    const int money = Settings::GetInt(keys::kMoney, 0);
    for (const Upgrade& u : upgrades) {
        const int level = Settings::GetInt(u.levelKey, 0);
        // Level 5 is the cap here; below it, an upgrade is taken when the money covers the cost or
        // when it is free.
        if (level >= 5 || (money < Settings::GetInt(u.costKey, MainController::kFirstUpgradeCost) && !u.free))
            continue;
        if (!PressButton(u.button)) {
            LogWarning(std::string("autoplay: ") + u.button +
                       " is out of reach; no more purchases this level");
            // Without this flag a covered button would be tried and logged again on every frame
            // before the run.
            buyBlocked_ = true;
            return false;
        }
        // The stored level is the proof of purchase. If it has not moved, pressing on would repeat
        // forever and the run would never start.
        if (Settings::GetInt(u.levelKey, 0) == level) {
            LogWarning(std::string("autoplay: pressing ") + u.button +
                       " bought nothing; no more purchases this level");
            buyBlocked_ = true;
            return false;
        }
        // Measured from the balance, so a free upgrade adds 0, while going from 100 to 70 adds 30.
        spent_ += money - Settings::GetInt(keys::kMoney, 0);
        return true;
    }
    return false;
}

// Collects what is worth steering for. Positions are copied here and can be up to half a second
// old when ChooseX uses them, which is why it checks again that each object is alive and still
// free.
void AutoPlayer::Gather() {
    targets_.clear();
    CircleStack* stack = stack_.get();
    for (SceneObject* o : SceneObject::FindAllByTag("part")) {
        auto* p = o->GetComponent<ParticleController>();
        auto* c = o->GetComponent<Collider>();
        // Only a person whose trigger is on can be taken; companions come with it.
        if (!p || p->isInCollection || !c || !c->IsEnabled()) continue;
        if (stack && o->transform.IsChildOf(stack->transform())) continue;
        // A person with two companions is worth 3, since all of them join together.
        targets_.push_back({o, o->transform.position(), 1.0f + static_cast<float>(p->myChild.size()), true});
    }
    for (SceneObject* o : SceneObject::FindAllByTag("trampoline"))
        targets_.push_back({o, o->transform.position(), 2.5f, false});
    // The value also marks the kind: ChooseX takes a non-person worth 1 or more for a pad that
    // throws the wheel, so money has to stay below 1.
    for (SceneObject* o : SceneObject::FindAllByTag("money"))
        targets_.push_back({o, o->transform.position(), 0.25f, false});
    gatheredAt_ = Time::now();
}

// Takes the wheel's position and returns the sideways position to head for, or 0, the middle, when
// nothing lies ahead or nothing can be reached.
float AutoPlayer::ChooseX(const Vec3& w) const {
    // Plans a line over what lies ahead, as a player reading the track would: the best chain of
    // targets the wheel can take one after another (sideways it covers about a quarter of what it
    // rolls forward, and takes what passes within its reach), scored by what the whole chain brings, and
    // heads for the chain's first target. A single rich target beyond two modest ones in line loses to the
    // line.
    struct Node {
        float x, z, value;
        float skip; // a pad throws the wheel this far: nothing nearer after it can be taken
    };
    std::vector<Node> nodes;
    nodes.reserve(targets_.size());
    for (const Target& t : targets_) {
        SceneObject* o = t.object.get();
        if (!o || !o->IsActive()) continue;
        if (t.person) {
            auto* p = o->GetComponent<ParticleController>();
            if (!p || p->isInCollection) continue;
        }
        const float dz = t.position.z - w.z;
        // Drops what is too close to steer for, beyond the planning distance or more than 8 units
        // above or below the wheel.
        if (dz < 1.5f || dz > kPlanAhead || std::abs(t.position.y - w.y) > 8) continue;
        nodes.push_back({std::clamp(t.position.x, -4.0f, 4.0f), t.position.z, t.value,
                         t.person || t.value < 1 ? 0.0f : kPadThrow});
    }
    if (nodes.empty()) return 0;
    // Going by distance lets the loop below run from the far end, so that best[j] is final before
    // any nearer node uses it.
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.z < b.z; });
    // best[i]: the most a chain starting at node i brings (nearer chains win ties: a small
    // discount per unit of distance keeps the wheel from dawdling toward far targets).
    const size_t n = nodes.size();
    std::vector<float> best(n, 0);
    // The index is unsigned, so it is tested before being lowered; this visits n - 1 down to 0
    // without wrapping round.
    for (size_t i = n; i-- > 0;) {
        float follow = 0;
        for (size_t j = i + 1; j < n; ++j) {
            const float dz = nodes[j].z - nodes[i].z;
            if (dz < nodes[i].skip) continue;
            // The sideways gap has to fit the distance left for it, plus a fixed slack; a target
            // further off to the side cannot follow this one.
            if (std::abs(nodes[j].x - nodes[i].x) <= dz * kSideRate + kSideSlack)
                follow = std::max(follow, best[j]);
        }
        best[i] = nodes[i].value + follow;
    }
    float bestX = 0, bestScore = -1e9f;
    for (size_t i = 0; i < n; ++i) {
        const float dz = nodes[i].z - w.z;
        // The same reach test from the wheel itself, since a chain is worth nothing if its first
        // target cannot be reached.
        if (std::abs(nodes[i].x - w.x) > dz * kSideRate + kSideSlack) continue;
        // A chain worth 3 that starts 20 units ahead scores 3 - 0.5 = 2.5, so it loses to one
        // worth 3 that starts 10 units ahead, which scores 2.75.
        const float score = best[i] - dz / 40.0f;
        if (score > bestScore) {
            bestScore = score;
            bestX = nodes[i].x;
        }
    }
    return bestX;
}

// Runs in three stages: find the scene's objects, prepare and start the run, then steer on every
// frame while the game is on.
void AutoPlayer::InGame() {
    if (!mover_ || !stack_ || !cntrl_) {
        mover_ = SceneObject::FindFirst<CirlceMover>();
        stack_ = SceneObject::FindFirst<CircleStack>();
        cntrl_ = SceneObject::FindFirst<MainController>();
    }
    CirlceMover* mover = mover_.get();
    CircleStack* stack = stack_.get();
    MainController* cntrl = cntrl_.get();
    if (!mover || !stack || !cntrl) return;
    const double t = Time::now() - levelStart_;
    // A level that never ends would hang the whole session, so the played count is raised to the
    // requested number; no line is printed for this level.
    if (t > kLevelTimeLimit && !stuck_) {
        LogError("autoplay: level " + std::to_string(level_) + " did not end within " +
                 std::to_string(static_cast<int>(kLevelTimeLimit)) + " s");
        stuck_ = true;
        played_ = levels_;
        return;
    }
    // Copied every frame because Report runs after the scene has changed and has only these copies
    // to print.
    if (started_) {
        const int n = LiveMembers(*stack);
        membersMax_ = std::max(membersMax_, n);
        finishCounter_ = stack->finishCounter;
        moneyPicked_ = mover->moneyLevelIncome;
    }
    if (!started_) {
        if (t < 0.5) return;
        if (BuyUpgrades()) return;
        Vec2 p;
        if (!PlayAreaPoint(p)) return;
        // Taken after the purchases, so that spending does not lower the "paid" figure in the
        // report.
        moneyAtRun_ = Settings::GetInt(keys::kMoney, 0);
        offlineAtStart_ = OfflinePaid();
        membersStart_ = membersMax_ = LiveMembers(*stack);
        PressAt(p.x, p.y);
        started_ = true;
        return;
    }
    if (!cntrl->isGame) return;

    // The first test forces a fresh list for a new level, because the old one refers to the
    // previous scene.
    if (gatheredAt_ < levelStart_ || Time::now() - gatheredAt_ > 0.5) Gather();
    const float planned = ChooseX(mover->transform().position());
    const bool human = profile_.name == "human";
    const float targetX = human ? HumanAim(planned) : planned;
    // Static, so the environment is read only once.
    static const bool trace = std::getenv("PW_BOT_TRACE") != nullptr;
    if (trace && Time::now() - tracedAt_ > 0.25) {
        tracedAt_ = Time::now();
        const Vec3 p = mover->transform().position();
        if (human)
            std::fprintf(stderr, "t=%.2f z=%.1f y=%.1f x=%.2f members=%d target=%.2f aim=%.2f\n", t, p.z, p.y,
                         p.x, LiveMembers(*stack), planned, targetX);
        else
            std::fprintf(stderr, "t=%.2f z=%.1f y=%.1f x=%.2f members=%d target=%.2f\n", t, p.z, p.y, p.x,
                         LiveMembers(*stack), targetX);
    }
    // The finger's direction steers, not its position. With a dead zone of 0.5, a diff of 0.6
    // moves it 3 pixels right, while 0.4 moves it one pixel toward the middle of the screen, which
    // stops the steering and wins back room.
    const float diff = targetX - mover->lastTargetPos;
    // A move of more than 2 pixels sets the steering; 1 pixel stops it.
    float dx =
        std::abs(diff) < profile_.deadZone ? (pointerX_ > 360 ? -1.0f : 1.0f) : (diff > 0 ? 3.0f : -3.0f);
    // Near the edge there is no room left to drag: from 699, a step of 3 would reach 702, so the
    // finger is lifted and set down at a fresh point instead.
    if (!pressed_ || pointerX_ + dx < 20 || pointerX_ + dx > 700) {
        if (pressed_) PointerDispatcher::Release();
        Vec2 p;
        if (!PlayAreaPoint(p)) return;
        PressAt(p.x, p.y);
        return;
    }
    pointerX_ += dx;
    PointerDispatcher::Move(PointerDispatcher::ReferenceToWindow({pointerX_, pointerY_}));
}

// Freezes the level's figures as the result scene opens. reported_ limits this to once per level
// and is cleared when "Main" is entered.
void AutoPlayer::OnResult(const std::string& scene) {
    if (reported_) return;
    reported_ = true;
    win_ = scene == "Win";
    if (pressed_) PointerDispatcher::Release();
    pressed_ = false;
    wallSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    gameSeconds_ = Time::now() - levelStart_;
    income_ = Settings::GetFloat(keys::kIncome, 0);
    // A lost level reports 0, so a multiplier left over from an earlier win does not show up.
    multiplier_ = win_ ? Settings::GetFloat(keys::kMoneyMultiplier, 0) : 0.0f;
    // Counted per level number; OnLoseScreen offers to skip from the third loss on.
    if (!win_) ++losses_[level_];
    lineDue_ = true;
}

void AutoPlayer::OnWinScreen() {
    const double now = Time::now(), t = now - sceneStart_;
    if (clicked_) return;
    // A value of 0 or more means that an advertisement was asked for and its reward is awaited.
    if (adPressedAt_ >= 0) {
        // Waiting for the advertisement's reward, which pays and leaves; without one, the base reward.
        if (now - adPressedAt_ > kAdPatience && PressButton("BaseRewardButton")) {
            reward_ = "base";
            clicked_ = true;
        }
        return;
    }
    if (Visible(SceneObject::FindByName("ExtraRewardButton"))) {
        // Stop the pointer in the x5 zone.
        auto* ui = SceneObject::FindFirst<LevelUI>();
        // The angle shows where the swinging pointer is. Without a label to read, 14 stands in,
        // which lies inside the window below, so the button is still pressed.
        const float a = ui && ui->labelParent ? ui->labelParent->transform.localEulerAngles().z : 14.0f;
        if (a > 12 && a < 16 && PressButton("ExtraRewardButton")) {
            reward_ = "extra";
            adPressedAt_ = now;
        }
        // While the extra button is visible the base reward is not taken, even if the pointer
        // needs several swings.
        return;
    }
    if (t > 1.2 && PressButton("BaseRewardButton")) {
        reward_ = "base";
        clicked_ = true;
    }
}

// Works like OnWinScreen, but the usual way on is the continue button, and the advertisement is
// asked for only to skip a level lost three times or more.
void AutoPlayer::OnLoseScreen() {
    const double now = Time::now(), t = now - sceneStart_;
    if (clicked_) return;
    if (adPressedAt_ >= 0) {
        if (now - adPressedAt_ > kAdPatience && PressButton("ContinueButton")) {
            reward_ = "none";
            clicked_ = true;
        }
        return;
    }
    if (losses_[level_] >= 3) {
        if (Visible(SceneObject::FindByName("SkipLevelButton")) && PressButton("SkipLevelButton")) {
            reward_ = "skip";
            adPressedAt_ = now;
            return;
        }
        // After 2.5 s without a usable skip button, control falls through to the continue button,
        // so the level is simply tried again.
        if (t < 2.5) return; // the skip button appears at a one-second re-check
    }
    if (t > 0.6 && PressButton("ContinueButton")) {
        reward_ = "none";
        clicked_ = true;
    }
}

void AutoPlayer::Report() {
    lineDue_ = false;
    const int offline = OfflinePaid() - offlineAtScene_;
    // Income paid while away is taken out: from 100 at the run's start to 450 now, with 50 of it
    // offline, gives 300. Only offline pay since the run began is subtracted, because earlier pay
    // is already in moneyAtRun_; the "offline" field counts from scene entry instead.
    const int paid = Settings::GetInt(keys::kMoney, 0) - moneyAtRun_ - (OfflinePaid() - offlineAtStart_);
    std::fprintf(
        out_,
        "{\"level\": %d, \"result\": \"%s\", \"members_start\": %d, \"members_max\": %d, "
        "\"finish_counter\": %d, \"money_picked\": %d, \"income\": %.2f, \"multiplier\": %.2f, "
        "\"reward\": \"%s\", \"paid\": %d, \"spent\": %d, \"upgrades\": {\"units\": %d, \"income\": %d}, "
        "\"offline\": %d, \"game_seconds\": %.2f, \"wall_seconds\": %.3f, \"money\": %d}\n",
        level_, win_ ? "win" : "lose", membersStart_, membersMax_, finishCounter_, moneyPicked_, income_,
        multiplier_, reward_.c_str(), paid, spent_, Settings::GetInt(keys::kUpUnitsLevel, 0),
        Settings::GetInt(keys::kUpIncomeLevel, 0), offline, gameSeconds_, wallSeconds_, moneyAtStart_);
    // Flushed line by line, so finished levels stay readable if the process stops early.
    std::fflush(out_);
    // Counted here and not at the result, so the session lasts until the final level's line has
    // been written.
    ++played_;
    if (win_) ++wins_;
}

} // namespace app
