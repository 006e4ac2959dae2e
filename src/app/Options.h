#pragma once
// The command line of peoplewheel, parsed once into the values the program uses.
#include <optional>
#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "platform/render/gl/Renderer.h"
#include "platform/services/AdMediation.h"

namespace app {

struct Options {
    bool headless = false;
    std::string dataDir; // empty: $XDG_DATA_HOME/peoplewheel (or ~/.local/share/peoplewheel)
    std::optional<unsigned long long> seed;
    bool autoplay = false;
    bool autoplayUpgrades = true; // --autoplay-upgrades on|off: whether the bot buys upgrades
    // --autoplay-profile perfect|human: how the bot steers (AutoPlayer::ProfileFor).
    AutoPlayer::Profile autoplayProfile;
    int levels = 1;
    std::string script;
    std::string screenshot;
    int frames = -1; // -1: run until quit (windowed) / required with --headless unless autoplay
    // --ads: what the local ad network does (AdMediation::ParseScript).
    engine::AdNetworkScript ads;
    std::string adsText = "fill"; // the --ads value as given: a recording keeps it
    bool generatedLevels = false; // --level-source generated: tracks made by the streaming generator
    bool stats = false;
    // --consent-region applies|not-applies|unknown: the consent-dialog state the ad mediation service
    // reports; nullopt: the service's configured state ("ads/consentDialogState" in services.json).
    std::optional<engine::ConsentDialogState> consentRegion;
    // --autoplay-consent: how the autoplay bot answers the first consent window: both (accept both
    // consents), analytics-only (advertising switched off, then accepted with that limitation), none
    // (ignored).
    AutoPlayer::ConsentAnswer autoplayConsent = AutoPlayer::ConsentAnswer::Both;
    // A debug build (the engine's debug-build flag).
    bool debug = false;
    int windowWidth = 720, windowHeight = 1280;
    // --render-scale S: the 3D view's share of the window's pixels along each side (0.25..1).
    float renderScale = render::kDefaultRenderScale;
    bool help = false;
    // ---- replays ----
    // --record FILE writes the session to FILE; --replay FILE plays a recorded one back, with the options
    // it was recorded with (only --headless, --data-dir, --stats, --window and --screenshot FILE --frames N
    // go with it).
    std::string record;
    std::string replay;
    // prefs subcommand
    bool prefs = false;
    std::vector<std::string> prefsArgs;
};

// Plain decimal numbers only: an optional '-', digits, and for a float an optional fraction and
// exponent; no spaces, '+', hexadecimal, infinities or NaN. False when the text is not such a number or
// lies outside [lo, hi] (a float: outside the finite floats).
bool ParseDecimal(const std::string& text, long long lo, long long hi, long long& out);
bool ParseDecimalFloat(const std::string& text, float& out);

// Parses argv; on an error fills `error` and returns nullopt.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
const char* Usage();
std::string DefaultDataDir();
// Makes the data folder when needed. False, with `error` saying why, when there is no folder to use
// (the path names a file, or the folder cannot be made).
bool UsableDataDir(const std::string& dir, std::string& error);

} // namespace app
