// The run's effects in the real game scene: a person joining pops, a purchase pops its button and
// counts the money down while the label keeps the true amount, and the swipe hand goes at the first
// drag. What the effects must never do (change the game) is checked by the recorded run.
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/ParticleController.h"
#include "wheel/WheelFeel.h"

using namespace engine;

namespace {

class FeelTest : public GameFixture {};

TEST_F(FeelTest, APersonJoiningPopsAndTheCountShowsAboveTheRing) {
    Launch();
    auto& ring = Get<CircleStack>();
    auto& feel = Get<WheelFeel>();
    Press({360, 900});
    const size_t before = ring.myParticles.size();
    ASSERT_TRUE(RunUntil([&] { return ring.myParticles.size() > before; }, 15));
    SceneObject* joined = ring.myParticles.back().get();
    ASSERT_NE(joined, nullptr);
    Frames(2);
    auto* drawn = joined->GetComponent<DrawOffset>();
    ASSERT_NE(drawn, nullptr);
    EXPECT_GT(drawn->scale.x, 1.05f) << "the pop";
    EXPECT_EQ(joined->transform.localScale(), Vec3(1)) << "what the game sees keeps its size";
    ASSERT_TRUE(feel.countLabel);
    EXPECT_EQ(feel.countLabel->text, std::to_string(ring.myParticles.size()));
    Seconds(1);
    EXPECT_EQ(drawn->scale, Vec3(1)) << "settled";
    Release();
}

TEST_F(FeelTest, APurchasePopsAndCountsTheMoneyDown) {
    Settings::SetInt("money", 1000);
    Launch();
    SceneObject* label = SceneObject::FindByName("MoneyPill");
    ASSERT_NE(label, nullptr);
    Text* amount = label->GetComponentInChildren<Text>();
    SceneObject* twinObject = SceneObject::FindByName("MoneyCountTwin");
    ASSERT_NE(twinObject, nullptr);
    Text* twin = twinObject->GetComponent<Text>();
    ASSERT_TRUE(Click("UpgradeUnitsButton"));
    const int left = Settings::GetInt("money", 0);
    ASSERT_LT(left, 1000);
    Frames(10);
    EXPECT_EQ(amount->text, std::to_string(left)) << "the label holds the true amount throughout";
    ASSERT_FALSE(twin->text.empty());
    const int shown = std::stoi(twin->text);
    EXPECT_GT(shown, left);
    EXPECT_LT(shown, 1000);
    EXPECT_EQ(amount->color.a, 0.0f) << "hidden under the count";
    Seconds(1);
    EXPECT_TRUE(twin->text.empty());
    EXPECT_EQ(amount->color.a, 1.0f);
}

TEST_F(FeelTest, TheSwipeHandShowsOnEarlyLevelsUntilTheFirstDrag) {
    Launch();
    SceneObject* hand = SceneObject::FindByName("SwipeHand");
    ASSERT_NE(hand, nullptr);
    Frames(5);
    EXPECT_TRUE(hand->IsActive());
    Press({360, 900});
    Frames(5);
    EXPECT_TRUE(hand->IsActive()) << "a tap starts the run; the hand stays until a drag";
    Move({420, 900});
    Frames(3);
    EXPECT_FALSE(hand->IsActive());
    Release();
}

TEST_F(FeelTest, NoSwipeHandFromTheFourthLevelOn) {
    Settings::SetInt("level", 3);
    Launch();
    SceneObject* hand = SceneObject::FindByName("SwipeHand");
    EXPECT_TRUE(!hand || !hand->IsActive());
}

} // namespace
