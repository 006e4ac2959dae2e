#pragma once
// A recorded session: everything the game took from outside while it ran, so that the same build plays
// it again to the same results. Sections of the file, as text (UTF-8, one record a line):
//
//   peoplewheel-replay 1          the format
//   {header}                      one JSON object: "version" (the program's), "session" (the program's
//                                 options, which the program reads back), "seed", "window" (recorded in
//                                 a window: the first scene was built before the first frame),
//                                 "clock" ("real" or "virtual"), "autoClose" (ads closed themselves),
//                                 "store" (the settings store at the start: [key, type, value] with
//                                 type "int", "float" (value: the IEEE-754 bits) or "string"; a key or
//                                 string that is not UTF-8 is {"hex": "..."})
//   c TICKS                       the real clock at a frame's start: nanoseconds since the last reading
//   n TICKS                       a reading of the real clock within a frame (real-time waits)
//   w NANOS                       a calendar-clock reading: nanoseconds since 1970 (UTC)
//   r FRAME {answer}              a remote configuration answer and the frame it came at
//   a [decision]                  an ad network decision: ["load", unit, fill, error code, outcome] or
//                                 ["show", unit, display fails, outcome]
//   i FRAME PHASE [action]        a user action and the frame it came with; PHASE o (before the first
//                                 scene), b (before the frame), p (with its input), r (with its drawing)
//   m FRAME                       the frame the last level began at
//   e FRAME quit|cut              the last line: FRAME frames ran, then the game quit, or the record was
//                                 cut there (a level's replay kept while the game goes on)
// Each kind of record is taken in its own order: clock readings as the clock is read, calendar readings
// as the calendar is read, and so on; user actions at their frame and phase.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/services/AdMediation.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/UserInput.h"
#include "platform/storage/Settings.h"

namespace engine {

struct ReplayInput {
    long long frame = 0;
    char phase = 'b'; // 'o', 'b', 'p' or 'r'
    UserAction action;
};

struct ClockReading {
    bool withinFrame = false; // 'n' (else 'c': a frame's start)
    long long ticks = 0;      // nanoseconds since the previous reading
};

struct Replay {
    std::string version;
    nlohmann::json session = nlohmann::json::object();
    unsigned long long seed = 0;
    bool window = false;
    bool realClock = false;
    bool autoClose = true;
    std::vector<Settings::Entry> store;
    std::vector<ClockReading> clock;
    std::vector<long long> wall;
    std::vector<std::pair<long long, FetchAnswer>> remote;
    std::vector<AdDecision> ads;
    std::vector<ReplayInput> inputs;
    long long levelStart = 0; // 0: not marked
    long long frames = 0;
    bool quit = false; // the session quit after `frames` (else the record was cut there)
};

class ReplayFile {
public:
    static constexpr int kFormat = 1;
    static constexpr std::size_t kMaxBytes = 256u << 20;
    static constexpr std::size_t kMaxLineBytes = 1u << 20;
    static constexpr int kMaxDepth = 32;

    // What a load or parse found wrong.
    enum class Problem { None, Unreadable, OtherVersion, Damaged };

    // The two opening lines of a replay with this header (the records' lists are not written).
    static std::string Header(const Replay& replay);
    // One record line each, with its line end.
    static std::string ClockLine(const ClockReading& reading);
    static std::string WallLine(long long nanos);
    static std::string RemoteLine(long long frame, const FetchAnswer& answer);
    static std::string AdLine(const AdDecision& decision);
    static std::string InputLine(const ReplayInput& input);
    static std::string EndLines(long long levelStart, long long frames, bool quit);
    // The whole file.
    static std::string Serialize(const Replay& replay);

    // Reads a replay; on failure `error` says what and where, and `problem` what kind of failure.
    static std::optional<Replay> Parse(std::string_view text, std::string& error, Problem& problem);
    // A regular file of at most kMaxBytes, parsed.
    static std::optional<Replay> Load(const std::filesystem::path& path, std::string& error,
                                      Problem& problem);
};

} // namespace engine
