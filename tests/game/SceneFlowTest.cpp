// Scene flow: the fade's single request, the result scenes' bookkeeping, the continue button, the
// pause panel and the sound setting.
#include <string>
#include <vector>

#include "game/AudioChecker.h"
#include "game/FadeController.h"
#include "game/LoseController.h"
#include "game/MainController.h"
#include "game/PauseScreen.h"
#include "game/SettingsKeys.h"
#include "level/ColorController.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Scene.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "services/SDKManager.h"
#include "support/GameFixture.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class SceneFlowTest : public GameFixture {};

TEST_F(SceneFlowTest, TheFirstFadeRequestWins) {
    Launch();
    auto& fade = Get<FadeController>();
    fade.SetAnimOn("Win");
    fade.SetAnimOn("Lose");
    EXPECT_EQ(fade.nextSceneName, "Win");
    EXPECT_TRUE(fade.isTransition);
    Seconds(0.2);
    EXPECT_EQ(ActiveSceneName(), "Main"); // the fade in is still under way
    ASSERT_TRUE(RunUntil([&] { return ActiveSceneName() != "Main"; }, 2));
    EXPECT_EQ(ActiveSceneName(), "Win");
    Frames(1);
    EXPECT_FALSE(Get<FadeController>().isTransition); // the new scene's overlay starts idle
}

TEST_F(SceneFlowTest, GameFadeTakesThePeopleColour) {
    Launch();
    // The shared people material keeps its colour across scenes until the palette paints it again:
    // the overlay must take it after that.
    const Color stale{0.1f, 0.2f, 0.3f, 1};
    Get<ColorController>().humanMat->color = stale;
    LoadAndStart("Main");
    const Color people = Get<ColorController>().humanMat->color;
    ASSERT_NE(people, stale);
    EXPECT_EQ(Get<FadeController>().GetComponent<Image>()->color, people);
}

TEST_F(SceneFlowTest, GameFadeStandsStillWhileTimeStandsStill) {
    Launch();
    Get<FadeController>().SetAnimOn("Lose");
    Time::SetScale(0);
    Seconds(3);
    EXPECT_EQ(ActiveSceneName(), "Main");
    Time::SetScale(1);
    EXPECT_TRUE(RunUntil([&] { return ActiveSceneName() == "Lose"; }, 2));
}

TEST_F(SceneFlowTest, LoseTextDropsTheFraction) {
    struct Case {
        bool stored;
        float progress;
        const char* text;
    };
    for (const Case& c : {Case{true, 0.999f, "99% 完成"}, Case{true, 1.0f, "100% 完成"},
                          Case{true, 0.5f, "50% 完成"}, Case{false, 0, "0% 完成"}}) {
        SCOPED_TRACE(c.text);
        if (c.stored)
            Settings::SetFloat(keys::kLastProgress, c.progress);
        else
            Settings::DeleteKey(keys::kLastProgress);
        EXPECT_EQ(LoseController::ProgressText(Settings::GetFloat(keys::kLastProgress, 0.0f)), c.text);
    }
}

TEST_F(SceneFlowTest, WinAdvancesTheLevelAndReportsIt) {
    Settings::SetInt(keys::kHasAnalyticsConsent, 1);
    Launch();
    auto& hub = *Quorvex::SDKManager::Instance;
    Analytics::Reset();
    Analytics::Initialize();
    LoadAndStart("Win");
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 1);
    EXPECT_EQ(Progressions(), std::vector<std::string>{"complete Level-0001"});
    EXPECT_EQ(Settings::GetInt(keys::kTotalGames, -1), hub.totalGames); // stored by OnLevelComplete

    // The base reward (shown after a second without an advertisement) goes back to the game scene,
    // at the next level, with a click.
    Seconds(1.1);
    ASSERT_TRUE(Click("BaseRewardButton"));
    EXPECT_EQ(AudioListener::PlayCount("click"), 1);
    Frames(2);
    EXPECT_EQ(ActiveSceneName(), "Main");
    EXPECT_EQ(Get<MainController>().levelNumberText->text, "关卡 2");
}

// A level counter at the top of the int range stays there (no wrap to a negative level) through a win,
// a loss and the next game scene.
TEST_F(SceneFlowTest, TheLevelCounterStopsAtTheTopOfItsRange) {
    Settings::SetInt(keys::kHasAnalyticsConsent, 1);
    Settings::SetInt(keys::kLevel, 2147483647);
    Launch();
    Analytics::Reset();
    Analytics::Initialize();
    LoadAndStart("Win");
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 2147483647);
    LoadAndStart("Lose");
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 2147483647);
    EXPECT_EQ(Progressions(),
              (std::vector<std::string>{"complete Level-2147483647", "fail Level-2147483647"}));
    LoadAndStart("Main");
    EXPECT_EQ(Get<MainController>().levelNumberText->text, "关卡 2147483648");
}

TEST_F(SceneFlowTest, LoseKeepsTheLevelAndShowsTheProgress) {
    Settings::SetInt(keys::kLevel, 4);
    Settings::SetFloat(keys::kLastProgress, 0.42f);
    Settings::SetInt(keys::kAudio, 0);
    Launch();
    Analytics::Reset();
    Analytics::Initialize();
    const int before = Quorvex::SDKManager::Instance->totalGames;
    LoadAndStart("Lose");
    EXPECT_EQ(Settings::GetInt(keys::kLevel, -1), 4);
    EXPECT_EQ(Progressions(), std::vector<std::string>{"fail Level-0005"});
    EXPECT_EQ(Settings::GetInt(keys::kTotalGames, -1), before);
    EXPECT_EQ(Get<LoseController>().txtMain->text, "42% 完成");
    Seconds(0.6);
    ASSERT_TRUE(Click("ContinueButton"));
    EXPECT_EQ(AudioListener::PlayCount("click"), 0); // sound is off
    Frames(2);
    EXPECT_EQ(Get<MainController>().levelNumberText->text, "关卡 5");
}

TEST_F(SceneFlowTest, PauseFreezesOnlyAfterTheFirstSecond) {
    Launch();
    Engine::Get().AppPause(true);
    Engine::Get().AppPause(false);
    EXPECT_EQ(Time::scale(), 1.0f);
    EXPECT_FALSE(SceneObject::FindByName("PausePanel"));

    Tap({360, 640}); // the run starts
    Seconds(1.0);
    Engine::Get().AppPause(true);
    Engine::Get().AppPause(false);
    EXPECT_EQ(Time::scale(), 0.0f);
    ASSERT_TRUE(SceneObject::FindByName("PausePanel"));
    const float z = Get<CirlceMover>().transform().position().z;
    Seconds(2);
    EXPECT_FLOAT_EQ(Get<CirlceMover>().transform().position().z, z); // frozen behind the panel
    Tap({360, 300});
    EXPECT_EQ(Time::scale(), 1.0f);
    EXPECT_FALSE(SceneObject::FindByName("PausePanel"));
    Seconds(0.5);
    EXPECT_GT(Get<CirlceMover>().transform().position().z, z + 5);
}

TEST_F(SceneFlowTest, AudioCheckerFollowsTheStore) {
    Settings::SetInt(keys::kAudio, 0);
    Launch();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    Settings::SetInt(keys::kAudio, 1);
    Get<AudioChecker>().SetAudio();
    EXPECT_EQ(AudioListener::volume(), 1.0f);
    Settings::SetInt(keys::kAudio, 7); // any other value is off
    Get<AudioChecker>().SetAudio();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
}

} // namespace
