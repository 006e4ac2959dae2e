// What a first launch played by the autoplay bot leaves in a fresh data folder for each consent-dialog
// state and each answer of the bot (the options themselves: OptionsTest.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "game/SettingsKeys.h"
#include "support/HeadlessGame.h"

namespace {

std::string RunProgram(const std::string& args, int& rc) {
    std::string out;
    if (FILE* p = popen((std::string(PEOPLEWHEEL) + " " + args + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        rc = WEXITSTATUS(pclose(p));
    } else {
        rc = -1;
    }
    return out;
}

// key -> "int 1" as the prefs tool lists them.
std::map<std::string, std::string> Prefs(const std::filesystem::path& dir) {
    int rc = 0;
    std::map<std::string, std::string> out;
    std::istringstream lines(RunProgram("prefs list --data-dir '" + dir.string() + "'", rc));
    for (std::string line; std::getline(lines, line);)
        if (auto tab = line.find('\t'); tab != std::string::npos)
            out[line.substr(0, tab)] = line.substr(tab + 1);
    return out;
}

int CountLines(const std::filesystem::path& file, const std::string& part) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(part) != std::string::npos;
    return n;
}

TEST(ConsentCommandLine, FirstLaunchPlayedByTheBot) {
    struct Row {
        const char* args;
        const char* verified; // the prefs tool's value, "" when absent
        const char* state;
        const char* analytics;
        const char* advertising;
        int attributionStarts;
        int levelsCompleted; // progression "complete" records in analytics.jsonl (-1: no file); all won
    };
    const Row rows[] = {
        {"--levels 3", "int 1", "int 1", "int 1", "int 1", 1, 3},
        {"--levels 1 --consent-region not-applies", "int 1", "int 2", "int 1", "int 1", 1, 1},
        {"--levels 1 --consent-region unknown", "", "int 0", "int 0", "int 0", 0, -1},
        {"--levels 1 --autoplay-consent analytics-only", "int 1", "int 1", "int 1", "int 0", 0, 1},
        // Unanswered, the window leaves the levels playable and the result screens' way on free.
        {"--levels 2 --autoplay-consent none", "", "", "", "", 0, -1},
        // A debug build asks even where the rules do not apply; attribution runs in the sandbox.
        {"--levels 1 --consent-region not-applies --debug", "int 1", "int 1", "int 1", "int 1", 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args);
        const auto dir = MakeTempDir("pw-cli");
        int rc = 0;
        const std::string out =
            RunProgram("--headless --autoplay --seed 1 --data-dir '" + dir.string() + "' " + row.args, rc);
        EXPECT_EQ(rc, 0) << out;
        auto prefs = Prefs(dir);
        EXPECT_EQ(prefs[keys::kConsentVerified], row.verified);
        EXPECT_EQ(prefs[keys::kConsentState], row.state);
        EXPECT_EQ(prefs[keys::kHasAnalyticsConsent], row.analytics);
        EXPECT_EQ(prefs[keys::kHasAdvertisementConsent], row.advertising);
        EXPECT_EQ(CountLines(dir / "log.txt", "attribution: started"), row.attributionStarts);
        if (std::string(row.args).find("--debug") != std::string::npos) {
            EXPECT_EQ(CountLines(dir / "log.txt", "environment sandbox"), 1);
        }
        const auto analytics = dir / "analytics.jsonl";
        if (row.levelsCompleted < 0) {
            EXPECT_FALSE(std::filesystem::exists(analytics));
        } else {
            EXPECT_EQ(CountLines(analytics, "\"status\":\"complete\""), row.levelsCompleted);
            // Every level won has its reward in the record, the last one's too (paid just before the end).
            EXPECT_EQ(CountLines(analytics, "\"item_type\":\"CompleteLevel\""), row.levelsCompleted);
        }
        std::filesystem::remove_all(dir);
    }
    int rc = 0;
    RunProgram("--headless --autoplay --consent-region maybe", rc);
    EXPECT_EQ(rc, 2);
}

} // namespace
