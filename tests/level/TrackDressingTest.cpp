/*
 * Builds small scenes in code, lets the level's dressing components run for some frames or
 * seconds, and reads back what they left in materials, cameras, settings and flags. Components are
 * filled in between being added and the first frame, since that frame is when they act on their
 * fields. Fog and fog colour are static render settings, so they are reset after the tests that
 * share the fixture. The fog test plays the renderer's part and calls the hooks itself.
 */
#include <gmock/gmock.h>

#include "game/SettingsKeys.h"
#include "level/BrickController.h"
#include "level/ColorController.h"
#include "level/ExplosionScript.h"
#include "level/FogController.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

class TrackDressingTest : public HeadlessGame {
protected:
    void TearDown() override {
        RenderSettings::Reset();
        HeadlessGame::TearDown();
    }
};

paletteColors Scheme(Color human, Color floor, Color sky) {
    paletteColors p;
    p.humanColor = human;
    p.wallsColor = Color(0.9f, 0.1f, 0.1f);
    p.floorColor = floor;
    // The gradient runs from the given sky to white, so a test that finds exactly the given sky
    // also shows that the gradient was read at its start.
    p.skyColor.keys = {{0.0f, sky}, {1.0f, Color::White()}};
    p.trampolineColor = Color(0, 1, 0);
    p.buildingsColor = Color(0.5f, 0.5f, 0.5f);
    p.finishColor = Color(1, 1, 0);
    return p;
}

TEST_F(TrackDressingTest, PaletteRecoloursSharedMaterialsSkyFogAndStoresThePeopleColour) {
    SceneObject& cam = SceneObject::Create("Camera");
    cam.tag = "MainCamera";
    auto& camera = cam.AddComponent<Camera>();
    SceneObject& bar = SceneObject::Create("Bar");
    auto& image = bar.AddComponent<Image>();

    auto& cc = SceneObject::Create("Palette").AddComponent<ColorController>();
    cc.humanMat = MakeMaterial("h", Color::White());
    cc.wallsMat = MakeMaterial("w", Color::White());
    cc.floorMat = MakeMaterial("f", Color::White());
    cc.floorUp = MakeMaterial("fu", Color::White());
    // Starts grey while the scheme's finish colour is yellow, so a recoloured finish could not
    // pass for an untouched one.
    cc.finishMat = MakeMaterial("fin", Color(0.3f, 0.3f, 0.3f));
    cc.trampolineMat = MakeMaterial("t", Color::White());
    cc.buildingsMat = MakeMaterial("b", Color::White());
    cc.downUI = {&image};
    const Color sky(0.4f, 0.7f, 1.0f);
    // With a single scheme the draw can have only one outcome.
    cc.colors = {Scheme(Color(0.1f, 0.2f, 0.3f), Color(0.2f, 0.4f, 0.6f, 1), sky)};
    Frames(1);

    // The upper floor face is the floor colour raised by 0.15, alpha included and not clamped.
    const Color up = cc.floorUp->color;
    EXPECT_FLOAT_EQ(up.r, 0.35f);
    EXPECT_FLOAT_EQ(up.g, 0.55f);
    EXPECT_FLOAT_EQ(up.b, 0.75f);
    // Alpha goes from 1 to 2: it gains a full 1, where red, green and blue gain 0.15 each.
    EXPECT_FLOAT_EQ(up.a, 2.0f);
    EXPECT_EQ(cc.floorMat->color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(cc.wallsMat->color, Color(0.9f, 0.1f, 0.1f));
    EXPECT_EQ(cc.trampolineMat->color, Color(0, 1, 0));
    EXPECT_EQ(cc.finishMat->color, Color(0.3f, 0.3f, 0.3f)); // not recoloured
    EXPECT_EQ(camera.backgroundColor, sky);
    EXPECT_EQ(RenderSettings::fogColor, sky);
    EXPECT_EQ(image.color, sky);
    // Each channel is stored under two keys, and both must hold the same value.
    for (const char* key : {keys::kRColor, keys::kRColorH})
        EXPECT_FLOAT_EQ(Settings::GetFloat(key), 0.1f);
    for (const char* key : {keys::kGColor, keys::kGColorH})
        EXPECT_FLOAT_EQ(Settings::GetFloat(key), 0.2f);
    for (const char* key : {keys::kBColor, keys::kBColorH})
        EXPECT_FLOAT_EQ(Settings::GetFloat(key), 0.3f);
}

TEST_F(TrackDressingTest, PaletteDrawCoversEverySchemeAndAnEmptyListChangesNothing) {
    std::set<float> seen;
    // If the three schemes are equally likely, 60 draws miss one with a chance of about 3 *
    // (2/3)^60, less than one in a billion.
    for (int i = 0; i < 60; ++i) {
        auto& cc = SceneObject::Create("Palette").AddComponent<ColorController>();
        // The other materials stay unset and there is no camera, so the palette also has to run
        // without them.
        cc.humanMat = MakeMaterial("h", Color::White());
        for (int k = 0; k < 3; ++k)
            cc.colors.push_back(Scheme(Color(k * 0.25f, 0, 0), Color(), Color()));
        Frames(1);
        seen.insert(cc.humanMat->color.r);
        SceneObject::Destroy(cc.object());
    }
    // Multiples of 0.25 are exact in binary, so the floats can be compared without a tolerance.
    EXPECT_EQ(seen, (std::set<float>{0.0f, 0.25f, 0.5f}));

    auto& empty = SceneObject::Create("Empty").AddComponent<ColorController>();
    empty.humanMat = MakeMaterial("h", Color(0.7f, 0.7f, 0.7f));
    Frames(1);
    EXPECT_EQ(empty.humanMat->color, Color(0.7f, 0.7f, 0.7f));
}

TEST(ColorGradient, EvaluatesBetweenKeys) {
    ColorGradient g;
    // Without keys the gradient is white.
    EXPECT_EQ(g.Evaluate(0.5f), Color::White());
    g.keys = {{0.25f, Color(0, 0, 0)}, {0.75f, Color(1, 1, 1)}};
    // Before the first key and after the last, the nearest key's colour holds; between them it is
    // mixed: (0.5 - 0.25) / (0.75 - 0.25) = 0.5.
    EXPECT_EQ(g.Evaluate(0), Color(0, 0, 0));
    EXPECT_EQ(g.Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(g.Evaluate(1), Color(1, 1, 1));
}

TEST_F(TrackDressingTest, FriendBricksAreUsedTogether) {
    std::vector<SceneObject*> bricks;
    for (int i = 0; i < 3; ++i) {
        bricks.push_back(&SceneObject::Create("Wall"));
        bricks.back()->AddComponent<BrickController>();
    }
    // Every brick lists the other two but not itself, so a brick's own flag has to be set apart
    // from those of its friends.
    for (SceneObject* b : bricks)
        for (SceneObject* o : bricks)
            if (o != b) b->GetComponent<BrickController>()->myFriends.emplace_back(*o);
    // In nobody's list, so it must stay unused.
    SceneObject& other = SceneObject::Create("OtherWall");
    other.AddComponent<BrickController>();
    Frames(1);
    for (SceneObject* b : bricks)
        EXPECT_FALSE(b->GetComponent<BrickController>()->isUsed);

    // A friend that has gone (destroyed) is skipped.
    SceneObject::DestroyNow(*bricks[2]);
    bricks[1]->GetComponent<BrickController>()->SetMyFriendsOff();
    EXPECT_TRUE(bricks[0]->GetComponent<BrickController>()->isUsed);
    EXPECT_TRUE(bricks[1]->GetComponent<BrickController>()->isUsed);
    EXPECT_FALSE(other.GetComponent<BrickController>()->isUsed);
}

// The lifetime is pinned between 9.9 and 10.1 seconds. At half speed, 15 seconds count as 7.5 and
// 20.5 as 10.25, so the second effect outlives the first in real time.
TEST_F(TrackDressingTest, EffectRemovesItselfAfterItsTimeInScaledTime) {
    auto& fast = SceneObject::Create("Fast").AddComponent<ExplosionScript>();
    Ref<SceneObject> fastObject = &fast.object();
    Seconds(9.9);
    EXPECT_TRUE(fastObject);
    Seconds(0.2);
    EXPECT_FALSE(fastObject);

    auto& slow = SceneObject::Create("Slow").AddComponent<ExplosionScript>();
    Ref<SceneObject> slowObject = &slow.object();
    Time::SetScale(0.5f);
    Seconds(15);
    EXPECT_TRUE(slowObject);
    Seconds(5.5);
    EXPECT_FALSE(slowObject);
    // The scale is static, so it is put back; the checks above are EXPECT, which carry on after a
    // failure, so this line is still reached.
    Time::SetScale(1);
}

TEST_F(TrackDressingTest, FogOffForOtherCamerasOnly) {
    SceneObject& mainCam = SceneObject::Create("Main");
    mainCam.tag = "MainCamera";
    auto& main = mainCam.AddComponent<Camera>();
    auto& second = SceneObject::Create("Minimap").AddComponent<Camera>();
    auto& fog = SceneObject::Create("Fog").AddComponent<FogController>();
    Frames(1);
    RenderSettings::fog = true;

    // What a renderer does for each camera in turn; `seen` is the switch while the camera draws.
    auto render = [&](Camera& c) {
        fog.BeginCameraRendering(c);
        const bool seen = RenderSettings::fog;
        fog.EndCameraRendering(c);
        return seen;
    };
    EXPECT_TRUE(render(main));
    EXPECT_FALSE(render(second));
    // The second camera's end step has put the fog back; otherwise it would stay off for whatever
    // draws next.
    EXPECT_TRUE(RenderSettings::fog);

    // On a camera: its own pre- and post-render steps.
    fog.OnPreRender();
    EXPECT_FALSE(RenderSettings::fog);
    fog.OnPostRender();
    EXPECT_TRUE(RenderSettings::fog);

    // Disabled, it no longer listens.
    fog.SetEnabled(false);
    // The same camera drew without fog while the component was enabled.
    EXPECT_TRUE(render(second));
}

} // namespace
