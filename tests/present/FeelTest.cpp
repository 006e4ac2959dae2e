// The run's effects in the real game scene: a person joining pops, a purchase pops its button and
// counts the money down while the label keeps the true amount, and the swipe hand goes at the first
// drag. What the effects must never do (change the game) is checked by the recorded run.
#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "platform/services/AdMediation.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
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

// A launch stretches the ring (as drawn), the hard landing after it squashes the ring and shakes the
// camera (as drawn), then both settle; the ring holder's own transform is what the game made it.
TEST_F(FeelTest, ALaunchStretchesAndAHardLandingSquashesAndShakes) {
    Launch();
    auto& feel = Get<WheelFeel>();
    auto& mover = Get<CirlceMover>();
    Press({360, 900});
    Seconds(0.5);
    ASSERT_TRUE(feel.holder && feel.camera);
    // Thrown up as a trampoline would (harder), it comes down fast and the track stops it.
    mover.myRb->SetVelocity({0, 26, 17});
    ASSERT_TRUE(RunUntil([&] { return feel.squash() > 0.1f; }, 1)) << "stretched on the way up";
    ASSERT_TRUE(RunUntil([&] { return mover.myRb->velocity().y < WheelFeel::kHardLanding; }, 4));
    ASSERT_TRUE(RunUntil([&] { return feel.squash() < -0.05f; }, 3)) << "squashed on landing";
    EXPECT_GT(feel.shake(), 0.2f);
    auto* ring = feel.holder->GetComponent<DrawOffset>();
    auto* view = feel.camera->GetComponent<DrawOffset>();
    ASSERT_TRUE(ring && view);
    EXPECT_LT(ring->scale.y, 1.0f);
    EXPECT_GT(ring->scale.x, 1.0f);
    EXPECT_EQ(feel.holder->transform.localScale(), Vec3(1));
    EXPECT_GT(glm::length(view->position) + std::abs(1 - std::abs(view->rotation.w)), 1e-4f);
    Seconds(1.5);
    EXPECT_NEAR(ring->scale.y, 1.0f, 1e-3f);
    EXPECT_NEAR(glm::length(view->position), 0.0f, 1e-3f);
    Release();
}

TEST_F(FeelTest, APurchasePopsAndCountsTheMoneyDown) {
    Settings::SetInt(keys::kMoney, 1000);
    Launch();
    SceneObject* label = SceneObject::FindByName("MoneyPill");
    ASSERT_NE(label, nullptr);
    Text* amount = label->GetComponentInChildren<Text>();
    SceneObject* twinObject = SceneObject::FindByName("MoneyCountTwin");
    ASSERT_NE(twinObject, nullptr);
    Text* twin = twinObject->GetComponent<Text>();
    ASSERT_TRUE(Click("UpgradeUnitsButton"));
    const int left = Settings::GetInt(keys::kMoney, 0);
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
    Settings::SetInt(keys::kLevel, 3);
    Launch();
    SceneObject* hand = SceneObject::FindByName("SwipeHand");
    EXPECT_TRUE(!hand || !hand->IsActive());
}

// The swipe hand and the hints sit above the upgrade panels, with or without a banner along the bottom
// (over one the panels rise, and what sits above them rises too).
TEST_F(FeelTest, TheMenuHandAndHintsStayClearOfTheUpgradePanels) {
    for (bool banner : {false, true}) {
        SCOPED_TRACE(banner ? "with a banner" : "without a banner");
        TearDown();
        SetUp();
        if (banner) AllowBanner();
        Launch();
        Seconds(3.1); // the ads have loaded and the banner shows
        ASSERT_EQ(AdMediation::VisibleBanner().has_value(), banner);
        auto rect = [](const char* name) {
            SceneObject* o = SceneObject::FindByName(name);
            EXPECT_TRUE(o && o->IsActive()) << name;
            return o ? o->GetComponent<UIRect>()->ReferenceRect() : Rect{};
        };
        float panelsTop = 1e9f, panelsBottom = 0;
        for (const char* name : {"UpgradeUnitsButton", "UpgradeIncomeButton"}) {
            const Rect r = rect(name);
            panelsTop = std::min(panelsTop, r.y);
            panelsBottom = std::max(panelsBottom, r.y + r.h);
        }
        EXPECT_LE(panelsBottom, banner ? 1175.0f : 1250.0f);
        for (const char* name : {"TapToPlay", "SteerHint"}) {
            const Rect r = rect(name);
            EXPECT_LE(r.y + r.h, panelsTop) << name;
        }
        float handBottom = 0; // over a second of its swing
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            const Rect r = rect("SwipeHand");
            handBottom = std::max(handBottom, r.y + r.h);
        }
        EXPECT_LE(handBottom, panelsTop);
    }
}

} // namespace
