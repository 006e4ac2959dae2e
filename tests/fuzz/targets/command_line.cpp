// The command line and the files it names: the input's NUL-separated parts are the arguments, and the
// whole input is also read as a --script file. Every parse ends in options within their ranges or an
// error, never in a crash.
#include "FuzzSupport.h"

#include <cmath>
#include <vector>

#include "app/Options.h"
#include "platform/input/ScriptedInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    std::vector<std::string> args = {"peoplewheel"};
    for (size_t from = 0; from <= text.size() && args.size() < 64;) {
        const size_t to = text.find('\0', from);
        args.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
        if (to == std::string::npos) break;
        from = to + 1;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string error;
    if (auto o = app::ParseOptions(static_cast<int>(args.size()), argv.data(), error)) {
        fuzz::Check(o->levels >= 1 && o->frames >= -1, "levels and frames");
        fuzz::Check(o->windowWidth >= 100 && o->windowWidth <= 8192 && o->windowHeight >= 100 &&
                        o->windowHeight <= 8192,
                    "window size");
        fuzz::Check(!o->prefs || o->help || !o->prefsArgs.empty(), "prefs has a command");
    } else {
        fuzz::Check(!error.empty(), "a refused command line says why");
    }
    for (const auto& a : args) {
        long long n = 0;
        float f = 0;
        if (app::ParseDecimal(a, -2147483648LL, 2147483647LL, n))
            fuzz::Check(!a.empty() && a.find_first_not_of("-0123456789") == std::string::npos, "plain int");
        if (app::ParseDecimalFloat(a, f)) fuzz::Check(std::isfinite(f), "finite float");
    }
    std::string scriptError;
    if (auto script = engine::ScriptedInput::Parse(text, scriptError)) {
        long long last = 0;
        for (const auto& a : script->actions()) {
            fuzz::Check(a.frame >= 1 && a.frame >= last, "script actions in frame order");
            last = a.frame;
        }
    } else {
        fuzz::Check(scriptError.rfind("line ", 0) == 0, "a script error names its line");
    }
    return 0;
}
