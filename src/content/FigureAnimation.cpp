/*
 * Poses a figure's bones by formula instead of from stored animation data. Each clip is a function
 * of time that fills in Euler angles, and Evaluate turns these into one quaternion per bone.
 * Update follows the Animator on the same object: when its state or start time changes, it stores
 * the bones' present rotations, then blends from them to the evaluated pose and writes the result.
 * Clips keep nothing between frames, so the fade data lives in the component. The bones are looked
 * up by name once, on the first update that gets as far as posing.
 */
#include "content/FigureAnimation.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/data/Render.h"

namespace content {

using engine::Vec3;

namespace {

constexpr float kTau = 6.2831853f;

// Euler angles (degrees) per bone; the figure faces +z, so a negative x turn swings a hanging limb
// forward and leans the upper body back, and a positive z turn lifts the right arm (on +x) outward.
using Euler = std::array<Vec3, kFigureBoneCount>;
using Clip = std::function<void(float t, Euler& e)>;

// A sine wave of hz cycles per second, with the phase in radians. S(2, t) repeats every 0.5 s and
// first peaks at t = 0.125.
float S(float hz, float t, float phase = 0) {
    return std::sin(kTau * hz * t + phase);
}
// Keeps the positive half of a wave. Passing s for one limb and -s for the other makes them take
// turns, each resting while the other moves.
float Pos(float v) {
    return v > 0 ? v : 0;
}
// Eases from 0 at a to 1 at b, level at both ends and constant outside them. Smooth(0, 0.9, 0.225)
// has u = 0.25 and gives about 0.16. The two edges must differ, as their distance is the divisor.
float Smooth(float a, float b, float x) {
    const float u = engine::Clamp01((x - a) / (b - a));
    return u * u * (3 - 2 * u);
}

// Arms hang slightly away from the body in every clip.
void RestArms(Euler& e, float out = 8) {
    // Assigns z rather than adding to it, so a clip that wants its own arm spread has to set it
    // after this call.
    e[UpperArmR].z = out;
    e[UpperArmL].z = -out;
}

// Keyed by Animator state name and built on first use. A clip sets only the bones it moves; the
// rest keep the zero angles Evaluate starts from.
const std::map<std::string, Clip>& Clips() {
    static const std::map<std::string, Clip> clips = {
        {"idle",
         [](float t, Euler& e) {
             RestArms(e, 8 + 2 * S(0.5f, t));
             e[Spine2].x = 2 * S(0.5f, t);
             e[Head].x = 1.5f * S(0.5f, t, 1);
             e[Head].y = 5 * S(0.23f, t);
             e[ForearmR].x = e[ForearmL].x = -10;
             e[Hips].z = 1.5f * S(0.25f, t);
         }},
        {"on",
         [](float t, Euler& e) {
             // Each arm swings against the leg on its own side: at s = 1 the right thigh is 42
             // degrees back and the right arm 45 forward. The knees bend between 20 and 75
             // degrees, and their 0.6 phase makes them peak about 0.05 s before the thigh is
             // furthest back.
             const float s = S(2.0f, t);
             RestArms(e, 10);
             e[Spine1].x = 10;
             e[Spine2].y = 8 * s;
             e[Head].y = -6 * s;
             e[Head].x = -6;
             e[ThighR].x = 42 * s;
             e[ThighL].x = -42 * s;
             e[ShinR].x = 20 + 55 * Pos(S(2.0f, t, 0.6f));
             e[ShinL].x = 20 + 55 * Pos(-S(2.0f, t, 0.6f));
             e[FootR].x = -10 * s;
             e[FootL].x = 10 * s;
             e[UpperArmR].x = -45 * s;
             e[UpperArmL].x = 45 * s;
             e[ForearmR].x = e[ForearmL].x = -75;
         }},
        {"climb",
         [](float t, Euler& e) {
             // Opposite arm and leg work together. At s = 1 the left arm reaches to -177 degrees,
             // almost straight up, while the right thigh lifts to -60 and its knee bends to 75.
             const float s = S(1.6f, t);
             e[Spine1].x = 6;
             e[Head].x = -15;
             e[UpperArmR].x = -155 + 22 * s;
             e[UpperArmL].x = -155 - 22 * s;
             e[UpperArmR].z = 12;
             e[UpperArmL].z = -12;
             e[ForearmR].x = -25 + 15 * Pos(s);
             e[ForearmL].x = -25 + 15 * Pos(-s);
             e[ThighR].x = -12 - 48 * Pos(s);
             e[ThighL].x = -12 - 48 * Pos(-s);
             e[ShinR].x = 15 + 60 * Pos(s);
             e[ShinL].x = 15 + 60 * Pos(-s);
         }},
        {"win_1",
         [](float t, Euler& e) {
             // Both arms add the same 18 * s, so they wave to the same side instead of mirroring
             // each other. b runs from 0 to 1 for the knee bounce; at 1, thigh, shin and foot add
             // up to -18 + 34 - 12 = 4 degrees, which keeps the feet nearly level.
             const float s = S(2.2f, t), b = 0.5f + 0.5f * S(2.2f, t, 1.2f);
             e[UpperArmR].z = 150 + 18 * s;
             e[UpperArmL].z = -150 + 18 * s;
             e[ForearmR].z = 12 * s;
             e[ForearmL].z = 12 * s;
             e[Head].x = -12;
             e[Head].z = 6 * s;
             e[Spine1].x = -6 + 4 * b;
             e[ThighR].x = e[ThighL].x = -18 * b;
             e[ShinR].x = e[ShinL].x = 34 * b;
             e[FootR].x = e[FootL].x = -12 * b;
         }},
        {"dance",
         [](float t, Euler& e) {
             // Two beats fall in each sway. At beat = 1 the right arm is raised to 100 degrees and
             // the left lowered to 20, and half a beat later they have swapped.
             const float sway = S(1.0f, t), beat = S(2.0f, t);
             e[Hips].y = 16 * sway;
             e[Spine1].z = 10 * sway;
             e[Spine2].z = -6 * sway;
             e[Head].z = 9 * sway;
             e[Head].x = -4 * beat;
             e[UpperArmR].z = 60 + 40 * beat;
             e[UpperArmL].z = -(60 - 40 * beat);
             e[UpperArmR].x = e[UpperArmL].x = -35;
             e[ForearmR].x = -90 + 30 * beat;
             e[ForearmL].x = -90 - 30 * beat;
             e[ThighR].x = -22 * Pos(beat);
             e[ShinR].x = 38 * Pos(beat);
             e[ThighL].x = -22 * Pos(-beat);
             e[ShinL].x = 38 * Pos(-beat);
         }},
        {"SadIdle",
         [](float t, Euler& e) {
             // The forward bends add up along the spine: 6 + 12 + 10 + 22 puts the head about 50
             // degrees down.
             RestArms(e, 3);
             e[Spine1].x = 6;
             e[Spine1].z = 3 * S(0.4f, t);
             e[Spine2].x = 12;
             e[Neck].x = 10;
             e[Head].x = 22 + 4 * S(0.4f, t, 0.5f);
             e[Head].z = -3 * S(0.4f, t);
             e[UpperArmR].x = e[UpperArmL].x = -6;
             e[ForearmR].x = e[ForearmL].x = -12;
             e[ThighR].x = e[ThighL].x = -4;
             e[ShinR].x = e[ShinL].x = 6;
         }},
        {"lose_1",
         [](float t, Euler& e) {
             // Sinks into hands over the face in the first second, then sobs.
             const float u = Smooth(0.0f, 0.9f, t);
             // The second Smooth holds the sobbing back until the sinking is done at 0.9 s. The
             // clip does not loop: u stays at 1 and only the sob goes on.
             const float sob = 2.5f * S(3.0f, t) * Smooth(0.9f, 1.2f, t);
             e[Spine1].x = 28 * u;
             e[Spine2].x = 10 * u + sob;
             e[Head].x = 22 * u;
             // Upper arm and forearm together turn 180 degrees, which points the forearms up
             // towards the face.
             e[UpperArmR].x = e[UpperArmL].x = -75 * u;
             e[UpperArmR].z = 14 * u;
             e[UpperArmL].z = -14 * u;
             e[ForearmR].x = e[ForearmL].x = -105 * u;
             e[ThighR].x = e[ThighL].x = -16 * u;
             e[ShinR].x = e[ShinL].x = 28 * u;
         }},
    };
    return clips;
}

} // namespace

// Written out by hand, not taken from the map, so a clip added to or removed from Clips() must be
// changed here too.
const std::vector<std::string>& FigureAnimation::ClipNames() {
    static const std::vector<std::string> names = {"on",    "idle",    "climb", "win_1",
                                                   "dance", "SadIdle", "lose_1"};
    return names;
}

bool FigureAnimation::HasClip(const std::string& clip) {
    return Clips().count(clip) > 0;
}

FigurePose FigureAnimation::Evaluate(const std::string& clip, float t) {
    auto it = Clips().find(clip);
    if (it == Clips().end()) {
        static std::set<std::string> warned;
        // The set is shared by all figures, so an unknown name is reported once and not on every
        // frame. The "idle" entry must stay in the map, as the lookup below is used unchecked.
        if (warned.insert(clip).second) engine::LogWarning("figure: no clip '" + clip + "'; playing idle");
        it = Clips().find("idle");
    }
    Euler e{};
    it->second(std::max(0.0f, t), e);
    FigurePose pose;
    for (int i = 0; i < kFigureBoneCount; ++i)
        pose[i] = engine::EulerToQuat(e[i]);
    return pose;
}

// Leaves an empty reference for a bone that is not found, and Update skips it. bound_ is set even
// then, so the search and the warning are not repeated each frame; bones added later are not
// picked up.
bool FigureAnimation::Bind() {
    bool all = true;
    for (int i = 0; i < kFigureBoneCount; ++i) {
        engine::Transform* t = object().transform.Find(kFigureBones[i], true);
        bones_[i] = t ? engine::Ref<engine::SceneObject>(&t->object()) : engine::Ref<engine::SceneObject>();
        all = all && t;
    }
    if (!all) engine::LogWarning("figure '" + object().name + "' lacks some bones; they stay still");
    bound_ = true;
    return all;
}

void FigureAnimation::Update() {
    if (!engine::Engine::Get().render) return;
    auto* animator = GetComponent<engine::Animator>();
    if (!animator || !animator->IsEnabled()) return;
    if (!bound_) Bind();
    const double now = engine::Time::now();
    // Comparing the start time as well as the name catches the same state being triggered again.
    if (animator->state() != state_ || animator->stateStartTime() != stateStart_) {
        // Fade from the pose the bones hold now (none at the very first frame).
        const bool first = stateStart_ < 0;
        // Reads the bones rather than the old clip, so a change in the middle of a fade carries on
        // from the blended pose without a jump.
        for (int i = 0; i < kFigureBoneCount; ++i)
            from_[i] = bones_[i] ? bones_[i]->transform.localRotation() : engine::Quat(1, 0, 0, 0);
        state_ = animator->state();
        stateStart_ = animator->stateStartTime();
        // The fade counts from the start of the state, not from the frame that noticed it: seen
        // 0.1 s late with a crossFade of 0.15, it begins at about 0.67. The very first pose gets a
        // start far in the past and so applies in full at once.
        fadeStart_ = first ? -1e9 : std::min(now, stateStart_);
    }
    // The Animator's speed scales the clip's time only; the fade below runs at normal pace.
    const float t = static_cast<float>((now - stateStart_) * animator->speed);
    const FigurePose pose = Evaluate(state_, t);
    const float w =
        crossFade > 0 ? engine::Clamp01(static_cast<float>((now - fadeStart_) / crossFade)) : 1.0f;
    for (int i = 0; i < kFigureBoneCount; ++i) {
        if (engine::SceneObject* b = bones_[i].get())
            b->transform.SetLocalRotation(w >= 1 ? pose[i] : glm::slerp(from_[i], pose[i], w));
    }
}

} // namespace content
