/*
 * Carries a session's options to and from a replay's JSON, picks the folder a replay plays into,
 * and keeps the last level's replay on disk. SessionOf and ApplySession are two halves of one
 * format: they must agree on keys and on the words in the two tables. LastLevelReplay only notes
 * events as they happen; the file is written from BeforeFrame, between frames, or from Quit. All
 * writes end in one function, which gives up for good once the recording is too long or the file
 * fails.
 */
#include "app/ReplaySession.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/services/DebugPanel.h"
#include "platform/storage/Settings.h"

namespace app {
namespace {
// Register and Unregister must be given the same name.
constexpr const char* kPanelName = "Replay";

// The options as a recording spells them: the command line's own words.
constexpr std::pair<engine::ConsentDialogState, const char*> kRegionWords[] = {
    {engine::ConsentDialogState::Applies, "applies"},
    {engine::ConsentDialogState::DoesNotApply, "not-applies"},
    {engine::ConsentDialogState::Unknown, "unknown"}};
constexpr std::pair<AutoPlayer::ConsentAnswer, const char*> kAnswerWords[] = {
    {AutoPlayer::ConsentAnswer::Both, "both"},
    {AutoPlayer::ConsentAnswer::AnalyticsOnly, "analytics-only"},
    {AutoPlayer::ConsentAnswer::None, "none"}};

// No region becomes the empty word, which ApplySession turns back into nullopt.
std::string RegionWord(const std::optional<engine::ConsentDialogState>& region) {
    if (!region) return "";
    for (const auto& [state, word] : kRegionWords)
        if (state == *region) return word;
    return "";
}

const char* AnswerWord(AutoPlayer::ConsentAnswer answer) {
    for (const auto& [a, word] : kAnswerWords)
        if (a == answer) return word;
    return "both";
}
} // namespace

nlohmann::json SessionOf(const Options& o) {
    return {{"headless", o.headless},
            {"autoplay", o.autoplay},
            {"levels", o.levels},
            {"autoplayUpgrades", o.autoplayUpgrades},
            {"ads", o.adsText},
            {"levelSource", o.generatedLevels ? "generated" : "rounds"},
            {"consentRegion", RegionWord(o.consentRegion)},
            {"autoplayConsent", AnswerWord(o.autoplayConsent)},
            {"debug", o.debug}};
}

// Works on a copy and assigns it to the caller's options only at the end, so a refused session
// leaves them as they were.
bool ApplySession(const nlohmann::json& s, Options& o, std::string& error) {
    // The contains test must come first: operator[] on a const JSON object requires the key to
    // exist.
    auto flag = [&](const char* key, bool& out) {
        if (!s.contains(key) || !s[key].is_boolean()) return false;
        out = s[key].get<bool>();
        return true;
    };
    // An empty allowed list accepts every string; ads uses that, since ParseScript judges its text
    // later.
    auto text = [&](const char* key, std::string& out, std::initializer_list<const char*> allowed) {
        if (!s.contains(key) || !s[key].is_string()) return false;
        const std::string v = s[key].get<std::string>();
        if (allowed.size() > 0 &&
            std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return v == a; }))
            return false;
        out = v;
        return true;
    };
    Options r = o;
    // Checked for presence and type but not copied into the options: the replaying run keeps its
    // own headless choice.
    bool headless = false;
    std::string levelSource, ads, region, answer;
    if (!flag("headless", headless) || !flag("autoplay", r.autoplay) ||
        !flag("autoplayUpgrades", r.autoplayUpgrades) || !flag("debug", r.debug) ||
        !text("levelSource", levelSource, {"rounds", "generated"}) ||
        !text("consentRegion", region, {"", "applies", "not-applies", "unknown"}) ||
        !text("autoplayConsent", answer, {"both", "analytics-only", "none"}) || !text("ads", ads, {})) {
        error = "the session's options are not those of a game";
        return false;
    }
    // The upper bound also keeps the value within int for the cast below.
    if (!s.contains("levels") || !s["levels"].is_number_integer() || s["levels"].get<long long>() < 1 ||
        s["levels"].get<long long>() > 1000000) {
        error = "the session's level count is not a number from 1";
        return false;
    }
    r.levels = static_cast<int>(s["levels"].get<long long>());
    std::string adsError;
    const auto script = engine::AdMediation::ParseScript(ads, adsError);
    if (!script) {
        error = "the session's ads: " + adsError;
        return false;
    }
    r.ads = *script;
    r.adsText = ads;
    // Cleared first because the empty word matches no table entry; otherwise a region from the
    // command line would survive.
    r.consentRegion.reset();
    for (const auto& [state, word] : kRegionWords)
        if (region == word) r.consentRegion = state;
    // The dereference relies on ConsentAnswerFor knowing each of the three words let through
    // above; a new word must be added in both places.
    r.autoplayConsent = *AutoPlayer::ConsentAnswerFor(answer);
    r.generatedLevels = levelSource == "generated";
    o = r;
    return true;
}

// A given folder is only checked here, not created; the temporary one exists on return.
std::optional<std::filesystem::path> ReplayDataDir(const std::string& given, std::string& error) {
    std::error_code ec;
    if (!given.empty()) {
        if (std::filesystem::exists(std::filesystem::path(given) / "settings.db", ec)) {
            error = "the data folder " + given +
                    " already holds a game (settings.db); a replay plays into a data folder of its own";
            return std::nullopt;
        }
        return std::filesystem::path(given);
    }
    // An empty TMPDIR counts as unset.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/peoplewheel-replay-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer; the final
    // name is read back from it.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        error = "cannot make a data folder for the replay in " + std::string(tmp && *tmp ? tmp : "/tmp");
        return std::nullopt;
    }
    return std::filesystem::path(buffer.data());
}

// Starting from the recorder's current pause count keeps earlier pauses from triggering a write.
LastLevelReplay::LastLevelReplay(engine::Recorder& recorder, const std::filesystem::path& dataDir)
    : recorder_(recorder), pauses_(recorder.pauseCount()) {
    std::error_code ec;
    path_ = std::filesystem::absolute(dataDir / kFileName, ec);
    if (ec) path_ = dataDir / kFileName;
    sceneToken_ = engine::SceneManager::ActiveSceneChanged().Subscribe(
        [this](const std::string&, const std::string& next) {
            if (next == "Main") {
                // The level is taken to begin with the next frame: a change to Main at frame 120
                // gives 121. The stored level counts from 0, so 0 is named level 1.
                levelStart_ = engine::Time::frame() + 1;
                levelNumber_ = engine::Settings::GetInt(keys::kLevel, 0) + 1;
            } else if (next == "Win" || next == "Lose") {
                // Only marks the write as due; BeforeFrame does it once the frame is over.
                due_ = true;
            }
        });
    engine::DebugOption note;
    note.category = "Replay";
    note.name = "LastLevelReplay";
    note.kind = engine::DebugOption::Kind::Note;
    note.text = [this] {
        return path_.string() + (written_.empty() ? " (none yet)" : " (" + written_ + ")");
    };
    engine::DebugPanel::Register(kPanelName, {note});
}

// The subscription and the panel note both capture this, so both must go before the object does.
LastLevelReplay::~LastLevelReplay() {
    engine::SceneManager::ActiveSceneChanged().Unsubscribe(sceneToken_);
    engine::DebugPanel::Unregister(kPanelName);
}

void LastLevelReplay::BeforeFrame() {
    // Compares for any difference, so two pauses within one frame, say 2 to 4, still lead to one
    // write.
    if (recorder_.pauseCount() != pauses_) {
        pauses_ = recorder_.pauseCount();
        due_ = true;
    }
    if (!due_) return;
    due_ = false;
    Write(engine::Time::frame(), false);
}

// Writes whether or not anything is due, so the file also covers the frames since the last level
// end or pause.
void LastLevelReplay::Quit(long long frames) {
    Write(frames, true);
}

void LastLevelReplay::Write(long long frames, bool quit) {
    if (tooLong_ || unwritable_) return;
    // Once past the limit, the file from the last successful write is left in place.
    if (recorder_.overflowed() || recorder_.size() > kMaxBytes) {
        tooLong_ = true;
        // The shift turns bytes into MiB: 8388608 >> 20 is 8.
        engine::LogWarning("replay: this session is too long to keep its last level's replay (over " +
                           std::to_string(kMaxBytes >> 20) + " MiB); " + path_.string() +
                           (written_.empty() ? " is not written" : " keeps " + written_));
        return;
    }
    std::string error;
    if (!recorder_.Write(path_, levelStart_, frames, quit, error)) {
        // A data folder that cannot be written is said once (the store says so too); it is not tried again.
        engine::LogError("replay: " + error + "; the last level's replay is not kept");
        unwritable_ = true;
        return;
    }
    // Updated only after a successful write, so the panel and the warning above describe what is
    // really in the file.
    written_ = "level " + std::to_string(levelNumber_) + ", frames " + std::to_string(levelStart_) + " to " +
               std::to_string(frames);
}

} // namespace app
