/*
 * Turns the command line into an Options value or an error text, and finds and prepares the data
 * folder. ParseOptions walks the arguments once, fetching values through a small lambda and
 * checking numbers with the strict parsers above it. Rules about combinations of options wait
 * until the walk is over, so the order in which options are given does not matter to them.
 */
#include "app/Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/render/gl/Renderer.h"
#include "platform/services/AdMediation.h"

namespace app {
namespace {

// Compares with ASCII digits directly, so neither the locale nor a negative char affects the
// answer.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the run of digits at `i`.
size_t Digits(const std::string& s, size_t i) {
    // Returns 0 when i is already at the end, which lets callers pass the position after a sign,
    // dot or exponent letter unchecked.
    size_t n = 0;
    while (i + n < s.size() && IsDigit(s[i + n]))
        ++n;
    return n;
}

bool ParseInt(const std::string& s, long long lo, long long hi, long long& out) {
    return ParseDecimal(s, lo, hi, out);
}

} // namespace

// The whole string must be an optional minus and digits. strtoll alone would also take leading
// spaces, a plus sign and trailing text: "12x" has two digits in three characters and is refused
// here. On failure out is left unchanged.
bool ParseDecimal(const std::string& s, long long lo, long long hi, long long& out) {
    const size_t sign = !s.empty() && s[0] == '-' ? 1 : 0;
    if (Digits(s, sign) == 0 || sign + Digits(s, sign) != s.size()) return false;
    // strtoll sets errno on overflow but does not clear it on success. The test matters when hi is
    // the largest long long, as for --seed: a longer number is clamped to exactly that value and
    // would pass the range check.
    errno = 0;
    const long long v = std::strtoll(s.c_str(), nullptr, 10);
    if (errno || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Walks the text by hand before strtof sees it, because strtof also accepts "inf", "nan",
// hexadecimal and leading spaces. ".5", "5." and "-1e-3" pass; on failure out is left unchanged.
bool ParseDecimalFloat(const std::string& s, float& out) {
    size_t i = !s.empty() && s[0] == '-' ? 1 : 0;
    const size_t whole = Digits(s, i);
    i += whole;
    size_t fraction = 0;
    // The comma keeps both steps under the if. For "0.25", i moves from 1 past the dot to 2, two
    // digits are counted, and i ends at 4, the length of the text.
    if (i < s.size() && s[i] == '.') fraction = Digits(s, ++i), i += fraction;
    // Refuses a lone "-" or ".", where there is no digit on either side of the dot.
    if (whole + fraction == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        const size_t exponent = Digits(s, i);
        if (exponent == 0) return false;
        i += exponent;
    }
    if (i != s.size()) return false;
    const float v = std::strtof(s.c_str(), nullptr);
    // A well-formed number too large for a float, such as "1e50", comes back from strtof as
    // infinity.
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

const char* Usage() {
    return "usage: peoplewheel [--headless] [--data-dir DIR] [--seed N] [--autoplay] [--levels N]\n"
           "                   [--script FILE] [--screenshot FILE --frames N] [--frames N]\n"
           "                   [--ads MODE] [--consent-region applies|not-applies|unknown]\n"
           "                   [--autoplay-consent analytics-only|none] [--debug] [--stats] [--window WxH]\n"
           "                   [--level-source rounds|generated] [--autoplay-upgrades on|off]\n"
           "                   [--autoplay-profile perfect|human] [--render-scale S]\n"
           "                   [--record FILE]\n"
           "       peoplewheel --replay FILE [--headless] [--data-dir DIR] [--stats] [--window WxH]\n"
           "                   [--render-scale S]\n"
           "                   [--screenshot FILE --frames N]\n"
           "       peoplewheel prefs list|get KEY|set KEY int|float|string VALUE|delete KEY [--data-dir "
           "DIR]\n"
           "       peoplewheel --help\n"
           "MODE: fill (default), nofill, fail, offline, or a comma-separated list of rewarded outcomes,\n"
           "      one per rewarded ad: reward-close, close-reward, close, reward-reward-close,\n"
           "      display-fail, nofill\n";
}

// An environment variable that is set but empty counts as unset. With neither variable the folder
// is relative to the current directory, so it depends on where the program is started.
std::string DefaultDataDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/peoplewheel";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/peoplewheel";
    return "./peoplewheel-data";
}

// Creates the folder and its missing parents as a side effect. The answer comes from is_directory,
// while the creation error is kept only for the message; error is untouched on success.
bool UsableDataDir(const std::string& dir, std::string& error) {
    std::error_code made, seen;
    std::filesystem::create_directories(dir, made);
    if (std::filesystem::is_directory(dir, seen)) return true;
    // A plain file at that path gives "it is not a folder"; when nothing exists there, the
    // system's reason for the failed creation is shown.
    error =
        "cannot use the data folder " + dir + " (" +
        (std::filesystem::exists(dir, seen) || !made ? std::string("it is not a folder") : made.message()) +
        ")";
    return false;
}

// Pass error in empty: many branches write their message only if it is still empty, so an old text
// would be reported instead. When an option is repeated, the last value stands.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    int i = 1;
    // Only the first argument can select this mode; anywhere else the word is an unknown argument.
    if (argc > 1 && std::strcmp(argv[1], "prefs") == 0) {
        o.prefs = true;
        i = 2;
    }
    // Takes the next argument as the value and moves i onto it, so the loop's own step then goes
    // past it. The value is taken as it is, even if it starts with dashes.
    auto need = [&](const char* flag) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    std::vector<std::string> given; // the options named, for --replay's check
    for (; i < argc; ++i) {
        const std::string a = argv[i];
        long long n = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later in the line still fails.
            o.help = true;
        } else if (a == "--data-dir") {
            auto v = need("--data-dir");
            if (!v || v->empty()) {
                // A missing value already has its message from need; this one is for a value that
                // is present but empty. The branches below follow the same pattern.
                if (error.empty()) error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = *v;
        } else if (o.prefs) {
            // Keeps words such as a negative value for set unparsed. This branch has to stay after
            // help and --data-dir, which work in this mode too, and before the other options,
            // which do not.
            o.prefsArgs.push_back(a);
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--autoplay-upgrades") {
            auto v = need("--autoplay-upgrades");
            if (!v || (*v != "on" && *v != "off")) {
                if (error.empty()) error = "--autoplay-upgrades takes on or off";
                return std::nullopt;
            }
            o.autoplayUpgrades = *v == "on";
        } else if (a == "--autoplay-profile") {
            auto v = need("--autoplay-profile");
            const auto profile = v ? AutoPlayer::ProfileFor(*v) : std::nullopt;
            if (!profile) {
                if (error.empty()) error = "--autoplay-profile takes perfect or human";
                return std::nullopt;
            }
            o.autoplayProfile = *profile;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--seed") {
            auto v = need("--seed");
            if (!v || !ParseInt(*v, 0, 0x7FFFFFFFFFFFFFFFLL, n)) {
                if (error.empty()) error = "--seed takes a whole number >= 0";
                return std::nullopt;
            }
            o.seed = static_cast<unsigned long long>(n);
        } else if (a == "--levels") {
            auto v = need("--levels");
            if (!v || !ParseInt(*v, 1, 1000000, n)) {
                if (error.empty()) error = "--levels takes a whole number from 1";
                return std::nullopt;
            }
            o.levels = static_cast<int>(n);
        } else if (a == "--frames") {
            auto v = need("--frames");
            // 0 is a real count here; the checks after the loop treat a negative o.frames as not
            // given.
            if (!v || !ParseInt(*v, 0, 100000000, n)) {
                if (error.empty()) error = "--frames takes a whole number >= 0";
                return std::nullopt;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--script") {
            auto v = need("--script");
            if (!v) return std::nullopt;
            o.script = *v;
        } else if (a == "--screenshot") {
            auto v = need("--screenshot");
            if (!v) return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--ads") {
            auto v = need("--ads");
            if (!v) return std::nullopt;
            // ParseScript receives error itself, so no message is added here when it refuses the
            // text.
            auto script = engine::AdMediation::ParseScript(*v, error);
            if (!script) return std::nullopt;
            o.ads = *script;
            o.adsText = *v;
        } else if (a == "--level-source") {
            auto v = need("--level-source");
            if (!v || (*v != "rounds" && *v != "generated")) {
                if (error.empty()) error = "--level-source takes rounds or generated";
                return std::nullopt;
            }
            o.generatedLevels = *v == "generated";
        } else if (a == "--consent-region") {
            auto v = need("--consent-region");
            if (v && *v == "applies") {
                o.consentRegion = engine::ConsentDialogState::Applies;
            } else if (v && *v == "not-applies") {
                o.consentRegion = engine::ConsentDialogState::DoesNotApply;
            } else if (v && *v == "unknown") {
                o.consentRegion = engine::ConsentDialogState::Unknown;
            } else {
                if (error.empty()) error = "--consent-region takes applies, not-applies or unknown";
                return std::nullopt;
            }
        } else if (a == "--autoplay-consent") {
            auto v = need("--autoplay-consent");
            const auto answer = v ? AutoPlayer::ConsentAnswerFor(*v) : std::nullopt;
            if (!answer) {
                if (error.empty()) error = "--autoplay-consent takes analytics-only or none";
                return std::nullopt;
            }
            o.autoplayConsent = *answer;
        } else if (a == "--debug") {
            o.debug = true;
        } else if (a == "--window") {
            auto v = need("--window");
            long long w = 0, h = 0;
            auto x = v ? v->find('x') : std::string::npos;
            // For "720x1280", x is 3 and the halves are "720" and "1280". The tests run left to
            // right, so substr is reached only with a value that contains an x; "720x1280x2" fails
            // because its second half is not all digits.
            if (!v || x == std::string::npos || !ParseInt(v->substr(0, x), 100, 8192, w) ||
                !ParseInt(v->substr(x + 1), 100, 8192, h)) {
                if (error.empty()) error = "--window takes WIDTHxHEIGHT, e.g. 720x1280";
                return std::nullopt;
            }
            o.windowWidth = static_cast<int>(w);
            o.windowHeight = static_cast<int>(h);
        } else if (a == "--render-scale") {
            auto v = need("--render-scale");
            float scale = 0;
            // Both limits are allowed. The message spells out the lower one, so a change to
            // kMinRenderScale has to be made there as well.
            if (!v || !ParseDecimalFloat(*v, scale) || !(scale >= render::kMinRenderScale && scale <= 1.0f)) {
                if (error.empty()) error = "--render-scale takes a number from 0.25 to 1, e.g. 0.7";
                return std::nullopt;
            }
            o.renderScale = scale;
        } else if (a == "--record" || a == "--replay") {
            // Both options share this branch: a supplies the name for the messages and selects
            // which field receives the file.
            auto v = need(a.c_str());
            if (!v || v->empty()) {
                if (error.empty()) error = a + " needs a file";
                return std::nullopt;
            }
            (a == "--record" ? o.record : o.replay) = *v;
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
        // Values were consumed by need, so only option names arrive here. The short -h is not
        // kept, which lets it through the replay check just as --help is.
        if (a.rfind("--", 0) == 0) given.push_back(a);
    }
    if (!o.replay.empty()) {
        // A new option is refused together with --replay until it is added to this list. --record
        // is absent, so a replay cannot be recorded.
        static const char* const kWithReplay[] = {"--replay", "--headless", "--data-dir",
                                                  "--stats",  "--window",   "--screenshot",
                                                  "--frames", "--help",     "--render-scale"};
        for (const std::string& flag : given)
            if (std::find(std::begin(kWithReplay), std::end(kWithReplay), flag) == std::end(kWithReplay)) {
                error = "--replay plays the session with the options it was recorded with; " + flag +
                        " cannot go with it";
                return std::nullopt;
            }
    }
    if (o.prefs && !o.help && o.prefsArgs.empty()) {
        error = "prefs needs a command: list, get, set or delete";
        return std::nullopt;
    }
    if (!o.screenshot.empty() && o.frames < 0) {
        error = "--screenshot needs --frames N";
        return std::nullopt;
    }
    // A headless run must be given something that ends it: a frame count, the bot's number of
    // levels or a recorded session.
    if (o.headless && !o.autoplay && o.frames < 0 && o.replay.empty()) {
        error = "--headless needs --frames N (or --autoplay)";
        return std::nullopt;
    }
    return o;
}

} // namespace app
