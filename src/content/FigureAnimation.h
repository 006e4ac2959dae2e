#pragma once
// Procedural clips for the figures: the clip named like the figure's Animator state plays on the
// bones' local rotations ("on" run, "idle", "climb", "win_1", "dance", "SadIdle", "lose_1"; any
// other state plays "idle"). A change of state, or the same state triggered again, cross-fades from
// the pose of that moment into the new clip. Only the bones' local rotations are written; a figure
// whose Animator was removed (the up-pose copy of a member) keeps whatever pose it was given.
// Figures only animate while frames are drawn (a renderer is plugged into the engine): headless,
// where no camera shows them, they hold their pose. Nothing of the game reads the bones' poses.
#include <array>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace content {

// The bones of a figure, each a child object named so (see Figures.h for the hierarchy).
inline constexpr std::array<const char*, 17> kFigureBones = {
    "hips",      "spine.001", "spine.002",   "neck",      "head",   "upper_arm.L",
    "forearm.L", "hand.L",    "upper_arm.R", "forearm.R", "hand.R", "thigh.L",
    "shin.L",    "foot.L",    "thigh.R",     "shin.R",    "foot.R"};
constexpr int kFigureBoneCount = static_cast<int>(kFigureBones.size());
// Indices into kFigureBones.
enum FigureBone : int {
    Hips,
    Spine1,
    Spine2,
    Neck,
    Head,
    UpperArmL,
    ForearmL,
    HandL,
    UpperArmR,
    ForearmR,
    HandR,
    ThighL,
    ShinL,
    FootL,
    ThighR,
    ShinR,
    FootR
};
static_assert(FootR + 1 == kFigureBoneCount);
using FigurePose = std::array<engine::Quat, kFigureBoneCount>;

class FigureAnimation : public engine::Component {
public:
    float crossFade = 0.15f; // seconds

    // Poses are only seen in drawn frames: headless, figures stay out of the frame's Update walk.
    static constexpr bool kUpdatesOnlyWhenDrawn = true;
    void Update() override;

    static const std::vector<std::string>& ClipNames();
    static bool HasClip(const std::string& clip);
    // The pose of a clip `t` seconds after it started (an unknown clip gives the idle pose).
    static FigurePose Evaluate(const std::string& clip, float t);

private:
    bool Bind();

    std::array<engine::Ref<engine::SceneObject>, kFigureBoneCount> bones_{};
    bool bound_ = false;
    FigurePose from_{};
    std::string state_;
    double stateStart_ = -1;
    double fadeStart_ = -1;
};

} // namespace content
