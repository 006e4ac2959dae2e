// Figures: the skeleton every model shares, the clothes tint, and the procedural clips answering the
// Animator's triggers with a cross-fade.
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <set>
#include <string>

#include "content/FigureAnimation.h"
#include "content/Figures.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/render/data/Render.h"
#include "support/HeadlessGame.h"

using namespace engine;
using content::FigureAnimation;
using content::kFigureBones;

namespace {

// Returns the angle in degrees of the turn that takes one rotation to the other, between 0 and
// 180. The absolute value is needed because q and -q are the same rotation, and the clamp to 1
// keeps rounding from pushing acos into NaN. For a 90 degree turn the dot product is 0.7071, acos
// gives 45 degrees, and doubling gives 90.
float AngleBetween(const Quat& a, const Quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

class FigureTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        SceneManager::ClearRegistry();
        SceneManager::Register("Figures", [this](Scene&) {
            auto& holder = SceneObject::Create("holder");
            for (int m = 0; m < content::kFigureModelCount; ++m) {
                // Only model 1 gets the body material, which lets the material test tell dressed
                // from undressed models. Pushing in loop order makes figures[m] model m, and the
                // tests index by that.
                auto& f = content::BuildFigure(holder, m, m == 1 ? body : nullptr);
                figures.push_back(&f);
            }
        });
        Engine::Get().render = [] {}; // figures animate in drawn frames only
        LoadScene("Figures");
        Frames(1);
    }

    // The result of the lookup is dereferenced unchecked, so the name must exist under the figure.
    Transform& Bone(SceneObject& figure, const char* name) { return *figure.transform.Find(name, true); }
    // Gives the worst bone's error in degrees rather than an average, so a single wrong bone
    // cannot hide among many right ones. The pose must be in kFigureBones order, since both are
    // read with the same index.
    float PoseError(SceneObject& figure, const content::FigurePose& pose) {
        float worst = 0;
        for (int i = 0; i < content::kFigureBoneCount; ++i)
            worst = std::max(worst, AngleBetween(Bone(figure, kFigureBones[i]).localRotation(), pose[i]));
        return worst;
    }

    MaterialRef body = MakeMaterial("humanMat", Color(0.1f, 0.7f, 0.3f, 1));
    // Filled by the scene builder during SetUp; these pointers do not own the figures.
    std::vector<SceneObject*> figures;
};

TEST_F(FigureTest, EveryModelHasTheNamedSkeletonAnAnimatorAndStandsAboutOneUnitTall) {
    ASSERT_EQ(figures.size(), 4u);
    for (SceneObject* f : figures) {
        SCOPED_TRACE(f->name);
        EXPECT_NE(f->GetComponent<Animator>(), nullptr);
        for (const char* bone : kFigureBones)
            EXPECT_NE(f->transform.Find(bone, true), nullptr) << bone;
        // The 0.23 reaches from the head bone to the top of the head, so the bone itself has to
        // sit between 0.67 and 0.87.
        const float headTop = Bone(*f, "head").position().y + 0.23f;
        EXPECT_NEAR(headTop, 1.0f, 0.1f);
        EXPECT_NEAR(Bone(*f, "foot.L").position().y, 0.03f, 0.02f);
        EXPECT_GT(Bone(*f, "upper_arm.R").position().x, 0.1f) << "the right arm is on +x";
        int parts = 0;
        for (auto* r : f->GetComponentsInChildren<MeshRenderer>()) {
            ++parts;
            EXPECT_NE(r->material, nullptr);
            // Parts hang below the bones, never on them, so posing a bone never scales a part.
            EXPECT_EQ(std::find(kFigureBones.begin(), kFigureBones.end(), r->object().name),
                      kFigureBones.end());
        }
        EXPECT_GE(parts, 17);
    }
}

TEST_F(FigureTest, BodyMaterialDressesTheClothesAndModelsKeepSharedMaterials) {
    auto torso = [](SceneObject& f) {
        return f.transform.Find("torso.mesh", true)->object().GetComponent<MeshRenderer>();
    };
    EXPECT_EQ(torso(*figures[1])->material, body);
    // Model 0 was built with a null body material and falls back to one of its own.
    EXPECT_NE(torso(*figures[0])->material, body);
    // A second figure of the same model shares its materials, so they batch together.
    auto& again = content::BuildFigure(figures[0]->transform.parent()->object(), 0);
    EXPECT_EQ(torso(again)->material, torso(*figures[0])->material);
    // The uniform model (the last one) wears one colour from collar to ankles.
    SceneObject& uniform = *figures[3];
    auto* thigh = uniform.transform.Find("thigh.mesh", true)->object().GetComponent<MeshRenderer>();
    EXPECT_EQ(thigh->material, torso(uniform)->material);
}

// The clips are triggered one after another on the same figure, so each starts from the pose the
// previous one left. Half a second outlasts the 0.15 s fade, after which the bones should show the
// clip alone.
TEST_F(FigureTest, FigureAnswersEveryTriggerWithItsClip) {
    SceneObject& f = *figures[0];
    auto* anim = f.GetComponent<Animator>();
    std::vector<content::FigurePose> seen;
    for (const std::string& clip : FigureAnimation::ClipNames()) {
        SCOPED_TRACE(clip);
        ASSERT_TRUE(FigureAnimation::HasClip(clip));
        anim->SetTrigger(clip);
        Seconds(0.5);
        EXPECT_EQ(anim->state(), clip);
        // Clip time is taken from the animator's own start time, so the expected pose is evaluated
        // at the moment the bones show instead of at an assumed 0.5 s.
        const float t = static_cast<float>(Time::now() - anim->stateStartTime());
        EXPECT_LT(PoseError(f, FigureAnimation::Evaluate(clip, t)), 0.5f);
        content::FigurePose now;
        for (int i = 0; i < content::kFigureBoneCount; ++i)
            now[i] = Bone(f, kFigureBones[i]).localRotation();
        for (auto& other : seen) {
            // One bone more than 5 degrees apart is enough to call two clips different.
            float diff = 0;
            for (int i = 0; i < content::kFigureBoneCount; ++i)
                diff = std::max(diff, AngleBetween(now[i], other[i]));
            EXPECT_GT(diff, 5.0f) << "each clip has its own pose";
        }
        // Added after the comparison, otherwise the pose would be compared with itself and differ
        // by 0.
        seen.push_back(now);
    }
}

TEST_F(FigureTest, LoopingClipsMoveAndLoseHoldsItsPose) {
    for (const char* clip : {"on", "idle", "climb", "win_1", "dance", "SadIdle"}) {
        float moved = 0;
        // The samples lie 0.7 s apart. A clip whose period divides 0.7 s evenly would be back in
        // the same pose and look motionless here.
        const auto a = FigureAnimation::Evaluate(clip, 2.0f), b = FigureAnimation::Evaluate(clip, 2.7f);
        for (int i = 0; i < content::kFigureBoneCount; ++i)
            moved = std::max(moved, AngleBetween(a[i], b[i]));
        EXPECT_GT(moved, 1.0f) << clip;
    }
    // The running clip swings the legs against each other.
    const auto run = FigureAnimation::Evaluate("on", 0.125f);
    // 11 and 14 are positions in kFigureBones, so reordering that list breaks these lines.
    const Vec3 left = QuatToEuler(run[11]), right = QuatToEuler(run[14]); // thigh.L, thigh.R
    // Opposite swings cancel: 35 and 325 degrees add up to 360, which normalises to 0.
    EXPECT_NEAR(NormalizeAngle(left.x + right.x), 0.0f, 0.5f);
    // Folds the angle to the size of the swing in either direction, so 325 counts as 35.
    EXPECT_GT(std::min(left.x, 360 - left.x), 30.0f);
    // "lose_1" sinks down once and then only sobs a little.
    const auto l1 = FigureAnimation::Evaluate("lose_1", 2.0f), l2 = FigureAnimation::Evaluate("lose_1", 3.0f);
    for (int i = 0; i < content::kFigureBoneCount; ++i)
        EXPECT_LT(AngleBetween(l1[i], l2[i]), 6.0f);
}

TEST_F(FigureTest, TriggersCrossFadeFromTheCurrentPose) {
    SceneObject& f = *figures[2];
    auto* anim = f.GetComponent<Animator>();
    anim->SetTrigger("idle");
    Seconds(0.5);
    Transform& arm = Bone(f, "upper_arm.R");
    // A copy, because the bone turns in the next frame. The idle fade has ended by now, so this is
    // a plain idle pose.
    const Quat before = arm.localRotation();
    anim->SetTrigger("win_1");
    Frames(1); // 1/60 s into a 0.15 s fade
    const float t = static_cast<float>(Time::now() - anim->stateStartTime());
    // Index 8 has to be the place of upper_arm.R in kFigureBones, the bone that arm refers to.
    const Quat target = FigureAnimation::Evaluate("win_1", t)[8];
    const float moved = AngleBetween(before, arm.localRotation()), total = AngleBetween(before, target);
    // A wide total gives the next two checks room. A linear fade would cover about 11 percent in
    // this frame, some 10 of 90 degrees, while a snap would make moved equal to total and fail.
    EXPECT_GT(total, 90.0f);
    EXPECT_GT(moved, 1.0f);
    EXPECT_LT(moved, total * 0.5f);
    Seconds(0.2);
    EXPECT_LT(PoseError(f, FigureAnimation::Evaluate(
                               "win_1", static_cast<float>(Time::now() - anim->stateStartTime()))),
              0.5f);

    // The same trigger again restarts the clip, again with a fade.
    anim->SetTrigger("win_1");
    Frames(1);
    // One frame is about 0.0167 s. Had the trigger been ignored because the clip was already
    // playing, the start time would lie more than 0.2 s back.
    EXPECT_LT(Time::now() - anim->stateStartTime(), 0.02);
}

TEST_F(FigureTest, UnknownStatePlaysIdleAndAFigureWithoutAnimatorKeepsItsPose) {
    SceneObject& f = *figures[0];
    const int warnings = LogCount(LogLevel::Warning);
    f.GetComponent<Animator>()->Play("no_such_clip");
    Seconds(0.5);
    // Counted against the earlier total, and after half a second of frames, so a warning repeated
    // per frame would fail.
    EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);
    const float t = static_cast<float>(Time::now() - f.GetComponent<Animator>()->stateStartTime());
    EXPECT_LT(PoseError(f, FigureAnimation::Evaluate("idle", t)), 0.5f);

    // The up-pose copy of a member has its Animator removed and its bones posed by hand.
    SceneObject& still = *figures[1];
    still.RemoveComponent(*still.GetComponent<Animator>());
    Frames(1);
    Bone(still, "spine.001").SetLocalEulerAngles({55, 0, 0});
    // An Animator still at work would overwrite the hand-set bone during these frames.
    Seconds(0.5);
    EXPECT_NEAR(Bone(still, "spine.001").localEulerAngles().x, 55.0f, 1e-3f);
}

TEST_F(FigureTest, LevelOfDetailDataSimplifiesEveryRoundPart) {
    auto lod = content::FigureLodData();
    // Stops the test here on a mismatch, since levels[0] is read next.
    ASSERT_EQ(lod->levels.size(), 1u);
    std::set<std::string> replaced;
    for (auto& [full, simple] : lod->levels[0].meshes)
        replaced.insert(full);
    for (auto* r : figures[0]->GetComponentsInChildren<MeshRenderer>())
        if (r->mesh != "box" && r->mesh != "cone") {
            EXPECT_TRUE(replaced.count(r->mesh)) << r->mesh;
        }
}

} // namespace
