// The replay file. Sections: text helpers, writing, reading the header, reading the records, loading.
#include "platform/replay/Replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine/Version.h"

namespace engine {
namespace {

using nlohmann::json;

// ---- text helpers ----

bool IsUtf8(std::string_view s) {
    // Walks the text one character at a time: the lead byte gives the number of following bytes,
    // and these add six bits each to `cp`. An empty string passes.
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The high bits of the lead byte tell the length, the low bits start the code point. For
        // C3 A9, `more` is 1 and `cp` starts as 3, then becomes (3 << 6) | 0x29 = 0xE9. A
        // continuation byte in lead position matches no case and is refused.
        if ((c & 0xE0) == 0xC0)
            more = 1, cp = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            more = 2, cp = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            more = 3, cp = c & 0x07;
        else
            return false;
        // `i + more` is the index of the character's last byte, so it must lie inside the string
        // before the loop below reads it. A lone C3 at the end gives 0 + 1 >= 1 and fails.
        if (i + static_cast<std::size_t>(more) >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses what decodes but is not valid UTF-8: a character written longer than needed (C0
        // 80 decodes to 0 in two bytes), surrogates, and values past the last code point.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

// A string as JSON: itself when it is UTF-8, else {"hex": its bytes}.
json Bytes(const std::string& s) {
    // Dump replaces invalid UTF-8, which would lose the original bytes, so such a string goes out
    // as hex: the single byte FF becomes {"hex": "ff"}.
    if (IsUtf8(s)) return s;
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : s) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return json{{"hex", hex}};
}

// The inverse of Bytes. The two forms cannot be confused, since text is a JSON string and hex an
// object with that one key.
std::optional<std::string> BytesOf(const json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (!j.is_object() || j.size() != 1 || !j.contains("hex") || !j["hex"].is_string()) return std::nullopt;
    const std::string hex = j["hex"].get<std::string>();
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        // Checking the end pointer matters: for "4g" from_chars succeeds after one digit, and only
        // the pointer shows that the second character was not hex.
        const auto r = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        if (r.ec != std::errc() || r.ptr != hex.data() + i + 2) return std::nullopt;
        out += static_cast<char>(v);
    }
    return out;
}

std::string Dump(const json& j) {
    // No indentation keeps the JSON on one line, and line ends inside strings are escaped, so a
    // value can't break the one-record-a-line format. Invalid UTF-8 is replaced instead of
    // throwing.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// A JSON text nested at most kMaxDepth deep; discarded (null with `ok` false) otherwise.
bool ParseJson(std::string_view text, json& out) {
    // Returning false from the callback only drops the value that is too deep, and the parse goes
    // on. The flag turns that into a failure, so no text is accepted with pieces silently left
    // out.
    bool tooDeep = false;
    out = json::parse(
        text.begin(), text.end(),
        [&tooDeep](int depth, json::parse_event_t, json&) {
            if (depth <= ReplayFile::kMaxDepth) return true;
            tooDeep = true;
            return false;
        },
        false);
    return !tooDeep && !out.is_discarded();
}

bool ParseWhole(std::string_view s, long long& out) {
    if (s.empty()) return false;
    // from_chars skips no spaces and stops at the first character it can't use, so the pointer
    // check refuses "12x". A number too large for long long fails through `ec`. Negative numbers
    // pass, so callers that need a count check the sign themselves.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// EntryOf compares against these same words, so a change here must be made there too.
const char* TypeName(Settings::Type t) {
    switch (t) {
    case Settings::Type::Int:
        return "int";
    case Settings::Type::Float:
        return "float";
    case Settings::Type::String:
        break;
    }
    return "string";
}

std::optional<RewardedOutcome> OutcomeNamed(const std::string& name) {
    // Matches against the names AdLine writes, so the spelling lives in AdMediation::Name alone.
    // An outcome missing from this list can be written but not read back.
    for (auto o : {RewardedOutcome::RewardClose, RewardedOutcome::CloseReward, RewardedOutcome::Close,
                   RewardedOutcome::RewardRewardClose, RewardedOutcome::DisplayFail, RewardedOutcome::NoFill})
        if (name == AdMediation::Name(o)) return o;
    return std::nullopt;
}

// The tag comes first, then just the fields that this kind uses. ActionOf expects the same tags,
// order and number of elements, so the two change together.
json ActionJson(const UserAction& a) {
    using K = UserAction::Kind;
    switch (a.kind) {
    case K::Press:
        // A coordinate is a float widened to double and printed with enough digits to read back
        // exactly, so the cast in Coordinate restores the same float.
        return json::array({"press", a.position.x, a.position.y});
    case K::Move:
        return json::array({"move", a.position.x, a.position.y});
    case K::Release:
        return json::array({"release"});
    case K::Click:
        return json::array({"click", a.name});
    case K::KeyPress:
        return json::array({"key", KeyName(a.key)});
    case K::ScreenSize:
        return json::array({"screen", a.width, a.height});
    case K::Pause:
        return json::array({"pause", a.on});
    case K::AdClick:
        return json::array({"ad-click"});
    case K::AdClose:
        return json::array({"ad-close"});
    case K::BannerClick:
        return json::array({"banner-click"});
    case K::DebuggerClose:
        return json::array({"debugger-close"});
    case K::DebugSetValue:
        return json::array({"debug-set", a.name, a.number});
    case K::DebugFocus:
        return json::array({"debug-focus", a.number});
    case K::DebugPress:
        return json::array({"debug-press", a.name});
    case K::DebugHide:
        break;
    }
    // DebugHide leaves the switch and ends here. A new kind needs its own case above, or it would
    // be written under this tag as well.
    return json::array({"debug-hide"});
}

// Counted in bytes, not characters. It bounds click and debug names, key names, ad unit ids and
// outcome names.
constexpr std::size_t kMaxName = 4096;
constexpr double kMaxCoordinate = 1e7;

bool Coordinate(const json& j, float& out) {
    if (!j.is_number()) return false;
    const double v = j.get<double>();
    // Checked as a double, before narrowing to float; exactly 1e7 in either direction still
    // passes.
    if (!std::isfinite(v) || std::abs(v) > kMaxCoordinate) return false;
    out = static_cast<float>(v);
    return true;
}

bool Int32(const json& j, int& out) {
    if (!j.is_number_integer()) return false;
    // Must come before the signed read: 18446744073709551615 taken as long long would turn into -1
    // and pass the range check below.
    if (j.is_number_unsigned() && j.get<unsigned long long>() > 0x7FFFFFFFULL) return false;
    const long long v = j.get<long long>();
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool Name(const json& j, std::string& out) {
    // get_ref looks at the string in place, so an overlong name is refused before it is copied.
    if (!j.is_string() || j.get_ref<const std::string&>().size() > kMaxName) return false;
    out = j.get<std::string>();
    return true;
}

// Checks the exact element count as well as each type, so an action with extra or lacking
// arguments is refused and not partly read. `a` may be half filled on a failure, but it is
// returned only on success.
std::optional<UserAction> ActionOf(const json& j) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) return std::nullopt;
    const std::string tag = j[0].get<std::string>();
    const std::size_t n = j.size();
    UserAction a;
    using K = UserAction::Kind;
    // For the kinds that are a bare tag: the array must hold nothing else.
    auto noArgs = [&](K k) -> std::optional<UserAction> {
        if (n != 1) return std::nullopt;
        a.kind = k;
        return a;
    };
    if (tag == "press" || tag == "move") {
        a.kind = tag == "press" ? K::Press : K::Move;
        if (n != 3 || !Coordinate(j[1], a.position.x) || !Coordinate(j[2], a.position.y)) return std::nullopt;
        return a;
    }
    if (tag == "release") return noArgs(K::Release);
    if (tag == "click" || tag == "debug-press") {
        a.kind = tag == "click" ? K::Click : K::DebugPress;
        if (n != 2 || !Name(j[1], a.name)) return std::nullopt;
        return a;
    }
    if (tag == "key") {
        std::string name;
        if (n != 2 || !Name(j[1], name)) return std::nullopt;
        // A name that KeyFromName doesn't know makes the whole action invalid; no substitute key
        // is used.
        const auto key = KeyFromName(name);
        if (!key) return std::nullopt;
        a.kind = K::KeyPress;
        a.key = *key;
        return a;
    }
    if (tag == "screen") {
        a.kind = K::ScreenSize;
        // The size comparisons stand after both Int32 calls, so they look only at values that were
        // really read. Each side must be from 1 to 16384.
        if (n != 3 || !Int32(j[1], a.width) || !Int32(j[2], a.height) || a.width < 1 || a.height < 1 ||
            a.width > 16384 || a.height > 16384)
            return std::nullopt;
        return a;
    }
    if (tag == "pause") {
        if (n != 2 || !j[1].is_boolean()) return std::nullopt;
        a.kind = K::Pause;
        a.on = j[1].get<bool>();
        return a;
    }
    if (tag == "ad-click") return noArgs(K::AdClick);
    if (tag == "ad-close") return noArgs(K::AdClose);
    if (tag == "banner-click") return noArgs(K::BannerClick);
    if (tag == "debugger-close") return noArgs(K::DebuggerClose);
    if (tag == "debug-hide") return noArgs(K::DebugHide);
    if (tag == "debug-set") {
        a.kind = K::DebugSetValue;
        if (n != 3 || !Name(j[1], a.name) || !Int32(j[2], a.number)) return std::nullopt;
        return a;
    }
    if (tag == "debug-focus") {
        a.kind = K::DebugFocus;
        if (n != 2 || !Int32(j[1], a.number)) return std::nullopt;
        return a;
    }
    return std::nullopt;
}

// Mirrors AdLine: five elements for "load" (tag, unit, fill, error code, outcome), four for "show"
// (tag, unit, display fails, outcome). A wrong count is refused before any element is read.
std::optional<AdDecision> DecisionOf(const json& j) {
    if (!j.is_array() || j.empty() || !j[0].is_string()) return std::nullopt;
    AdDecision d;
    const std::string tag = j[0].get<std::string>();
    std::string outcome;
    if (tag == "load") {
        if (j.size() != 5 || !Name(j[1], d.adUnitId) || !j[2].is_boolean() || !Int32(j[3], d.errorCode) ||
            !Name(j[4], outcome))
            return std::nullopt;
        d.kind = AdDecision::Kind::Load;
        d.fill = j[2].get<bool>();
    } else if (tag == "show") {
        if (j.size() != 4 || !Name(j[1], d.adUnitId) || !j[2].is_boolean() || !Name(j[3], outcome))
            return std::nullopt;
        d.kind = AdDecision::Kind::Show;
        d.failDisplay = j[2].get<bool>();
    } else {
        return std::nullopt;
    }
    // Both kinds carry an outcome, so it is resolved once here; an unknown name refuses the
    // decision even for a load.
    const auto o = OutcomeNamed(outcome);
    if (!o) return std::nullopt;
    d.outcome = *o;
    return d;
}

std::optional<FetchAnswer> AnswerOf(const json& j) {
    // Only "ok" is required. The other keys may be absent, and then FetchAnswer's own defaults
    // stand, but a key that is present with the wrong type refuses the answer. Further keys are
    // ignored.
    if (!j.is_object() || !j.contains("ok") || !j["ok"].is_boolean()) return std::nullopt;
    FetchAnswer a;
    a.ok = j["ok"].get<bool>();
    if (j.contains("missing")) {
        if (!j["missing"].is_boolean()) return std::nullopt;
        a.missing = j["missing"].get<bool>();
    }
    if (j.contains("error")) {
        if (!j["error"].is_string()) return std::nullopt;
        a.error = j["error"].get<std::string>();
    }
    if (j.contains("values")) {
        if (!j["values"].is_object()) return std::nullopt;
        for (auto& [k, v] : j["values"].items())
            a.values[k] = v;
    }
    return a;
}

std::optional<Settings::Entry> EntryOf(const json& j) {
    if (!j.is_array() || j.size() != 3 || !j[1].is_string()) return std::nullopt;
    const auto key = BytesOf(j[0]);
    if (!key) return std::nullopt;
    // Starts as an integer entry, so the "int" branch has only the value to fill in; the other two
    // also set the type.
    Settings::Entry e{*key, Settings::Type::Int, 0, 0.0f, {}};
    const std::string type = j[1].get<std::string>();
    if (type == "int") {
        if (!Int32(j[2], e.intValue)) return std::nullopt;
    } else if (type == "float") {
        // The value is the float's bit pattern, so it must be a whole number that fits 32 bits.
        // Without the upper bound the cast below would drop the high bits and yield another float.
        if (!j[2].is_number_unsigned() || j[2].get<unsigned long long>() > 0xFFFFFFFFULL) return std::nullopt;
        e.type = Settings::Type::Float;
        e.floatValue = std::bit_cast<float>(static_cast<std::uint32_t>(j[2].get<unsigned long long>()));
    } else if (type == "string") {
        const auto s = BytesOf(j[2]);
        if (!s) return std::nullopt;
        e.type = Settings::Type::String;
        e.stringValue = *s;
    } else {
        return std::nullopt;
    }
    return e;
}

// Splits off the next space-separated field.
std::string_view Field(std::string_view& rest) {
    // Takes exactly one space as the separator: from "12 p [...]" it returns "12" and leaves "p
    // [...]". Two spaces in a row give an empty field, which the callers' checks refuse. With no
    // space left, the whole rest is the field and `rest` becomes empty.
    const auto space = rest.find(' ');
    const std::string_view f = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    return f;
}

} // namespace

// ---- writing ----

std::string ReplayFile::Header(const Replay& r) {
    json store = json::array();
    for (const Settings::Entry& e : r.store) {
        json value;
        switch (e.type) {
        case Settings::Type::Int:
            value = e.intValue;
            break;
        case Settings::Type::Float:
            // The bits, not the decimal value, so that NaN, infinities and negative zero survive,
            // which JSON numbers can't all hold. 1.0f is stored as 1065353216 (0x3F800000).
            value = std::bit_cast<std::uint32_t>(e.floatValue);
            break;
        case Settings::Type::String:
            value = Bytes(e.stringValue);
            break;
        }
        store.push_back(json::array({Bytes(e.key), TypeName(e.type), value}));
    }
    json h = json::object();
    h["version"] = r.version;
    h["session"] = r.session;
    h["seed"] = r.seed;
    h["window"] = r.window;
    h["clock"] = r.realClock ? "real" : "virtual";
    h["autoClose"] = r.autoClose;
    h["store"] = std::move(store);
    // The format stands on a line of its own ahead of the JSON, so Parse can turn down another
    // format without having to understand its header.
    return "peoplewheel-replay " + std::to_string(kFormat) + "\n" + Dump(h) + "\n";
}

std::string ReplayFile::ClockLine(const ClockReading& c) {
    return std::string(c.withinFrame ? "n " : "c ") + std::to_string(c.ticks) + "\n";
}

std::string ReplayFile::WallLine(long long nanos) {
    return "w " + std::to_string(nanos) + "\n";
}

std::string ReplayFile::RemoteLine(long long frame, const FetchAnswer& a) {
    // "values" starts as an empty object, because AnswerOf refuses anything but an object there,
    // and an answer may have no values.
    json j = {{"ok", a.ok}, {"missing", a.missing}, {"error", a.error}, {"values", json::object()}};
    for (const auto& [k, v] : a.values)
        j["values"][k] = v;
    return "r " + std::to_string(frame) + " " + Dump(j) + "\n";
}

std::string ReplayFile::AdLine(const AdDecision& d) {
    const json j = d.kind == AdDecision::Kind::Load
                       ? json::array({"load", d.adUnitId, d.fill, d.errorCode, AdMediation::Name(d.outcome)})
                       : json::array({"show", d.adUnitId, d.failDisplay, AdMediation::Name(d.outcome)});
    return "a " + Dump(j) + "\n";
}

std::string ReplayFile::InputLine(const ReplayInput& in) {
    // The JSON comes last because it may contain spaces: Parse cuts off two fields and takes all
    // that remains as the action.
    return "i " + std::to_string(in.frame) + " " + std::string(1, in.phase) + " " +
           Dump(ActionJson(in.action)) + "\n";
}

std::string ReplayFile::EndLines(long long levelStart, long long frames, bool quit) {
    std::string out;
    // A level start of 0 means not marked and writes no line. The mark must precede the end
    // record, since Parse accepts nothing after that: (120, 500, true) gives "m 120" and then "e
    // 500 quit".
    if (levelStart > 0) out += "m " + std::to_string(levelStart) + "\n";
    return out + "e " + std::to_string(frames) + (quit ? " quit\n" : " cut\n");
}

std::string ReplayFile::Serialize(const Replay& r) {
    std::string out = Header(r);
    // Records of different kinds are independent; each kind keeps its order.
    for (const ClockReading& c : r.clock)
        out += ClockLine(c);
    for (long long w : r.wall)
        out += WallLine(w);
    for (const auto& [frame, answer] : r.remote)
        out += RemoteLine(frame, answer);
    for (const AdDecision& d : r.ads)
        out += AdLine(d);
    for (const ReplayInput& in : r.inputs)
        out += InputLine(in);
    return out + EndLines(r.levelStart, r.frames, r.quit);
}

// ---- reading ----

std::optional<Replay> ReplayFile::Parse(std::string_view text, std::string& error, Problem& problem) {
    // Set first, so that the many failures below need only give a message. The two version checks
    // change it to OtherVersion, and it becomes None only once every check has passed.
    problem = Problem::Damaged;
    std::size_t pos = 0;
    int lineNo = 0;
    auto nextLine = [&](std::string_view& line) {
        // A text that ends with a line end yields no extra empty line: after "a\nb\n" the position
        // equals the size and the third call returns false.
        if (pos >= text.size()) return false;
        const auto end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            // Every line ends with a line end: a file without one at its end was cut short.
            line = text.substr(pos);
            pos = text.size();
            ++lineNo;
            return true;
        }
        line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        return true;
    };
    auto fail = [&](const std::string& what) -> std::optional<Replay> {
        // Names the line last taken by nextLine, counted from 1, so it is meant for faults found
        // in that line. Checks on the replay as a whole set `error` directly.
        error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };

    std::string_view line;
    const std::string magic = "peoplewheel-replay ";
    if (!nextLine(line) || line.substr(0, magic.size()) != magic) {
        error = "not a People Wheel replay";
        return std::nullopt;
    }
    // Compares the entire line, so anything after the number also counts as another format. The
    // message quotes at most 20 bytes of it.
    if (line != magic + std::to_string(kFormat)) {
        problem = Problem::OtherVersion;
        error = "a replay of another format (" + std::string(line.substr(magic.size(), 20)) +
                "); this program reads format " + std::to_string(kFormat);
        return std::nullopt;
    }
    if (!nextLine(line)) return fail("no header");
    if (line.size() > kMaxLineBytes) return fail("line too long");
    json h;
    if (!ParseJson(line, h) || !h.is_object()) return fail("the header is not a JSON object");
    Replay r;
    if (!h.contains("version") || !h["version"].is_string()) return fail("the header names no version");
    r.version = h["version"].get<std::string>();
    // The version must match exactly, since a replay gives the same results only on the same
    // build. This is tested before the other header fields, so a header laid out differently by
    // another version is reported as OtherVersion, not as damage.
    if (r.version != kVersion) {
        problem = Problem::OtherVersion;
        error = "recorded by version " + r.version.substr(0, 40) + "; this is version " + kVersion;
        return std::nullopt;
    }
    if (!h.contains("session") || !h["session"].is_object()) return fail("the header has no session object");
    r.session = h["session"];
    // The JSON library keeps a whole number without a minus sign as unsigned, so 0 passes, while
    // -1, 1.5 and numbers too big for 64 bits do not.
    if (!h.contains("seed") || !h["seed"].is_number_unsigned())
        return fail("the header's seed is not a number >= 0");
    r.seed = h["seed"].get<unsigned long long>();
    if (!h.contains("window") || !h["window"].is_boolean())
        return fail("the header's window is not true or false");
    r.window = h["window"].get<bool>();
    if (!h.contains("autoClose") || !h["autoClose"].is_boolean())
        return fail("the header's autoClose is not true or false");
    r.autoClose = h["autoClose"].get<bool>();
    if (!h.contains("clock") || !h["clock"].is_string() || (h["clock"] != "real" && h["clock"] != "virtual"))
        return fail("the header's clock is neither real nor virtual");
    r.realClock = h["clock"] == "real";
    if (!h.contains("store") || !h["store"].is_array()) return fail("the header has no store list");
    for (const json& e : h["store"]) {
        auto entry = EntryOf(e);
        // One bad entry refuses the replay: starting from an incomplete store could make the game
        // run differently.
        if (!entry) return fail("a store entry is not [key, int|float|string, value]");
        r.store.push_back(std::move(*entry));
    }

    bool ended = false;
    long long lastInputFrame = 0;
    long long clockTotal = 0;
    // Bounds the sum of all clock readings, not just each one. It lies well below the largest long
    // long, so the readings can be added up without overflow.
    constexpr long long kMaxTicks = 4'000'000'000'000'000'000LL; // 126 years of nanoseconds
    while (nextLine(line)) {
        if (ended) return fail("records after the end");
        if (line.size() > kMaxLineBytes) return fail("line too long");
        // The shortest line that gets through is a tag and a space; its empty rest is then refused
        // by the record's own check.
        if (line.size() < 2 || line[1] != ' ') return fail("not a record");
        const char tag = line[0];
        std::string_view rest = line.substr(2);
        long long n = 0;
        switch (tag) {
        case 'c':
        case 'n':
            // Compares with what is left instead of adding first, so nothing can overflow:
            // `clockTotal` stays between 0 and kMaxTicks. With 3.9e18 already counted, 1e17 is
            // left and a reading of 2e17 is refused.
            if (!ParseWhole(rest, n) || n < 0 || n > kMaxTicks - clockTotal)
                return fail("a clock reading is not a count of nanoseconds");
            clockTotal += n;
            // Both tags go into one list, which keeps the order in which the clock was read; the
            // flag tells them apart.
            r.clock.push_back({tag == 'n', n});
            break;
        case 'w':
            // No sign or order check here: a calendar time may lie before 1970, and the calendar
            // can be set back between two readings.
            if (!ParseWhole(rest, n)) return fail("a calendar reading is not a number");
            r.wall.push_back(n);
            break;
        case 'r': {
            const std::string_view frame = Field(rest);
            json j;
            // Answers need not be in frame order, unlike user actions, so their frames are
            // compared with the end one by one after the loop.
            if (!ParseWhole(frame, n) || n < 0) return fail("a remote configuration answer has no frame");
            if (!ParseJson(rest, j)) return fail("a remote configuration answer is not JSON");
            auto answer = AnswerOf(j);
            if (!answer) return fail("a remote configuration answer is not {ok, missing, error, values}");
            r.remote.emplace_back(n, std::move(*answer));
            break;
        }
        case 'a': {
            json j;
            std::optional<AdDecision> d;
            // If the text is not JSON, `d` stays empty, so one check covers both a bad text and a
            // bad decision.
            if (ParseJson(rest, j)) d = DecisionOf(j);
            if (!d) return fail("an ad decision is not [load|show, unit, ...]");
            r.ads.push_back(std::move(*d));
            break;
        }
        case 'i': {
            const std::string_view frame = Field(rest);
            const std::string_view phase = Field(rest);
            if (!ParseWhole(frame, n) || n < 0) return fail("a user action has no frame");
            if (phase.size() != 1 || std::string_view("obpr").find(phase[0]) == std::string_view::npos)
                return fail("a user action's phase is not o, b, p or r");
            // Both sides must agree: phase o goes with frame 0 and with no other. "0 o" passes; "0
            // b" and "5 o" are refused.
            if ((phase[0] == 'o') != (n == 0))
                return fail("a user action before the first scene is at frame 0");
            // Equal frames are fine, as several actions can come with one frame. Since the frames
            // never go down, `lastInputFrame` is also the largest one, which the check after the
            // loop relies on.
            if (n < lastInputFrame) return fail("user actions out of order");
            lastInputFrame = n;
            json j;
            std::optional<UserAction> a;
            if (ParseJson(rest, j)) a = ActionOf(j);
            if (!a) return fail("not a user action");
            r.inputs.push_back({n, phase[0], std::move(*a)});
            break;
        }
        case 'm':
            // 0 stands for not marked, so it also serves to detect a second mark, and a mark at
            // frame 0 has to be refused.
            if (r.levelStart != 0 || !ParseWhole(rest, n) || n < 1)
                return fail("a level start is not a frame");
            r.levelStart = n;
            break;
        case 'e': {
            const std::string_view frames = Field(rest);
            if (!ParseWhole(frames, n) || n < 0) return fail("the end is not a frame count");
            // What follows the frame count must be exactly one of the two words; even a trailing
            // space is refused.
            if (rest != "quit" && rest != "cut") return fail("the end says neither quit nor cut");
            // nextLine also hands out a last line without a line end, so a complete-looking "e 500
            // quit" can still be a cut file. Testing it here is enough: a file cut in any other
            // record has no end record at all.
            if (pos > text.size() || text.back() != '\n') return fail("the file is cut short");
            r.frames = n;
            r.quit = rest == "quit";
            // The loop goes on after this, so that a further line is noticed and refused.
            ended = true;
            break;
        }
        default:
            return fail(std::string("unknown record '") + tag + "'");
        }
    }
    if (!ended) {
        error = "the file is cut short (no end record)";
        return std::nullopt;
    }
    // The frame count is known only once the end record is read, so this and the next two checks
    // wait until after the loop. An event at the last frame itself is allowed.
    if (lastInputFrame > r.frames) {
        error = "a user action comes after the end";
        return std::nullopt;
    }
    if (r.levelStart > r.frames) {
        error = "the last level begins after the end";
        return std::nullopt;
    }
    for (const auto& [frame, answer] : r.remote)
        if (frame > r.frames) {
            error = "a remote configuration answer comes after the end";
            return std::nullopt;
        }
    problem = Problem::None;
    return r;
}

// ---- loading ----

std::optional<Replay> ReplayFile::Load(const std::filesystem::path& path, std::string& error,
                                       Problem& problem) {
    // Holds for every failure up to the call of Parse, which then sets its own kind.
    problem = Problem::Unreadable;
    // An empty `error` is what marks success further down, so a message left over from the caller
    // would make a good file fail.
    error.clear();
    // O_NONBLOCK keeps the open from waiting when the path is a pipe with no writer, so the file
    // type check below gets its turn. O_NOCTTY keeps a terminal from becoming the process's
    // controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot open it: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::string text;
    // Asks about the open descriptor, not the path, so the answer concerns the very file that is
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "it is not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > kMaxBytes) {
        error = "it is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
    } else {
        // One byte more than the size leaves room to notice growth: a file of exactly kMaxBytes
        // that grows after fstat fills the extra byte, and `got` then exceeds the limit.
        text.resize(static_cast<std::size_t>(st.st_size) + 1);
        std::size_t got = 0;
        bool failed = false;
        while (got < text.size()) {
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            // A read may return less than asked or be interrupted by a signal, hence the loop.
            // Zero means the end of the file, so one that shrank ends early and is trimmed to
            // `got` below.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        // `errno` still belongs to the failed read here; the message has to be built before close,
        // which may change it.
        if (failed)
            error = std::string("cannot read it: ") + std::strerror(errno);
        else if (got > kMaxBytes)
            error = "it is larger than " + std::to_string(kMaxBytes >> 20) + " MiB";
        else
            text.resize(got);
    }
    ::close(fd);
    if (!error.empty()) return std::nullopt;
    return Parse(text, error, problem);
}

} // namespace engine
