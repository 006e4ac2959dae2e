// The level-data check played for real: the autoplay bot plays a fresh player's progression through
// every served row of each round table in the real game, headless, with the economy a player has on
// the way (upgrades bought as the bot buys them). A row the bot does not win within three tries, from
// the members it has at that point, fails the check; the bot's margin (members left for the
// staircase) is printed per row for the level designer.
#include <gmock/gmock.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AutoPlayer.h"
#include "content/LevelData.h"
#include "game/SettingsKeys.h"
#include "platform/csv/CsvReader.h"
#include "platform/engine/Log.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"

using namespace engine;

namespace {

struct TableCase {
    const char* variant;
    int table;
};

struct Played {
    int level = 0; // one-based, as the bot reports it
    std::string result;
    int finishCounter = 0;
    int membersStart = 0;
};

class LevelRowsPlayed : public GameFixture, public ::testing::WithParamInterface<TableCase> {
protected:
    // Plays from a fresh install until the bot has passed level `lastLevel` (one-based) or used
    // `maxPlays` plays; returns every level played, in order.
    std::vector<Played> Progression(const std::string& variant, int lastLevel, int maxPlays) {
        Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, variant);
        Settings::SetInt(keys::kConsentVerified, 1);
        Launch();
        std::FILE* out = std::tmpfile();
        EXPECT_NE(out, nullptr);
        app::AutoPlayer bot(maxPlays, app::AutoPlayer::ConsentAnswer::Both, out);
        bot.buysUpgrades = true;
        // The bot ends a level in at most kLevelTimeLimit game seconds and a result screen in a few.
        const long long frameCap = static_cast<long long>(maxPlays) * 60 * 120;
        // A level's line comes once its result screen has been left; the last one wanted is that of
        // level number lastLevel - 1, after which the stored level reaches lastLevel.
        int lines = 0;
        for (long long f = 0; f < frameCap && !bot.Done(); ++f) {
            bot.BeforeFrame();
            Frames(1);
            if (bot.played() != lines) {
                lines = bot.played();
                if (Settings::GetInt(keys::kLevel, 0) >= lastLevel) break;
            }
        }
        EXPECT_FALSE(bot.Stuck());
        std::vector<Played> played;
        std::rewind(out);
        char line[2048];
        while (std::fgets(line, sizeof line, out)) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded()) continue;
            played.push_back({j.value("level", 0), j.value("result", std::string()),
                              j.value("finish_counter", 0), j.value("members_start", 0)});
        }
        std::fclose(out);
        return played;
    }
};

TEST_P(LevelRowsPlayed, EveryServedRowIsWonWithinThreeTries) {
    const TableCase& c = GetParam();
    const content::LevelData& data = content::GetLevelData();
    ASSERT_LT(c.table, static_cast<int>(data.tableTexts.size()));
    int rows = 0;
    for (const auto& row : CsvReader::Parse(data.tableTexts[c.table]))
        if (row.empty() || row[0].empty())
            break;
        else
            ++rows;
    const int handmade = static_cast<int>(data.handmade.size());
    ASSERT_GT(rows, handmade);
    // Level number n (zero-based) is row n; the bot reports n + 1.
    const std::vector<Played> played = Progression(c.variant, rows, rows * 3 + 10);

    std::ostringstream report;
    report << c.variant << " margins (members left for the staircase) by level:";
    int tries = 0, level = 0;
    for (const Played& p : played) {
        if (p.level != level) {
            level = p.level;
            tries = 0;
        }
        ++tries;
        if (p.result == "win") {
            if (level > handmade) report << ' ' << level << ':' << p.finishCounter;
            continue;
        }
        EXPECT_LT(tries, 3) << c.variant << ": level " << level << " lost " << tries
                            << " times in a row (the ring started with " << p.membersStart << ")";
    }
    ASSERT_FALSE(played.empty());
    EXPECT_GE(played.back().level, rows) << c.variant << ": the progression stopped before the last row";
    std::printf("%s\n", report.str().c_str());
}

INSTANTIATE_TEST_SUITE_P(Tables, LevelRowsPlayed,
                         ::testing::Values(TableCase{"C_Control", 0}, TableCase{"C_1", 1}),
                         [](const ::testing::TestParamInfo<TableCase>& p) {
                             return std::string(p.param.variant);
                         });

} // namespace
