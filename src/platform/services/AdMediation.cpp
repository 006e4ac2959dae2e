// The local ad network. Sections: state, script parsing and names, initialisation and consent, banner,
// full-screen formats, the tick (answers to loads and shows, countdowns), the overlay's controls,
// debugger and test hooks.
#include "platform/services/AdMediation.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <utility>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Pointer.h"
#include "platform/services/ServiceConfig.h"
#include "platform/ui/ClosableWindows.h"

namespace engine {
namespace {

// ---- state ----

struct Unit {
    std::string id;
    AdFormat format = AdFormat::Banner;
    AdUnitState state = AdUnitState::Idle;
    int lastError = 0;
    int retryCount = 0;
    int loads = 0, shows = 0;
    double answerAt = 0;                                    // loading: when the load is answered
    bool willFill = true;                                   // loading: the answer
    int failCode = 0;                                       // loading: the error code when it fails
    RewardedOutcome outcome = RewardedOutcome::RewardClose; // rewarded: the fate of the loaded ad
    // banner
    bool created = false, visible = false;
    BannerPosition position = BannerPosition::BottomCenter;
    Color background{1, 1, 1, 1};
    std::map<std::string, std::string> extras;
};

// Holds the one full-screen ad. Show fills it, TickScreen moves it along, and Hide or FailScreen
// ends it. Ending clears only active, so the other fields keep the last ad's values until the next
// Show resets them and mean nothing while active is false.
struct OnScreen {
    bool active = false;
    std::string id;
    AdFormat format = AdFormat::Interstitial;
    RewardedOutcome outcome = RewardedOutcome::RewardClose;
    bool answered = false; // displayed or failed
    bool failDisplay = false;
    int failCode = 0;
    // Set when the display is answered, not when the show is asked for, so the countdown starts
    // with the displayed event.
    double displayedAt = 0;
    double seconds = 0;
    bool closeOffered = false;
    bool rewardGranted = false;
};

// Keeps a whole session in one value, so Reset and ForgetSession can replace it in a single
// assignment. Event lists, the decision hook and the clock live outside it and therefore outlast
// that assignment.
struct State {
    // Adding a unit may move the others in memory, so a reference or pointer to a Unit must not be
    // used after events are raised or UnitFor is called again.
    std::vector<Unit> units;
    OnScreen screen;
    AdNetworkScript script;
    // Index of the next unused entry in script.rewarded. All rewarded units share it, so entries
    // go out in the order of loads, whichever unit asks.
    std::size_t scriptNext = 0;
    bool autoClose = true;
    bool initRequested = false, initialized = false;
    double initAt = 0;
    bool hasUserConsent = false;
    bool keySet = false;
    // Empty means the state comes from the service configuration.
    std::optional<ConsentDialogState> dialogOverride;
    bool debuggerShown = false;
    int debuggerWindow = 0; // its ClosableWindows token while shown
    // Each flag covers a whole format, not one unit, and the first show that relies on it uses it
    // up.
    bool interstitialForced = false, rewardedForced = false;
    struct FailedShow {
        std::string id;
        AdFormat format;
        int code;
    };
    // Shows that were refused and never reached the screen. They wait here so that their
    // display-failed event comes from Tick and not from inside the caller's show call.
    std::vector<FailedShow> failedShows;
    int interstitialShows = 0, interstitialLoads = 0, rewardedShows = 0, rewardedLoads = 0;
} g;

const AdReward kReward{"Coins", 1};

// Lives outside the session state, which is why the hook survives Reset and an engine restart.
std::function<AdDecision(const AdDecision&)>& DecisionHook() {
    static std::function<AdDecision(const AdDecision&)> hook;
    return hook;
}

AdDecision Decide(const AdDecision& scripted) {
    return DecisionHook() ? DecisionHook()(scripted) : scripted;
}

// The engine going (a restart, the tests' next game) takes the network's session with it: nothing stays
// loaded or on screen, and the game's input is no longer held. What the command line set stays.
void ForgetSession() {
    // The token is lost once the state is replaced, so the debugger's window has to be given up
    // first.
    ClosableWindows::Closed(g.debuggerWindow);
    // Starts from defaults and copies back only the settings below. Initialisation, the key flag,
    // the user's consent and the counts are gone, so the next game has to initialise again.
    State kept;
    kept.script = g.script;
    // The position is kept along with the list: if two of five outcomes were used, the next game
    // starts with the third.
    kept.scriptNext = g.scriptNext;
    kept.autoClose = g.autoClose;
    kept.dialogOverride = g.dialogOverride;
    // Must run before the state is replaced; afterwards active is false and nothing would lift the
    // block.
    if (g.screen.active) PointerDispatcher::SetBlocked(false);
    g = std::move(kept);
}

// Drives the network: each frame's update runs Tick, and the destruction of the object ends the
// session.
class AdNetworkClock : public Component {
public:
    void Update() override { AdMediation::Tick(); }
    void OnDestroy() override { ForgetSession(); }
};
Ref<AdNetworkClock> gClock;

// The network's clock object: made on first use and again after the engine tore the scenes down.
void EnsureClock() {
    if (gClock) return;
    SceneObject& o = SceneObject::Create("LocalAdNetwork");
    // Without this a scene load would destroy the clock, and its OnDestroy would wipe every loaded
    // ad.
    SceneObject::KeepAcrossScenes(o);
    gClock = &o.AddComponent<AdNetworkClock>();
}

// The single time source for initAt, answerAt and displayedAt. Deadlines are compared with it
// directly, so all of them must be taken from here.
double Now() {
    return Time::unscaledNow();
}

// Finds the unit or adds it, so a unit may be configured before it is created or loaded. The id
// alone is the key: on a format mismatch the existing unit is returned with its first format,
// after a warning.
Unit& UnitFor(const std::string& id, AdFormat format) {
    for (Unit& u : g.units)
        if (u.id == id) {
            if (u.format != format)
                LogWarning(std::string("ads: unit ") + id + " used as " + AdMediation::Name(format) +
                           " and " + AdMediation::Name(u.format));
            return u;
        }
    Unit u;
    u.id = id;
    u.format = format;
    g.units.push_back(u);
    return g.units.back();
}

// Unlike UnitFor this adds nothing, so queries leave the list in Units unchanged. Returns null for
// an unknown id.
Unit* FindUnit(const std::string& id) {
    for (Unit& u : g.units)
        if (u.id == id) return &u;
    return nullptr;
}

AdMediation::FormatEvents& EventsOf(AdFormat f) {
    switch (f) {
    case AdFormat::Banner:
        return AdMediation::BannerEvents();
    case AdFormat::Interstitial:
        return AdMediation::InterstitialEvents();
    case AdFormat::Rewarded:
        break;
    }
    return AdMediation::RewardedEvents();
}

// A missing section or key quietly gives Unknown. A value that is present but misspelt, or is not
// a string, gives Unknown too but logs an error.
ConsentDialogState ConfiguredDialogState() {
    const auto& doc = ServiceConfig::Document();
    const auto ads = doc.find("ads");
    if (ads == doc.end() || !ads->is_object() || !ads->contains("consentDialogState"))
        return ConsentDialogState::Unknown;
    const auto& v = (*ads)["consentDialogState"];
    const std::string s = v.is_string() ? v.get<std::string>() : std::string();
    if (s == "applies") return ConsentDialogState::Applies;
    if (s == "not-applies") return ConsentDialogState::DoesNotApply;
    if (s == "unknown") return ConsentDialogState::Unknown;
    LogError("service configuration: ads/consentDialogState must be applies, not-applies or unknown; "
             "using unknown");
    return ConsentDialogState::Unknown;
}

// Starts a load of a full-screen or banner unit, deciding its answer from the script.
void StartLoad(Unit& u) {
    // Only idle and failed units get past this point. An ignored request neither moves the pending
    // answer time nor uses up a script entry.
    if (u.state == AdUnitState::Loading || u.state == AdUnitState::Ready || u.state == AdUnitState::Showing) {
        Log(std::string("ads: ") + AdMediation::Name(u.format) + " " + u.id + " is already " +
            AdMediation::Name(u.state) + "; load ignored");
        return;
    }
    EnsureClock();
    ++u.loads;
    u.state = AdUnitState::Loading;
    // Clears the fate of the unit's previous ad, which would otherwise carry over once the
    // scripted list is used up.
    u.outcome = RewardedOutcome::RewardClose;
    switch (g.script.mode) {
    case AdNetworkMode::Fill:
    case AdNetworkMode::Fail:
        // Fail mode fills here as well; its failure comes later, when the ad is shown.
        u.willFill = true;
        break;
    case AdNetworkMode::NoFill:
        u.willFill = false;
        u.failCode = AdMediation::kErrorNoFill;
        break;
    case AdNetworkMode::Offline:
        u.willFill = false;
        u.failCode = AdMediation::kErrorNoNetwork;
        break;
    }
    // The list is touched only when the mode lets the load fill, so NoFill and Offline leave its
    // entries for later.
    if (u.format == AdFormat::Rewarded && u.willFill) {
        if (g.script.mode == AdNetworkMode::Fail) u.outcome = RewardedOutcome::DisplayFail;
        // A listed outcome replaces the mode's own. With the list close, nofill in Fill mode, the
        // first rewarded load gets Close, the second fails with 204, and the third finds the list
        // used up and keeps RewardClose.
        if (g.scriptNext < g.script.rewarded.size()) u.outcome = g.script.rewarded[g.scriptNext++];
        if (u.outcome == RewardedOutcome::NoFill) {
            u.willFill = false;
            u.failCode = AdMediation::kErrorNoFill;
        }
    }
    // The hook is asked after the script entry has been taken, so the script position advances the
    // same way whether or not the hook changes the answer. Only fill, errorCode and outcome are
    // read back.
    if (DecisionHook()) {
        AdDecision d;
        d.kind = AdDecision::Kind::Load;
        d.adUnitId = u.id;
        d.fill = u.willFill;
        // A filling load reports 0 because failCode may still hold the code of an earlier failure.
        d.errorCode = u.willFill ? 0 : u.failCode;
        d.outcome = u.outcome;
        d = Decide(d);
        u.willFill = d.fill;
        u.failCode = d.errorCode;
        u.outcome = d.outcome;
    }
    // Computed after the hook so that the delay fits the final answer. A load at 10.0 is answered
    // at 11.0 when it fills and at 10.5 when it fails.
    u.answerAt = Now() + (u.willFill ? AdMediation::kLoadSeconds : AdMediation::kFailSeconds);
}

// Ready to show: loaded, or made ready by a test hook.
bool IsReady(const Unit& u) {
    // A really loaded ad needs no flag. The forced flags below make a unit ready in any other
    // state except Showing, even one that never loaded; a banner has no such flag.
    if (u.state == AdUnitState::Ready) return true;
    if (u.state == AdUnitState::Showing) return false;
    return u.format == AdFormat::Interstitial ? g.interstitialForced
                                              : u.format == AdFormat::Rewarded && g.rewardedForced;
}

void Show(const std::string& id, AdFormat format) {
    Unit& u = UnitFor(id, format);
    // Counted before the readiness check, so refused shows are included here and in the totals
    // below.
    ++u.shows;
    if (format == AdFormat::Interstitial)
        ++g.interstitialShows;
    else
        ++g.rewardedShows;
    EnsureClock();
    // An ad already on screen takes precedence over readiness in choosing the code: -23 when the
    // screen is taken, otherwise -4205.
    if (g.screen.active || !IsReady(u)) {
        const int code = g.screen.active ? AdMediation::kErrorFullscreenAdAlreadyShowing
                                         : AdMediation::kErrorDisplayFailed;
        LogWarning(std::string("ads: ") + AdMediation::Name(format) + " " + id +
                   (g.screen.active ? " cannot show over the ad on screen" : " is not ready"));
        // The unit shows the error at once, while the event waits for Tick.
        u.lastError = code;
        // Answered at the next tick, like every show.
        g.failedShows.push_back({id, format, code});
        return;
    }
    if (u.state != AdUnitState::Ready) {
        // A test hook's ready ad.
        (format == AdFormat::Interstitial ? g.interstitialForced : g.rewardedForced) = false;
        // A forced ad has no load to decide its fate, so the fate is set here and takes the next
        // scripted entry, as a load would.
        u.outcome = RewardedOutcome::RewardClose;
        if (format == AdFormat::Rewarded && g.scriptNext < g.script.rewarded.size())
            u.outcome = g.script.rewarded[g.scriptNext++];
    }
    u.state = AdUnitState::Showing;
    // Clears what the last ad left behind. A leftover answered flag would make TickScreen skip the
    // displayed event and go straight to the countdown.
    g.screen = OnScreen{};
    g.screen.active = true;
    g.screen.id = id;
    g.screen.format = format;
    g.screen.outcome = format == AdFormat::Rewarded ? u.outcome : RewardedOutcome::RewardClose;
    // The mode is read again at show time, so an ad loaded under Fill fails to display if the
    // script has changed to Fail since.
    g.screen.failDisplay = g.script.mode == AdNetworkMode::Fail ||
                           (format == AdFormat::Rewarded && u.outcome == RewardedOutcome::DisplayFail);
    // A second question to the hook, separate from the one at load. It may change the outcome of a
    // rewarded ad and whether the display fails.
    if (DecisionHook()) {
        AdDecision d;
        d.kind = AdDecision::Kind::Show;
        d.adUnitId = id;
        d.outcome = g.screen.outcome;
        d.failDisplay = g.screen.failDisplay;
        d = Decide(d);
        g.screen.outcome = format == AdFormat::Rewarded ? d.outcome : RewardedOutcome::RewardClose;
        g.screen.failDisplay = d.failDisplay;
    }
    g.screen.failCode = AdMediation::kErrorDisplayFailed;
    g.screen.seconds =
        format == AdFormat::Rewarded ? AdMediation::kRewardedSeconds : AdMediation::kInterstitialSeconds;
    // Input is held from the show itself, before the display is answered. EndScreen releases it,
    // so every way of ending the ad has to go through there.
    PointerDispatcher::SetBlocked(true);
}

// Ends the ad on screen: its unit goes back to idle (a reload is the manager's call).
void EndScreen() {
    // The unit returns to Idle before Hide or FailScreen raises its event, so a handler can load
    // the same unit straight away.
    if (Unit* u = FindUnit(g.screen.id)) u->state = AdUnitState::Idle;
    g.screen.active = false;
    PointerDispatcher::SetBlocked(false);
}

void GrantReward(const std::string& id) {
    // Set before the event, so a handler that reads FullscreenAd already sees the reward as
    // granted.
    g.screen.rewardGranted = true;
    AdMediation::RewardedEvents().receivedReward.Raise(id, kReward);
}

// Copies the ad, ends it, then raises hidden. A handler may therefore show another ad at once,
// which overwrites g.screen while the copy still describes the old one.
void Hide() {
    const OnScreen s = g.screen;
    EndScreen();
    EventsOf(s.format).hidden.Raise(s.id);
    // The reward follows hidden for this outcome. It is raised directly rather than through
    // GrantReward, which would mark g.screen, by now possibly a different ad.
    if (s.format == AdFormat::Rewarded && s.outcome == RewardedOutcome::CloseReward && !s.rewardGranted)
        AdMediation::RewardedEvents().receivedReward.Raise(s.id, kReward);
}

// Ends the ad with an error and no hidden event or reward. The unit becomes Idle rather than
// Failed; only lastError records what happened.
void FailScreen(int code) {
    const OnScreen s = g.screen;
    if (Unit* u = FindUnit(s.id)) u->lastError = code;
    EndScreen();
    EventsOf(s.format).displayFailed.Raise(s.id, code);
}

// The first call after a show answers it with displayed or display failed. Later calls run the
// countdown and offer the close button at its end.
void TickScreen() {
    if (!g.screen.active) return;
    // This is the live screen and not a copy, so its contents can change whenever a handler closes
    // or shows an ad.
    OnScreen& s = g.screen;
    if (!s.answered) {
        // Marked before any event is raised, so the show is answered only once.
        s.answered = true;
        if (s.failDisplay) {
            FailScreen(s.failCode);
            return;
        }
        s.displayedAt = Now();
        EventsOf(s.format).displayed.Raise(s.id);
        EventsOf(s.format).revenuePaid.Raise(s.id);
        const bool rewarded = s.format == AdFormat::Rewarded;
        AdMediation::OnAdRevenuePaid().Raise(AdImpression{s.id, rewarded ? "REWARDED" : "INTER", "Local",
                                                          rewarded ? "rewarded_video" : "interstitial", 0.0});
        return;
    }
    const double shown = Now() - s.displayedAt;
    // Such an ad ends halfway, at 4 of its 8 seconds, whether auto close is on or off.
    if (s.format == AdFormat::Rewarded && s.outcome == RewardedOutcome::Close && shown >= s.seconds / 2) {
        Hide(); // closed before the end: no reward
        return;
    }
    // The small margin lets a countdown that misses its end only by rounding count as finished.
    // The closeOffered test makes the steps below run once; with auto close off the ad stays up,
    // and each further tick would grant the reward again.
    if (shown + 1e-9 < s.seconds || s.closeOffered) return;
    s.closeOffered = true;
    if (s.format == AdFormat::Rewarded) {
        // Copied because a reward handler may close this ad and show another, which changes the id
        // in g.screen.
        const std::string id = s.id;
        // CloseReward matches neither test here; Hide delivers its reward.
        if (s.outcome == RewardedOutcome::RewardClose) GrantReward(id);
        if (s.outcome == RewardedOutcome::RewardRewardClose) {
            GrantReward(id);
            AdMediation::RewardedEvents().receivedReward.Raise(id, kReward);
        }
        // CloseAd already works inside a reward handler because closeOffered is set. Going on
        // would hide the ad a second time.
        if (!g.screen.active) return; // a handler closed it
    }
    if (g.autoClose) Hide();
}

void TickLoads() {
    // Read once, so all units are judged against the same moment. A load started by a handler
    // during this pass is due at least half a second later and waits for a later tick.
    const double now = Now();
    // A handler may start another load (which appends no unit) or add a unit: index, not iterator.
    for (std::size_t i = 0; i < g.units.size(); ++i) {
        if (g.units[i].state != AdUnitState::Loading || now + 1e-9 < g.units[i].answerAt) continue;
        Unit& u = g.units[i];
        // Id and format are copied because a handler may add a unit, which can move the vector and
        // leave u dangling. Nothing reads u after the event.
        const std::string id = u.id;
        const AdFormat format = u.format;
        if (u.willFill) {
            // Set before the event, so a loaded handler can show the ad immediately.
            u.state = AdUnitState::Ready;
            u.retryCount = 0;
            EventsOf(format).loaded.Raise(id);
        } else {
            // Failed is a state StartLoad accepts, so a handler can retry from within the event.
            // The retry count grows with each failure and returns to zero at the next fill.
            u.state = AdUnitState::Failed;
            u.lastError = u.failCode;
            ++u.retryCount;
            EventsOf(format).loadFailed.Raise(id, u.failCode);
        }
    }
}

} // namespace

// ---- script parsing and names ----

std::optional<AdNetworkScript> AdMediation::ParseScript(const std::string& text, std::string& error) {
    AdNetworkScript s;
    if (text == "fill") return s;
    if (text == "nofill")
        s.mode = AdNetworkMode::NoFill;
    else if (text == "fail")
        s.mode = AdNetworkMode::Fail;
    else if (text == "offline")
        s.mode = AdNetworkMode::Offline;
    // The word fill has already returned, so a mode still at Fill means that no mode word matched
    // and the text is read as a list. On its own nofill is the mode; in close,nofill it is the
    // outcome of the second ad.
    if (s.mode != AdNetworkMode::Fill) return s;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');) {
        static const std::pair<const char*, RewardedOutcome> kNames[] = {
            {"reward-close", RewardedOutcome::RewardClose},
            {"close-reward", RewardedOutcome::CloseReward},
            {"close", RewardedOutcome::Close},
            {"reward-reward-close", RewardedOutcome::RewardRewardClose},
            {"display-fail", RewardedOutcome::DisplayFail},
            {"nofill", RewardedOutcome::NoFill}};
        // Names must match exactly and spaces are not trimmed. An empty item, as in close,,close,
        // matches nothing and is refused.
        const auto it = std::find_if(std::begin(kNames), std::end(kNames),
                                     [&](const auto& n) { return item == n.first; });
        if (it == std::end(kNames)) {
            error = "--ads: '" + item + "' is not an ad mode or a rewarded outcome";
            return std::nullopt;
        }
        s.rewarded.push_back(it->second);
    }
    // getline yields no item after a final comma, so close, would pass as close without this
    // check. Testing for an empty list first also keeps back() from being called on empty text.
    if (s.rewarded.empty() || text.back() == ',') {
        error = "--ads: '" + text + "' is not an ad mode or a list of rewarded outcomes";
        return std::nullopt;
    }
    return s;
}

// Affects loads and shows from now on; a load already under way keeps the answer it was given.
void AdMediation::SetScript(const AdNetworkScript& script) {
    g.script = script;
    // The index belongs to the old list and would skip entries of the new one.
    g.scriptNext = 0;
    Application::SetInternetReachability(script.mode == AdNetworkMode::Offline
                                             ? NetworkReachability::NotReachable
                                             : NetworkReachability::ViaLocalArea);
}

const AdNetworkScript& AdMediation::Script() {
    return g.script;
}

// Mode names are spelt as ParseScript accepts them, so a logged mode can be given back as a
// script.
const char* AdMediation::Name(AdNetworkMode m) {
    switch (m) {
    case AdNetworkMode::Fill:
        return "fill";
    case AdNetworkMode::NoFill:
        return "nofill";
    case AdNetworkMode::Fail:
        return "fail";
    case AdNetworkMode::Offline:
        return "offline";
    }
    return "?";
}
const char* AdMediation::Name(AdFormat f) {
    switch (f) {
    case AdFormat::Banner:
        return "banner";
    case AdFormat::Interstitial:
        return "interstitial";
    case AdFormat::Rewarded:
        return "rewarded";
    }
    return "?";
}
const char* AdMediation::Name(AdUnitState s) {
    switch (s) {
    case AdUnitState::Idle:
        return "idle";
    case AdUnitState::Loading:
        return "loading";
    case AdUnitState::Ready:
        return "ready";
    case AdUnitState::Showing:
        return "showing";
    case AdUnitState::Failed:
        return "failed";
    }
    return "?";
}
// The same spellings as the table in ParseScript; the two have to be changed together.
const char* AdMediation::Name(RewardedOutcome o) {
    switch (o) {
    case RewardedOutcome::RewardClose:
        return "reward-close";
    case RewardedOutcome::CloseReward:
        return "close-reward";
    case RewardedOutcome::Close:
        return "close";
    case RewardedOutcome::RewardRewardClose:
        return "reward-reward-close";
    case RewardedOutcome::DisplayFail:
        return "display-fail";
    case RewardedOutcome::NoFill:
        return "nofill";
    }
    return "?";
}

// ---- initialisation and consent ----

void AdMediation::SetSdkKey(const std::string& key) {
    // Only whether a key was given is kept, not the key itself. Initialize uses it to decide on a
    // warning and goes ahead either way.
    g.keySet = !key.empty();
    if (!g.keySet) LogError("ads: empty SDK key");
}

void AdMediation::Initialize() {
    if (g.initRequested) return;
    if (!g.keySet) LogWarning("ads: initialising without an SDK key");
    // Stays set after initialisation finishes, which is what makes later calls do nothing.
    g.initRequested = true;
    g.initAt = Now() + kInitSeconds;
    // The clock must exist by now, since initialisation completes in Tick.
    EnsureClock();
}

bool AdMediation::IsInitialized() {
    return g.initialized;
}

Event<const SdkConfiguration&>& AdMediation::OnSdkInitialized() {
    static Event<const SdkConfiguration&> e;
    return e;
}

void AdMediation::SetConsentDialogState(ConsentDialogState state) {
    // Outlasts an engine restart but not Reset. It counts for the initialised event if set at any
    // time before that event is raised.
    g.dialogOverride = state;
}

ConsentDialogState AdMediation::GetConsentDialogState() {
    return g.dialogOverride ? *g.dialogOverride : ConfiguredDialogState();
}

void AdMediation::SetHasUserConsent(bool consent) {
    g.hasUserConsent = consent;
}
bool AdMediation::HasUserConsent() {
    return g.hasUserConsent;
}

// ---- banner ----

void AdMediation::CreateBanner(const std::string& adUnitId, BannerPosition position) {
    // Settings made earlier for this id, such as colour or visibility, are kept. Calling again for
    // a loading or ready banner moves it but starts no new load; after a failure it loads again.
    Unit& u = UnitFor(adUnitId, AdFormat::Banner);
    u.created = true;
    u.position = position;
    StartLoad(u);
}

void AdMediation::SetBannerExtraParameter(const std::string& adUnitId, const std::string& name,
                                          const std::string& value) {
    UnitFor(adUnitId, AdFormat::Banner).extras[name] = value;
}

// An unknown unit and an unset parameter both give an empty string.
std::string AdMediation::BannerExtraParameter(const std::string& adUnitId, const std::string& name) {
    const Unit* u = FindUnit(adUnitId);
    if (!u) return {};
    auto it = u->extras.find(name);
    return it == u->extras.end() ? std::string() : it->second;
}

void AdMediation::SetBannerBackgroundColor(const std::string& adUnitId, Color color) {
    UnitFor(adUnitId, AdFormat::Banner).background = color;
}

void AdMediation::ShowBanner(const std::string& adUnitId) {
    // Records the wish only; VisibleBanner combines it with creation and load state.
    UnitFor(adUnitId, AdFormat::Banner).visible = true;
}

void AdMediation::HideBanner(const std::string& adUnitId) {
    UnitFor(adUnitId, AdFormat::Banner).visible = false;
}

// ---- interstitial and rewarded ----

void AdMediation::LoadInterstitial(const std::string& adUnitId) {
    // Counts every request, including those StartLoad ignores, whereas the unit's own loads field
    // counts only those taken on.
    ++g.interstitialLoads;
    StartLoad(UnitFor(adUnitId, AdFormat::Interstitial));
}

bool AdMediation::IsInterstitialReady(const std::string& adUnitId) {
    const Unit* u = FindUnit(adUnitId);
    // An id not used before is ready if the test hook says so. An id first used for another format
    // is not ready here.
    return u ? u->format == AdFormat::Interstitial && IsReady(*u) : g.interstitialForced;
}

void AdMediation::ShowInterstitial(const std::string& adUnitId) {
    Show(adUnitId, AdFormat::Interstitial);
}

void AdMediation::LoadRewardedAd(const std::string& adUnitId) {
    ++g.rewardedLoads;
    StartLoad(UnitFor(adUnitId, AdFormat::Rewarded));
}

bool AdMediation::IsRewardedAdReady(const std::string& adUnitId) {
    const Unit* u = FindUnit(adUnitId);
    return u ? u->format == AdFormat::Rewarded && IsReady(*u) : g.rewardedForced;
}

void AdMediation::ShowRewardedAd(const std::string& adUnitId) {
    Show(adUnitId, AdFormat::Rewarded);
}

// ---- events ----

std::size_t AdMediation::FormatEvents::Count() const {
    // Sums all ten events of the struct; an event added there has to be added here too.
    return loaded.Count() + loadFailed.Count() + displayed.Count() + displayFailed.Count() + clicked.Count() +
           revenuePaid.Count() + hidden.Count() + expanded.Count() + collapsed.Count() +
           receivedReward.Count();
}

// Like the other event accessors this returns a function-local static, so subscriptions are
// untouched when the session state is replaced.
AdMediation::FormatEvents& AdMediation::BannerEvents() {
    static FormatEvents e;
    return e;
}
AdMediation::FormatEvents& AdMediation::InterstitialEvents() {
    static FormatEvents e;
    return e;
}
AdMediation::FormatEvents& AdMediation::RewardedEvents() {
    static FormatEvents e;
    return e;
}
Event<const AdImpression&>& AdMediation::OnAdRevenuePaid() {
    static Event<const AdImpression&> e;
    return e;
}

// ---- the tick ----

void AdMediation::Tick() {
    if (g.initRequested && !g.initialized && Now() + 1e-9 >= g.initAt) {
        // Set before the event, so it is raised once and handlers already see IsInitialized as
        // true.
        g.initialized = true;
        SdkConfiguration config;
        config.consentDialogState = GetConsentDialogState();
        const auto& doc = ServiceConfig::Document();
        // The country code stays empty when the section or key is missing or the value is not a
        // string.
        if (auto ads = doc.find("ads"); ads != doc.end() && ads->is_object())
            if (auto c = ads->find("countryCode"); c != ads->end() && c->is_string())
                config.countryCode = c->get<std::string>();
        Log("ads: initialised (network mode " + std::string(Name(g.script.mode)) + ")");
        OnSdkInitialized().Raise(config);
    }
    // The list is emptied before the first event. A handler that shows again and is refused adds
    // to a fresh list for the next tick, not to the one being walked.
    for (const auto& f : std::exchange(g.failedShows, {}))
        EventsOf(f.format).displayFailed.Raise(f.id, f.code);
    // Loads come before the screen, so an ad shown from a loaded handler has its display answered
    // in this same tick.
    TickLoads();
    TickScreen();
}

// ---- the overlay's controls ----

std::optional<FullscreenAdView> AdMediation::FullscreenAd() {
    if (!g.screen.active) return std::nullopt;
    FullscreenAdView v;
    v.adUnitId = g.screen.id;
    v.format = g.screen.format;
    v.displayed = g.screen.answered;
    v.seconds = g.screen.seconds;
    // Until the show is answered displayedAt is not set, so the whole countdown is reported. After
    // that, 3 seconds into a rewarded ad leaves 5, and an ad left open past its end stays at 0.
    v.secondsLeft =
        v.displayed ? std::max(0.0, g.screen.seconds - (Now() - g.screen.displayedAt)) : v.seconds;
    v.closeOffered = g.screen.closeOffered;
    v.rewardGranted = g.screen.rewardGranted;
    v.reward = kReward;
    return v;
}

bool AdMediation::IsFullscreenAdOnScreen() {
    return g.screen.active;
}

std::optional<BannerView> AdMediation::VisibleBanner() {
    // At most one banner is drawn: the first, in order of first use, that is created, shown and
    // loaded.
    for (const Unit& u : g.units)
        if (u.format == AdFormat::Banner && u.created && u.visible && u.state == AdUnitState::Ready)
            return BannerView{u.id, u.position, u.background};
    return std::nullopt;
}

void AdMediation::CloseAd() {
    // Ignored until the countdown has ended, so this cannot cut an ad short.
    if (!g.screen.active || !g.screen.closeOffered) return;
    Hide();
}

void AdMediation::ClickAd() {
    if (g.screen.active && g.screen.answered) EventsOf(g.screen.format).clicked.Raise(g.screen.id);
}

void AdMediation::ClickBanner() {
    if (auto b = VisibleBanner()) BannerEvents().clicked.Raise(b->adUnitId);
}

void AdMediation::SetDecisionHook(std::function<AdDecision(const AdDecision& scripted)> hook) {
    DecisionHook() = std::move(hook);
}

void AdMediation::SetAutoClose(bool autoClose) {
    g.autoClose = autoClose;
}
bool AdMediation::AutoClose() {
    return g.autoClose;
}

// ---- debugger ----

void AdMediation::ShowMediationDebugger() {
    g.debuggerShown = true;
    // One of the windows Esc closes, on top of those open before it.
    if (!g.debuggerWindow)
        g.debuggerWindow = ClosableWindows::Opened("MediationDebugger", [] { HideMediationDebugger(); });
    std::string lines = "ads: mediation debugger (network mode " + std::string(Name(g.script.mode)) + ")";
    // The list is logged on each call, even when the debugger is already open.
    for (const AdUnitInfo& u : Units())
        lines += "\n  " + std::string(Name(u.format)) + " " + u.adUnitId + ": " + Name(u.state) +
                 ", last error " + std::to_string(u.lastErrorCode) + ", retries " +
                 std::to_string(u.retryCount);
    Log(lines);
}

void AdMediation::HideMediationDebugger() {
    g.debuggerShown = false;
    // Zeroing the token lets the next ShowMediationDebugger register a new window; with an old
    // token left in place it would skip that step.
    ClosableWindows::Closed(std::exchange(g.debuggerWindow, 0));
}
bool AdMediation::IsMediationDebuggerShown() {
    return g.debuggerShown;
}

// Returns copies, which stay valid but do not follow later changes.
std::vector<AdUnitInfo> AdMediation::Units() {
    std::vector<AdUnitInfo> out;
    for (const Unit& u : g.units) {
        AdUnitInfo i;
        i.adUnitId = u.id;
        i.format = u.format;
        i.state = u.state;
        i.lastErrorCode = u.lastError;
        i.retryCount = u.retryCount;
        i.loads = u.loads;
        i.shows = u.shows;
        i.bannerVisible = u.visible;
        out.push_back(i);
    }
    return out;
}

// ---- test hooks ----

void AdMediation::SetInterstitialReady(bool ready) {
    // Turning it on changes no unit's state; IsReady consults the flag. Turning it off also sends
    // loaded units back to Idle, but a load still under way goes on and can make its unit ready
    // again.
    g.interstitialForced = ready;
    if (!ready)
        for (Unit& u : g.units)
            if (u.format == AdFormat::Interstitial && u.state == AdUnitState::Ready)
                u.state = AdUnitState::Idle;
}

void AdMediation::SetRewardedReady(bool ready) {
    // Works as SetInterstitialReady does, for rewarded units.
    g.rewardedForced = ready;
    if (!ready)
        for (Unit& u : g.units)
            if (u.format == AdFormat::Rewarded && u.state == AdUnitState::Ready) u.state = AdUnitState::Idle;
}

bool AdMediation::IsInterstitialOnScreen() {
    return g.screen.active && g.screen.format == AdFormat::Interstitial;
}

void AdMediation::CloseInterstitial() {
    // Calls Hide directly, so it does not wait for the close button as CloseAd does.
    if (IsInterstitialOnScreen()) Hide();
}

void AdMediation::FailInterstitialDisplay(int errorCode) {
    // Works even after the ad was displayed, in which case display failed takes the place of
    // hidden.
    if (IsInterstitialOnScreen()) FailScreen(errorCode);
}

int AdMediation::interstitialShowCount() {
    return g.interstitialShows;
}
int AdMediation::interstitialLoadCount() {
    return g.interstitialLoads;
}
int AdMediation::rewardedShowCount() {
    return g.rewardedShows;
}
int AdMediation::rewardedLoadCount() {
    return g.rewardedLoads;
}

void AdMediation::Reset() {
    // The input block and the debugger's window are released first, because both depend on values
    // the assignment below erases.
    if (g.screen.active) PointerDispatcher::SetBlocked(false);
    ClosableWindows::Closed(g.debuggerWindow);
    g = State{};
    // The assignment already restores the default script, but the reachability set by an Offline
    // script lies outside g and is only put back by SetScript.
    SetScript(AdNetworkScript{});
}

} // namespace engine
