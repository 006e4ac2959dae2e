// soak_check DATA_DIR LINES_FILE LEVELS: after `peoplewheel --headless --autoplay --levels LEVELS` ran
// in DATA_DIR (from an empty store) and printed LINES_FILE, checks that
//  - there is one line per level, and each line's "level" is 1 + the wins and skips before it;
//  - each line's "money" (the store's money when the level began) is the last one's minus what the
//    menu spent plus what that level paid and the offline income paid during it; what a level paid is
//    a win's income rounded to a whole number (the base reward) or 2 to 5 times that (the extra
//    reward), a loss's money picked up; and the store's final "money" and "level" close the chain;
//  - the analytics record holds, level by level, a start and then a completion or failure of that
//    level, and the earnings event of each result with the amount the line reports.
// Prints what differs and exits 1; exits 0 when everything agrees.
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/SettingsKeys.h"
#include "platform/storage/Settings.h"

using nlohmann::json;

namespace {

int failures = 0;

void Fail(const std::string& what) {
    if (++failures <= 20) std::fprintf(stderr, "soak: %s\n", what.c_str());
}

std::vector<json> ReadLines(const std::string& path, bool onlyObjects) {
    std::vector<json> out;
    std::ifstream in(path);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || (onlyObjects && line[0] != '{')) continue;
        auto j = json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            Fail(path + " line " + std::to_string(n) + " is not a JSON object");
        else
            out.push_back(std::move(j));
    }
    return out;
}

std::string LevelName(int level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Level-%04d", level);
    return buf;
}

} // namespace

int Check(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: soak_check DATA_DIR LINES_FILE LEVELS\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int levels = std::atoi(argv[3]);
    const auto lines = ReadLines(argv[2], true);
    const auto record = ReadLines(dir + "/analytics.jsonl", false);
    if (static_cast<int>(lines.size()) != levels)
        Fail(std::to_string(lines.size()) + " lines for " + std::to_string(levels) + " levels");

    engine::Settings::Open(dir + "/settings.db");
    const int finalMoney = engine::Settings::GetInt(keys::kMoney, 0);
    const int finalLevel = engine::Settings::GetInt(keys::kLevel, 0);
    engine::Settings::Close();

    // The store, line by line.
    int wins = 0, skips = 0;
    long long money = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const json& l = lines[i];
        const std::string at = "level line " + std::to_string(i + 1) + ": ";
        const bool win = l.value("result", "") == "win";
        if (l.value("level", -1) != wins + skips + 1)
            Fail(at + "\"level\" " + std::to_string(l.value("level", -1)) + ", after " +
                 std::to_string(wins) + " wins and " + std::to_string(skips) + " skips");
        if (l.value("money", -1LL) != money)
            Fail(at + "\"money\" " + std::to_string(l.value("money", -1LL)) +
                 ", the levels before paid up to " + std::to_string(money));
        money = l.value("money", money);
        const double income = l.value("income", 0.0);
        const int picked = l.value("money_picked", 0);
        const long long next = i + 1 < lines.size() ? lines[i + 1].value("money", 0LL) : finalMoney;
        const long long paid = l.value("paid", 0LL);
        if (next != money - l.value("spent", 0LL) + paid + l.value("offline", 0LL))
            Fail(at + "the next level began with " + std::to_string(next) + ", not " + std::to_string(money) +
                 " - spent + paid + offline");
        // The line shows the income to two decimals; the base payout is it rounded to a whole number.
        const std::string reward = l.value("reward", "");
        const double base = std::nearbyint(income);
        const bool paidRight = !win                ? paid == picked
                               : reward == "extra" ? base > 0 && paid % static_cast<long long>(base) == 0 &&
                                                         paid >= 2 * base && paid <= 5 * base
                                                   : std::abs(static_cast<double>(paid) - income) <= 0.51;
        if (!paidRight)
            Fail(at + "paid " + std::to_string(paid) + " for a " + (win ? "win" : "loss") + " (" + reward +
                 ") with income " + std::to_string(income) + " and " + std::to_string(picked) + " picked up");
        money = next;
        wins += win;
        skips += reward == "skip";
    }
    if (finalLevel != wins + skips)
        Fail("the store's level is " + std::to_string(finalLevel) + " after " + std::to_string(wins) +
             " wins and " + std::to_string(skips) + " skips");

    // The analytics record: two progression events a level (its start, then its completion or
    // failure), and the level's earnings event somewhere between its start and the next level's.
    std::vector<size_t> progressions;
    for (size_t k = 0; k < record.size(); ++k)
        if (record[k].value("kind", "") == "progression") progressions.push_back(k);
    if (progressions.size() != 2 * lines.size())
        Fail(std::to_string(progressions.size()) + " progression events for " + std::to_string(lines.size()) +
             " levels");
    for (size_t i = 0; i < lines.size() && 2 * i + 1 < progressions.size(); ++i) {
        const json& l = lines[i];
        const std::string at = "analytics for level line " + std::to_string(i + 1) + ": ";
        const bool win = l.value("result", "") == "win";
        const std::string name = LevelName(l.value("level", 0));
        const json& start = record[progressions[2 * i]];
        const json& end = record[progressions[2 * i + 1]];
        if (start.value("status", "") != "start" || start.value("name", "") != name)
            Fail(at + "no start of " + name + " but " + start.dump());
        if (end.value("status", "") != (win ? "complete" : "fail") || end.value("name", "") != name)
            Fail(at + "no " + (win ? "completion" : "failure") + " of " + name + " but " + end.dump());
        const size_t until = 2 * i + 2 < progressions.size() ? progressions[2 * i + 2] : record.size();
        const std::string item = win ? "CompleteLevel" : "LoseLevel";
        int found = 0;
        double amount = -1;
        for (size_t k = progressions[2 * i]; k < until; ++k)
            if (record[k].value("kind", "") == "resource" && record[k].value("item_type", "") == item) {
                ++found;
                amount = record[k].value("amount", -1.0);
            }
        // A win's event carries the income without its fraction (the extra reward's, the amount paid);
        // a loss's the money picked up.
        const double want = !win                               ? l.value("money_picked", 0)
                            : l.value("reward", "") == "extra" ? l.value("paid", 0.0)
                                                               : l.value("income", 0.0);
        if (found != 1 || (win ? std::abs(amount - want) >= 1.01 : amount != want))
            Fail(at + std::to_string(found) + " " + item + " earnings events, amount " +
                 std::to_string(amount) + " for " + std::to_string(want));
    }

    if (failures) {
        std::fprintf(stderr, "soak: %d disagreements\n", failures);
        return 1;
    }
    std::printf("soak: %zu levels (%d won), money %d, level %d: the store, the lines and the analytics "
                "record agree\n",
                lines.size(), wins, finalMoney, finalLevel);
    return 0;
}

// A file that cannot be read as the soak wrote it is a failed check, said as such.
int main(int argc, char** argv) {
    try {
        return Check(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_check: %s\n", e.what());
        return 1;
    }
}
