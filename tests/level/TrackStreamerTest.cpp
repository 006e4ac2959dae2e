// The track streamer in the real game scene: on a long generated level, what lies far ahead of the
// wheel sleeps (buildings and the parts of pieces inactive, the colliders of the solid parts left in
// the physics world, parked and not looked at) and wakes as the wheel comes near; buildings behind the camera
// sleep again; pieces still go 50 units behind the wheel.
#include <gtest/gtest.h>

#include <vector>

#include "game/SettingsKeys.h"
#include "level/FloorConfig.h"
#include "level/NewMapGenerator.h"
#include "level/PieceActivator.h"
#include "level/TrackStreamer.h"
#include "platform/physics/Collider.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class TrackStreamerTest : public GameFixture {
protected:
    // Every building and piece held against where the wheel is now.
    void ExpectSettled() {
        auto& gen = Get<NewMapGenerator>();
        auto& streamer = *TrackStreamer::Current();
        const float wheel = Get<CirlceMover>().transform().position().z;
        int asleep = 0, awake = 0;
        for (Transform* b : gen.buildingsParent->transform.children()) {
            const float z = b->position().z;
            const bool inside = z >= wheel - streamer.sceneryBehind && z < wheel + streamer.sceneryReach;
            EXPECT_EQ(b->object().IsActiveSelf(), inside) << "building at z " << z << ", wheel at " << wheel;
            (inside ? awake : asleep)++;
        }
        EXPECT_GT(awake, 0);
        for (Transform* t : gen.floorParent->transform.children()) {
            auto* config = t->object().GetComponent<FloorConfig>();
            if (!config) continue; // the finish
            const float ahead = t->position().z - wheel;
            EXPECT_LE(-ahead, FloorConfig::kRemoveBehind + 1.0f) << "a piece left behind stays";
            // Checked a step ago: a piece that has just come within reach wakes at the next step.
            const bool far = ahead >= streamer.bodyReach + 1.0f, near = ahead < streamer.bodyReach - 1.0f;
            auto* activator = t->object().GetComponent<PieceActivator>();
            SceneObject* content = activator ? activator->sleeping.get() : nullptr;
            for (Collider* c : t->object().GetComponentsInChildren<Collider>(true)) {
                if (content && c->transform().IsChildOf(content->transform)) continue; // people, money
                if (far) {
                    EXPECT_TRUE(c->IsStill() && c->IsParked() && c->IsInWorld() && !c->object().IsActive())
                        << c->object().name << " of the piece at " << ahead << " ahead";
                }
                if (near) {
                    EXPECT_TRUE(!c->IsStill() && !c->IsParked())
                        << c->object().name << " of the piece at " << ahead << " ahead";
                }
            }
            if (far) ++asleep;
        }
        EXPECT_GT(asleep, 0) << "nothing far enough ahead to sleep";
    }
};

TEST_F(TrackStreamerTest, FarTrackSleepsAndWakesAsTheWheelComes) {
    Settings::SetInt(keys::kLevel, 100000); // generated
    Launch();
    auto& gen = Get<NewMapGenerator>();
    gen.targetLevelDistance = 1500; // the builder's next step lays the rest
    for (Transform* b : std::vector<Transform*>(gen.buildingsParent->transform.children()))
        SceneObject::Destroy(b->object());
    gen.SpawnBuildings();
    Seconds(0.6); // two steps of the builder lay the rest, then the finish; the last pieces start
    ASSERT_GE(gen.currentLevelDistance, 1500);
    ExpectSettled();

    Tap({360, 900});
    ASSERT_TRUE(RunUntil([&] { return Get<CirlceMover>().transform().position().z > 260; }, 30))
        << "the wheel did not roll far enough";
    ExpectSettled();
}

} // namespace
