// The autoplay bot's human profile: it steers a reaction time after the perfect bot would, its aim
// wanders about the line it plans (and repeats with its seed), and the program takes the profile on
// its command line, repeating a run with the same --seed.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "app/AutoPlayer.h"
#include "content/LevelPieces.h"
#include "game/MainController.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "support/GameFixture.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class BotProfileTest : public GameFixture {
protected:
    // Starts a run with `profile` and holds the wheel on an empty track (nothing to steer for).
    void StartHeld(app::AutoPlayer& bot) {
        Launch();
        for (int f = 0; f < 1200 && !Get<MainController>().isGame; ++f) {
            bot.BeforeFrame();
            Frames(1);
        }
        ASSERT_TRUE(Get<MainController>().isGame);
        HoldWheel();
        ClearPeople();
        for (const char* tag : {"money", "trampoline"})
            for (SceneObject* o : SceneObject::FindAllByTag(tag))
                SceneObject::DestroyNow(*o);
    }
    // The steering target, once a frame for `seconds`.
    std::vector<float> Steering(app::AutoPlayer& bot, double seconds) {
        std::vector<float> out;
        for (double end = Time::now() + seconds; Time::now() < end;) {
            bot.BeforeFrame();
            Frames(1);
            out.push_back(Get<CirlceMover>().lastTargetPos);
        }
        return out;
    }
    // Seconds from a person appearing 20 ahead on the right until the steering target passes 0.5.
    double Reaction(const app::AutoPlayer::Profile& profile) {
        std::FILE* out = std::tmpfile();
        app::AutoPlayer bot(1, app::AutoPlayer::ConsentAnswer::Both, out);
        bot.SetProfile(profile, 7);
        StartHeld(bot);
        Steering(bot, 1.0);
        const Vec3 w = Get<CirlceMover>().transform().position();
        Spawn(content::PersonTemplate(), Vec3(3, w.y, w.z + 20));
        const double shown = Time::now();
        double moved = -1;
        for (int f = 0; f < 180 && moved < 0; ++f) {
            bot.BeforeFrame();
            Frames(1);
            if (Get<CirlceMover>().lastTargetPos > 0.5f) moved = Time::now() - shown;
        }
        std::fclose(out);
        TearDown();
        SetUp();
        return moved;
    }
};

TEST_F(BotProfileTest, TheHumanSteersAReactionTimeLate) {
    app::AutoPlayer::Profile late = *app::AutoPlayer::ProfileFor("human");
    late.aimNoise = 0; // the delay alone
    const double perfect = Reaction(*app::AutoPlayer::ProfileFor("perfect"));
    const double human = Reaction(late);
    ASSERT_GT(perfect, 0);
    EXPECT_NEAR(human - perfect, late.reaction, 0.05);
}

TEST_F(BotProfileTest, TheHumanAimWandersAndRepeatsWithItsSeed) {
    auto sample = [&](const std::string& name, std::uint64_t seed) {
        std::FILE* out = std::tmpfile();
        app::AutoPlayer bot(1, app::AutoPlayer::ConsentAnswer::Both, out);
        bot.SetProfile(*app::AutoPlayer::ProfileFor(name), seed);
        StartHeld(bot);
        std::vector<float> s = Steering(bot, 8);
        std::fclose(out);
        TearDown();
        SetUp();
        return s;
    };
    auto spread = [](const std::vector<float>& v) {
        double sum = 0, sq = 0;
        for (float x : v) {
            sum += x;
            sq += static_cast<double>(x) * x;
        }
        const double mean = sum / static_cast<double>(v.size());
        return std::sqrt(std::max(0.0, sq / static_cast<double>(v.size()) - mean * mean));
    };
    const auto perfect = sample("perfect", 1);
    const auto human = sample("human", 1);
    EXPECT_EQ(spread(perfect), 0);
    // The aim's offset spreads about 0.6 either way; the finger follows it to within half a unit.
    EXPECT_GT(spread(human), 0.2);
    EXPECT_LT(spread(human), 1.5);
    EXPECT_EQ(sample("human", 1), human);
    EXPECT_NE(sample("human", 2), human);
}

// The program's --autoplay-profile: human runs repeat with their --seed; other names are refused.
TEST(BotProfileProgramTest, TheProfileComesFromTheCommandLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("pw-profile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto run = [&](const std::string& args, int n) {
        const auto data = dir / ("data" + std::to_string(n));
        const std::string out = (dir / ("out" + std::to_string(n))).string();
        const std::string cmd = std::string("\"") + PEOPLEWHEEL + "\" " + args + " --data-dir \"" +
                                data.string() + "\" >\"" + out + "\" 2>&1";
        const int rc = std::system(cmd.c_str());
        std::ifstream in(out);
        std::string lines;
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find(", \"wall_seconds\"");
            if (at != std::string::npos) line.erase(at, line.find(", \"money\"") - at); // the machine's
            lines += line + "\n";
        }
        return std::make_pair(WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, lines);
    };
    const std::string human = "--headless --autoplay --levels 3 --seed 4 --autoplay-profile human";
    const auto first = run(human, 1), second = run(human, 2);
    EXPECT_EQ(first.first, 0);
    EXPECT_EQ(std::count(first.second.begin(), first.second.end(), '\n'), 3) << first.second;
    EXPECT_EQ(first.second, second.second);
    const auto bad = run("--headless --autoplay --autoplay-profile sloppy", 3);
    EXPECT_EQ(bad.first, 2);
    EXPECT_NE(bad.second.find("--autoplay-profile takes perfect or human"), std::string::npos) << bad.second;
    std::filesystem::remove_all(dir);
}

} // namespace
