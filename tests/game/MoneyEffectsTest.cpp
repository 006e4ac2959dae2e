// The money effects: the win coin burst with its thrown money pieces, and the offline-income coins.
#include <cmath>
#include <string>

#include "game/CoinController.h"
#include "game/FadeController.h"
#include "game/MainController.h"
#include "game/MoneyEmitter.h"
#include "game/MoneyPrefab.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "platform/services/Haptics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class MoneyEffectsTest : public GameFixture {};

// The burst throws 50 pieces, one a frame after 0.4 s, counting the run's money label up by one for
// each, with a rigid pulse each only when "vibro" is 1; 2 s after the last it fades to "Win".
TEST_F(MoneyEffectsTest, WinCoinBurst) {
    for (int vibro : {0, 1}) {
        SCOPED_TRACE(vibro);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kVibro, vibro);
        Settings::SetInt(keys::kMoney, 120);
        Launch();
        auto& emitter = Get<MoneyEmitter>();
        auto& mover = Get<CirlceMover>();
        auto& ring = Get<CircleStack>();
        auto& cntrl = Get<MainController>();
        auto& fade = Get<FadeController>();
        Transform& spawn = emitter.spawnPoint->transform;
        HoldWheel(); // the run goes on, the wheel stays where it is
        cntrl.isGame = true;
        const int ringRoutines = ring.RunningRoutineCount();
        const int pulses = Haptics::rigidCount();

        emitter.SetAnimation();
        EXPECT_EQ(emitter.myAnim->state(), "open");
        EXPECT_EQ(ring.RunningRoutineCount(), ringRoutines + 1); // its "SetWinAnimation"
        Seconds(0.38);
        EXPECT_EQ(spawn.childCount(), 0);
        EXPECT_EQ(mover.txtMoney->text, "120");

        int thrown = 0;
        bool fresh = true, inPlace = true, disabled = true;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (spawn.childCount() > thrown) {
                    EXPECT_EQ(spawn.childCount(), thrown + 1); // one a frame
                    thrown = spawn.childCount();
                    SceneObject& piece = spawn.GetChild(thrown - 1)->object();
                    fresh = fresh && piece.transform.localScale() == Vec3(0.001f);
                    const Vec3 d = piece.transform.position() - spawn.position();
                    inPlace = inPlace && std::abs(d.x) < 1e-4f && std::abs(d.y - 1) < 1e-4f &&
                              std::abs(d.z) <= 0.75f + 1e-4f;
                    disabled = disabled && !piece.GetComponent<Collider>()->IsEnabled() &&
                               piece.GetComponent<RigidBody>() && piece.GetComponent<MoneyPrefab>();
                }
                return thrown == MoneyEmitter::kPieces;
            },
            2));
        EXPECT_TRUE(fresh);
        EXPECT_TRUE(inPlace);
        EXPECT_TRUE(disabled);
        EXPECT_EQ(mover.initMoney, 170);
        EXPECT_EQ(mover.txtMoney->text, "170");
        EXPECT_EQ(Haptics::rigidCount() - pulses, vibro * MoneyEmitter::kPieces);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 120); // only the label counts

        // Thrown upward at 23, sideways at whole numbers from -7 to 6.
        const Vec3 v = spawn.GetChild(0)->object().GetComponent<RigidBody>()->velocity();
        EXPECT_GT(v.y, 5.0f); // 23, less about 0.8 s of gravity
        EXPECT_LT(v.y, 23.0f);
        for (float side : {v.x, v.z}) {
            EXPECT_EQ(side, std::round(side));
            EXPECT_GE(side, -7.0f);
            EXPECT_LE(side, 6.0f);
        }

        Seconds(1.9);
        EXPECT_TRUE(cntrl.isGame);
        EXPECT_FALSE(fade.isTransition);
        Seconds(0.15);
        EXPECT_FALSE(cntrl.isGame);
        EXPECT_TRUE(fade.isTransition);
        EXPECT_EQ(fade.nextSceneName, "Win");
        EXPECT_EQ(spawn.childCount(), MoneyEmitter::kPieces); // the pieces stay until the scene goes
    }
}

// A money piece that has not been thrown spins about the vertical at 200 degrees a second.
TEST_F(MoneyEffectsTest, MoneyPieceSpins) {
    Launch();
    SceneObject* piece = Spawn(Get<MoneyEmitter>().moneyPrefab, nullptr, {0, -50, 0});
    ASSERT_TRUE(piece);
    Frames(1); // its first frame: Start, then the first turn
    const float y0 = piece->transform.eulerAngles().y;
    Frames(30);
    EXPECT_NEAR(piece->transform.eulerAngles().y - y0, 100.0f, 1e-2f);
    piece->GetComponent<MoneyPrefab>()->isMoveInDirection = true;
    const float y1 = piece->transform.eulerAngles().y;
    Frames(10);
    EXPECT_EQ(piece->transform.eulerAngles().y, y1);
}

// An offline-income coin: a random delay, the way to its middle point, a pause of 1 s, a light pulse
// (whatever "vibro" says), the way to its target while it shrinks, and it is gone.
TEST_F(MoneyEffectsTest, CoinFlight) {
    struct Case {
        const char* name;
        Vec3 start, middle, target;
    };
    for (const Case& c : {Case{"far", {0, 0, 0}, {100, 50, 0}, {230, 562, 0}},
                          Case{"at its middle", {0, 0, 0}, {6, 5, 0}, {230, 562, 0}},
                          Case{"target at its middle", {0, 0, 0}, {6, 5, 0}, {3, 3, 0}}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Settings::SetInt(keys::kVibro, 0);
        Launch();
        SceneObject* parent = SceneObject::FindByName("Coins");
        ASSERT_TRUE(parent);
        SceneObject* coin = Spawn(Templates::Get("Coin"), &parent->transform, parent->transform.position());
        ASSERT_TRUE(coin);
        coin->transform.SetLocalPosition(c.start);
        auto* cc = coin->GetComponent<CoinController>();
        cc->middlePosition = c.middle;
        cc->targetPosition = c.target;
        const Ref<SceneObject> alive(coin);
        const bool nearMiddle = glm::distance(c.start, c.middle) <= CoinController::kNear;
        const bool targetNearMiddle = glm::distance(c.middle, c.target) <= CoinController::kNear;

        const double t0 = Time::now();
        double pulseAt = -1, goneAt = -1;
        bool movedBeforePulse = false, shrank = false, nearMiddleAtPulse = false;
        Vec3 before = c.start; // where the coin was at the end of the previous frame
        ASSERT_TRUE(RunUntil(
            [&] {
                if (pulseAt < 0 && Haptics::lightCount() > 0) {
                    // The pulse and the first step toward the target come in the same frame.
                    pulseAt = Time::now() - t0;
                    nearMiddleAtPulse = glm::distance(before, c.middle) <= CoinController::kNear;
                }
                if (alive) before = alive->transform.localPosition();
                if (!alive) {
                    goneAt = Time::now() - t0;
                    return true;
                }
                if (pulseAt < 0 && alive->transform.localPosition() != c.start) movedBeforePulse = true;
                if (alive->transform.localScale().x < 1) shrank = true;
                return false;
            },
            10));
        EXPECT_EQ(Haptics::lightCount(), 1);
        EXPECT_TRUE(nearMiddleAtPulse);
        EXPECT_EQ(movedBeforePulse, !nearMiddle);
        if (nearMiddle) {
            // The random delay (up to 0.49 s) and the pause.
            EXPECT_GE(pulseAt, 1.0);
            EXPECT_LE(pulseAt, 1.5 + 1e-6);
        }
        if (targetNearMiddle) {
            EXPECT_NEAR(goneAt, pulseAt, 1e-9); // destroyed right after its pause and step
            EXPECT_FALSE(shrank);
        } else {
            EXPECT_GT(goneAt, pulseAt);
            EXPECT_TRUE(shrank);
        }
    }
}

} // namespace
