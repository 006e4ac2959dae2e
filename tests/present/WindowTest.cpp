// The window under a display (Xvfb in CI): what the screenshot shows where, the fog rule per
// camera, the world bend on screen, level-of-detail culling, and --screenshot's PNG. Skipped when no
// window can be opened.
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <utility>

#include "content/Figures.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/present/Present.h"
#include "platform/present/Presenter.h"
#include "platform/render/data/LodMesh.h"
#include "platform/render/data/Render.h"
#include "platform/render/data/WorldBend.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

constexpr int kW = 270, kH = 480; // a 720 x 1280 layout at three eighths
const Color kSky(0.55f, 0.8f, 0.95f, 1);

struct Rgb {
    int r, g, b;
};

class WindowTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        RenderSettings::Reset();
        if (!Open(1.0f)) GTEST_SKIP() << "no display for a window";
        SceneManager::ClearRegistry();
    }
    // Opens the window (again) with the 3D view drawn at `renderScale` of its pixels.
    bool Open(float renderScale) {
        presenter.Close();
        present::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.samples = 1;
        o.virtualClock = true;
        o.renderScale = renderScale;
        return presenter.Open(o);
    }
    void TearDown() override {
        presenter.Close();
        RenderSettings::Reset();
        Screen::SetSize(Screen::kReferenceWidth, Screen::kReferenceHeight);
        HeadlessGame::TearDown();
    }

    // Loads a scene built by `build` around a camera at the origin looking along +z, then draws a
    // frame and keeps its image.
    void Show(const std::function<void()>& build) {
        SceneManager::Register("Shot" + std::to_string(shots), [build](Scene&) {
            auto& cam = SceneObject::Create("Main Camera");
            cam.tag = "MainCamera";
            auto& c = cam.AddComponent<Camera>();
            c.backgroundColor = kSky;
            c.fieldOfView = 60;
            build();
        });
        LoadScene("Shot" + std::to_string(shots++));
        presenter.Frame();
        presenter.Frame(true);
        ASSERT_EQ(presenter.capturedWidth(), kW);
        ASSERT_EQ(presenter.capturedHeight(), kH);
    }
    Rgb At(int x, int y) const {
        const auto& p = presenter.captured();
        const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
        return {p[i], p[i + 1], p[i + 2]};
    }
    // Where a point in front of the camera (origin, looking +z, fov 60) lands on the window.
    static Vec2 Project(Vec3 p) {
        const float t = std::tan(glm::radians(30.0f));
        return {(p.x / (p.z * t * kW / kH) + 1) * 0.5f * kW, (1 - p.y / (p.z * t)) * 0.5f * kH};
    }
    static bool Near(Rgb c, Color want, int tol = 12) {
        return std::abs(c.r - want.r * 255) <= tol && std::abs(c.g - want.g * 255) <= tol &&
               std::abs(c.b - want.b * 255) <= tol;
    }
    static SceneObject& Box(const char* name, Vec3 pos, Vec3 scale, Color color, bool unlit = true) {
        auto& o = SceneObject::Create(name);
        o.transform.SetPosition(pos);
        o.transform.SetLocalScale(scale);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = "box";
        r.material = MakeMaterial(name, color);
        r.material->unlit = unlit;
        return o;
    }

    present::Presenter presenter;
    int shots = 0;
};

TEST_F(WindowTest, ObjectsLabelAndFigureAppearWhereTheyAre) {
    Show([] {
        Box("red", {-1.5f, 0, 6}, {1, 1, 1}, {1, 0, 0, 1});
        Box("green", {1.5f, 0, 6}, {1, 1, 1}, {0, 1, 0, 1});
        auto& lit = Box("lit", {0, -1.5f, 6}, {1, 0.5f, 1}, {1, 1, 1, 1}, false);
        (void)lit;
        auto& sun = SceneObject::Create("sun");
        sun.transform.SetEulerAngles({90, 0, 0}); // straight down
        sun.AddComponent<Light>().intensity = 0.5f;
        auto& stand = SceneObject::Create("stand");
        stand.transform.SetPosition({0, 0.6f, 5});
        stand.transform.SetEulerAngles({0, 180, 0});
        content::BuildFigure(stand, 0);

        auto& canvas = SceneObject::Create("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<UIRect>().Stretch();
        auto& panel = SceneObject::Create("panel", canvas);
        panel.AddComponent<UIRect>().Place({360, 150}, {480, 160}); // reference pixels
        panel.AddComponent<Image>().shape = ImageShape::Rect;
        auto& label = SceneObject::Create("label", panel);
        label.AddComponent<UIRect>().Stretch();
        auto& t = label.AddComponent<Text>();
        t.text = "关卡 1";
        t.fontSize = 96;
        t.color = Color::Black();
    });
    // +x is on the right of the screen.
    const Vec2 red = Project({-1.5f, 0, 6}), green = Project({1.5f, 0, 6});
    EXPECT_TRUE(Near(At(int(red.x), int(red.y)), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(At(int(green.x), int(green.y)), {0, 1, 0, 1}));
    EXPECT_TRUE(Near(At(kW / 2, kH - 5), kSky)) << "the sky is the camera's background";
    // Lit from straight above: the top face gets ambient + light, brighter than ambient alone.
    const Rgb top = At(kW / 2, int(Project({0, -1.25f, 6.0f}).y));
    EXPECT_GT(top.r, 200);

    // The figure stands between the boxes: something other than the sky around its chest.
    const Vec2 chest = Project({0, 0.6f + 0.68f, 5});
    int figurePixels = 0;
    for (int y = int(chest.y) - 4; y <= int(chest.y) + 4; ++y)
        for (int x = int(chest.x) - 4; x <= int(chest.x) + 4; ++x)
            figurePixels += !Near(At(x, y), kSky, 30);
    EXPECT_GT(figurePixels, 40);

    // The label: dark glyph pixels inside the white panel (reference 120..600 x 70..230), and none
    // outside it in the band above the scene.
    const float s = float(kW) / 720;
    int dark = 0, white = 0, strayDark = 0;
    for (int y = 0; y < int(260 * s); ++y)
        for (int x = 0; x < kW; ++x) {
            const Rgb c = At(x, y);
            const bool inPanel = x > 120 * s + 1 && x < 600 * s - 1 && y > 70 * s + 1 && y < 230 * s - 1;
            const bool isDark = c.r < 90 && c.g < 90 && c.b < 90;
            if (inPanel) {
                dark += isDark;
                white += c.r > 240 && c.g > 240 && c.b > 240;
            } else {
                strayDark += isDark;
            }
        }
    EXPECT_GT(dark, 150) << "the glyphs are drawn";
    EXPECT_GT(white, dark) << "on the white panel";
    EXPECT_EQ(strayDark, 0);
    // The Chinese glyphs, not just the digit: dark pixels in the left part of the text.
    int leftDark = 0;
    for (int y = int(100 * s); y < int(200 * s); ++y)
        for (int x = int(180 * s); x < int(330 * s); ++x) {
            const Rgb c = At(x, y);
            leftDark += c.r < 90 && c.g < 90 && c.b < 90;
        }
    EXPECT_GT(leftDark, 60);
    EXPECT_TRUE(presenter.ui().HasGlyph(0x5173));
}

TEST_F(WindowTest, FogBlendsToTheFogColourExceptForACameraWithoutFog) {
    RenderSettings::fog = true;
    RenderSettings::fogColor = kSky;
    RenderSettings::fogStart = 10;
    RenderSettings::fogEnd = 70;
    auto build = [](bool second) {
        return [second] {
            Box("far", {0, 0, 60}, {8, 8, 1}, {1, 0, 0, 1});
            if (second) {
                auto& cam = SceneObject::Create("Overlay Camera");
                auto& c = cam.AddComponent<Camera>();
                c.depth = 1;
                c.clearColor = false;
                c.useFog = false;
            }
        };
    };
    Show(build(false));
    // The box's front face is at 59.5: fog factor (70 - 59.5) / 60.
    const float f = (70 - 59.5f) / 60;
    const Color mixed(kSky.r + (1 - kSky.r) * f, kSky.g * (1 - f), kSky.b * (1 - f), 1);
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), mixed, 6));
    Show(build(true));
    EXPECT_TRUE(Near(At(kW / 2, kH / 2), {1, 0, 0, 1}, 4)) << "the second camera draws without fog";
}

TEST_F(WindowTest, WorldBendMovesTheFarTrackSideways) {
    Show([] {
        Box("far", {0, 0, 40}, {1, 1, 1}, {1, 0, 0, 1});
        auto& b = SceneObject::Create("bend").AddComponent<WorldBend>();
        b.horizontal = 20; // 20e-4 * 39.5^2 = 3.1 units to the right at the front face
    });
    const Vec2 straight = Project({0, 0, 39.5f}), bent = Project({3.12f, 0, 39.5f});
    EXPECT_FALSE(Near(At(int(straight.x), int(straight.y)), {1, 0, 0, 1}));
    EXPECT_TRUE(Near(At(int(bent.x), int(bent.y)), {1, 0, 0, 1}));
}

// An object's first live DrawOffset moves what the object draws, wherever it stands among the
// object's components, and only while it is enabled (a disabled first one hides a later one).
TEST_F(WindowTest, DrawOffsetMovesTheObjectsMeshesWhereverItStands) {
    struct Case {
        const char* name;
        bool offsetFirst;  // added before the renderer
        bool enabled;      // the first offset's state
        bool secondOffset; // an enabled second offset after the first
        bool moved;
    };
    const Case cases[] = {
        {"before the renderer", true, true, false, true},
        {"after the renderer", false, true, false, true},
        {"disabled", false, false, false, false},
        {"disabled, with an enabled second", true, false, true, false},
    };
    for (const Case& c : cases) {
        Show([c] {
            auto& o = SceneObject::Create("holder");
            o.transform.SetPosition({0, 0, 6});
            auto addOffset = [&](bool enabled) {
                auto& d = o.AddComponent<DrawOffset>();
                d.position = {1.5f, 0, 0};
                d.SetEnabled(enabled);
            };
            if (c.offsetFirst) addOffset(c.enabled);
            auto& r = o.AddComponent<MeshRenderer>();
            r.mesh = "box";
            r.material = MakeMaterial("red", {1, 0, 0, 1});
            r.material->unlit = true;
            if (!c.offsetFirst) addOffset(c.enabled);
            if (c.secondOffset) addOffset(true);
        });
        const Vec2 centre = Project({0, 0, 5.5f}), aside = Project({1.5f, 0, 5.5f});
        EXPECT_EQ(Near(At(int(aside.x), int(aside.y)), {1, 0, 0, 1}), c.moved) << c.name;
        EXPECT_EQ(Near(At(int(centre.x), int(centre.y)), {1, 0, 0, 1}), !c.moved) << c.name;
    }
}

TEST_F(WindowTest, LevelOfDetailHidesFarFiguresAndMaterialChangesShowAtOnce) {
    MaterialRef shared = MakeMaterial("shared", {0, 0, 1, 1});
    Show([shared] {
        for (float x : {-1.0f, 1.0f}) {
            auto& o = SceneObject::Create("cube");
            o.transform.SetPosition({x, 0, 6});
            o.transform.SetLocalScale(Vec3(0.8f));
            auto& r = o.AddComponent<MeshRenderer>();
            r.material = shared;
            r.material->unlit = true;
        }
        auto& far = SceneObject::Create("far figure");
        far.transform.SetPosition({0, -1, 200});
        far.transform.SetLocalScale(Vec3(40));
        content::BuildFigure(far, 0);
        auto& lod = far.AddComponent<LodMesh>();
        lod.meshData = content::FigureLodData();
        lod.neverCull = false;
        lod.disappearDistance = 175;
        lod.CollectMeshes();
    });
    EXPECT_TRUE(Near(At(kW / 2, int(Project({0, 15, 200}).y)), kSky)) << "beyond 175 the figure is gone";
    EXPECT_GE(presenter.renderStats().culled, 15);
    EXPECT_EQ(presenter.lastDrawCalls(), 1) << "both cubes in one instanced draw";
    shared->color = {1, 1, 0, 1};
    presenter.Frame(true);
    for (float x : {-1.0f, 1.0f}) {
        const Vec2 p = Project({x, 0, 5.6f});
        EXPECT_TRUE(Near(At(int(p.x), int(p.y)), {1, 1, 0, 1}));
    }
}

// The material goes with each instance: boxes dressed differently are one draw, and each shows its own
// colour and emission (an instance's values read at another's offset would mix them up).
TEST_F(WindowTest, OneMeshInSeveralMaterialsIsOneDrawInEachOwnColour) {
    const std::pair<Color, Color> dress[] = {{{1, 0, 0, 1}, {0, 0, 0, 1}},
                                             {{0, 1, 0, 1}, {0, 0, 0, 1}},
                                             {{0, 0, 1, 1}, {0, 0, 0, 1}},
                                             {{0.2f, 0.2f, 0.2f, 1}, {0.6f, 0, 0.4f, 1}}};
    Show([&dress] {
        for (int i = 0; i < 4; ++i) {
            auto& o = Box("box", {-1.5f + i, 0, 6}, Vec3(0.8f), dress[i].first);
            o.GetComponent<MeshRenderer>()->material->emission = dress[i].second;
        }
    });
    EXPECT_EQ(presenter.lastDrawCalls(), 1);
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = Project({-1.5f + i, 0, 5.6f});
        const Color c = dress[i].first, e = dress[i].second;
        EXPECT_TRUE(Near(At(int(p.x), int(p.y)), {c.r + e.r, c.g + e.g, c.b + e.b, 1})) << "box " << i;
    }
}

// At full size and with the 3D view drawn at fewer pixels and stretched (the labels then test their
// depth against the scene's in their shader): the scene shows where it stands, and a label behind an
// object is hidden.
TEST_F(WindowTest, WorldLabelsFaceTheCameraAndHideBehindObjects) {
    auto label = [](const char* name, Vec3 at) {
        auto& o = SceneObject::Create(name);
        o.transform.SetPosition(at);
        o.transform.SetEulerAngles({0, 70, 0}); // turned away: labels still face the screen
        auto& t = o.AddComponent<WorldText>();
        t.text = "x5";
        t.size = 1.5f;
        t.color = Color::White();
    };
    for (float scale : {1.0f, 0.6f}) {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(Open(scale));
        Show([&] {
            label("hidden", {-1.6f, 0, 10});
            label("shown", {1.6f, 0, 10});
            Box("wall", {-0.96f, 0, 6}, {1.6f, 1.6f, 0.2f}, {1, 0, 0, 1}); // on the line of sight
        });
        auto whiteAround = [&](Vec3 p) {
            const Vec2 c = Project(p);
            int n = 0;
            for (int y = int(c.y) - 12; y <= int(c.y) + 12; ++y)
                for (int x = int(c.x) - 16; x <= int(c.x) + 16; ++x) {
                    const Rgb px = At(x, y);
                    n += px.r > 235 && px.g > 235 && px.b > 235;
                }
            return n;
        };
        const Vec2 wall = Project({-0.96f, 0, 5.9f});
        EXPECT_TRUE(Near(At(int(wall.x), int(wall.y)), {1, 0, 0, 1})) << "the wall stands where it is";
        EXPECT_TRUE(Near(At(4, 4), kSky)) << "the sky fills the corners";
        EXPECT_GT(whiteAround({1.6f, 0, 10}), 20) << "a label in the open shows";
        EXPECT_EQ(whiteAround({-1.6f, 0, 10}), 0) << "the box in front hides the other";
    }
}

// A label painted on a face that leans toward the camera is depth-tested as that face: all of its
// glyphs show, none cut where the face comes nearer than the label's centre.
TEST_F(WindowTest, PaintedLabelShowsWholeOnALeaningFace) {
    for (const auto& row : {std::pair{-40.0f, 1.0f}, {40.0f, 1.0f}, {-40.0f, 0.6f}, {40.0f, 0.6f}}) {
        const float lean = row.first, scale = row.second; // named, not bound: the lambda below captures them
        SCOPED_TRACE(lean);
        SCOPED_TRACE(scale);
        ASSERT_TRUE(Open(scale));
        Show([&] {
            SceneObject& face = Box("face", {0, 0, 8}, {8, 4, 0.2f}, {0.2f, 0.3f, 0.8f, 1});
            face.transform.SetEulerAngles({lean, 0, 0});
            auto& o = SceneObject::Create("label", face);
            o.transform.SetLocalPosition({0, 0, -0.5f - 0.02f / 0.2f});
            o.transform.SetLocalScale({1 / 8.0f, 1 / 4.0f, 1 / 0.2f});
            auto& t = o.AddComponent<WorldText>();
            t.text = "x1.8";
            t.size = 2.0f;
            t.color = Color::White();
            t.billboard = false;
        });
        const Vec2 c = Project({0, 0, 8});
        int above = 0, below = 0;
        for (int y = int(c.y) - 40; y <= int(c.y) + 40; ++y)
            for (int x = int(c.x) - 60; x <= int(c.x) + 60; ++x) {
                const Rgb px = At(x, y);
                if (px.r > 200 && px.g > 200 && px.b > 200) (y < c.y ? above : below) += 1;
            }
        EXPECT_GT(above, 40);
        EXPECT_GT(below, 40);
    }
}

// A render scale outside a quarter to one is refused with a logged error, and the default drawn.
TEST(RenderScale, OutOfRangeFallsBackToTheDefault) {
    for (float bad : {0.0f, 0.1f, 1.01f, -1.0f, std::nanf("")}) {
        render::Renderer r;
        r.SetRenderScale(0.5f);
        r.SetRenderScale(bad);
        EXPECT_EQ(r.renderScale(), render::kDefaultRenderScale) << bad;
    }
    render::Renderer r;
    r.SetRenderScale(0.25f);
    EXPECT_EQ(r.renderScale(), 0.25f);
}

TEST_F(WindowTest, ScreenshotOptionWritesThePng) {
    presenter.Close(); // RunWindowed opens its own window
    SceneManager::Register("Plain", [](Scene&) {
        auto& cam = SceneObject::Create("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<Camera>().backgroundColor = {1, 0.5f, 0, 1};
    });
    LoadScene("Plain");
    const auto file = dataDir / "shot.png";
    present::WindowOptions o;
    o.width = 180;
    o.height = 320;
    o.samples = 1;
    o.virtualClock = true;
    o.screenshot = file.string();
    o.frames = 3;
    int frames = 0;
    o.beforeFrame = [&] { ++frames; };
    ASSERT_EQ(present::RunWindowed(o), 0);
    EXPECT_EQ(frames, 3);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(file.string().c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 180);
    EXPECT_EQ(h, 320);
    EXPECT_EQ(px[0], 255);
    EXPECT_NEAR(px[1], 128, 1);
    EXPECT_EQ(px[2], 0);
    stbi_image_free(px);
}

// Without a display SDL would draw off screen: an endless game there, bot or not, is refused at once;
// a screenshot is still taken.
TEST_F(WindowTest, NoDisplayRefusesAnEndlessGameButTakesAScreenshot) {
    presenter.Close();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SceneManager::Register("Plain",
                           [](Scene&) { SceneObject::Create("Main Camera").AddComponent<Camera>(); });
    LoadScene("Plain");
    present::WindowOptions o;
    o.width = 90;
    o.height = 160;
    o.samples = 1;
    o.virtualClock = true;
    o.shouldStop = [] { return false; }; // an autoplay bot that never finishes
    const int endless = present::RunWindowed(o);
    o.screenshot = (dataDir / "offscreen.png").string();
    o.frames = 2;
    const int shot = present::RunWindowed(o);
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(endless, -1);
    EXPECT_EQ(shot, 0);
    EXPECT_TRUE(std::filesystem::exists(dataDir / "offscreen.png"));
}

} // namespace
