// Child of the kill test: opens the store given as the first argument, says "open" on its standard
// output, and writes frames until it is killed, continuing after the last committed frame. Frame f leaves
// exactly this behind (the test's ExpectedAfter must match it):
//   "frame" = f, "a" = 3f, "b" = 0.5f (float), "s'\"键" = decimal f, "pad" = 100 + f % 400 copies of
//   letter f % 26, "end" = f, "even" = f on even frames only (deleted on odd ones), "cleared" = the last
//   multiple of 10 up to f (each such frame starts with DeleteAll), and "tmp" never (set, then deleted).
#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

using engine::Settings;

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    if (!Settings::Open(argv[1])) return 3;
    std::fputs("open\n", stdout); // the test may wait for this
    std::fflush(stdout);
    std::mt19937 rng(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)));
    for (int f = Settings::GetInt("frame") + 1;; f++) {
        if (f % 10 == 0) {
            Settings::DeleteAll();
            Settings::SetInt("cleared", f);
        }
        Settings::SetInt("frame", f);
        Settings::SetInt("a", f * 3);
        Settings::SetInt("tmp", f);
        Settings::SetString("s'\"键", std::to_string(f));
        if (f % 2 == 1)
            Settings::DeleteKey("even");
        else
            Settings::SetInt("even", f);
        Settings::DeleteKey("tmp");
        Settings::SetFloat("b", static_cast<float>(f) * 0.5f);
        Settings::SetString("pad", std::string(100 + f % 400, static_cast<char>('a' + f % 26)));
        Settings::SetInt("end", f);
        Settings::Commit();
        if (rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 300));
    }
}
