// A run played by a pointer script through the same path the program uses: the press starts the
// run, the drags steer the wheel along the level's track.
#include <optional>
#include <string>

#include "game/MainController.h"
#include "platform/input/ScriptedInput.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class ScriptedRunTest : public GameFixture {};

TEST_F(ScriptedRunTest, PressAndDragsPlayARun) {
    std::string error;
    auto script = ScriptedInput::Parse("# start, steer right, then left\n"
                                       "20 press 360 900\n"
                                       "40 move 380 900\n"
                                       "44 move 420 900\n"
                                       "60 release\n"
                                       "80 press 420 900\n"
                                       "84 move 380 900\n"
                                       "88 move 340 900\n"
                                       "92 move 300 900\n"
                                       "110 release\n",
                                       error);
    ASSERT_TRUE(script) << error;
    Launch(); // two frames
    float rightmost = 0;
    for (long long frame = 3; frame <= 180; ++frame) {
        script->Apply(frame);
        Frames(1);
        if (frame == 19) {
            EXPECT_FALSE(Get<MainController>().isGame);
        }
        if (frame == 70) rightmost = Get<CirlceMover>().lastTargetPos;
    }
    auto& mover = Get<CirlceMover>();
    EXPECT_TRUE(Get<MainController>().isGame);
    EXPECT_GT(rightmost, 0.5f);
    EXPECT_LT(mover.lastTargetPos, rightmost);
    EXPECT_GT(mover.transform().position().z, 17.0f * 2.0f); // about 2.6 s of running
    EXPECT_FALSE(Get<CircleStack>().myParticles.empty());
}

} // namespace
