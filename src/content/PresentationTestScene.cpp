/*
 * Builds a self-running demo in one pass, then leaves the motion to small components. Build makes
 * the camera, light, track, scenery, crowd and UI; the components move them from Update, either by
 * adding frame time to the current state or by computing the state from the clock. DemoUi is
 * created before the crowd so that the loop can hand it the animators, and gets its sound, bar,
 * hint and label afterwards. A press on the play button reaches NextClip, which sends one trigger
 * to those animators. Random placement uses one fixed-seed generator, so the order of the draws
 * shapes the layout.
 */
#include "content/PresentationTestScene.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/FigureAnimation.h"
#include "content/Figures.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/data/Render.h"
#include "platform/render/data/WorldBend.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"

namespace content {

using namespace engine;

namespace {

// Turns its object about the world y axis.
class Spinner : public Component {
public:
    float degreesPerSecond = 180;
    // Adds to the current rotation, so a start angle set by the builder survives. At 60 frames a
    // second one step is 3 degrees, a full turn in 2 seconds.
    void Update() override { transform().Rotate(Vec3(0, 1, 0), degreesPerSecond * Time::delta(), true); }
};

// Runs forward along the track and starts over at the beginning.
class Runner : public Component {
public:
    float speed = 3.2f, fromZ = 2, toZ = 34;
    void Update() override {
        Vec3 p = transform().position();
        p.z += speed * Time::delta();
        // Subtracts the span instead of jumping to fromZ, which keeps the overshoot and thus the
        // spacing between runners: 34.05 becomes 2.05.
        if (p.z > toZ) p.z -= toZ - fromZ;
        transform().SetPosition(p);
    }
};

// Circles above the crowd (it carries the trail).
class Orbiter : public Component {
public:
    Vec3 centre{0, 3, 14};
    float radius = 4;
    void Update() override {
        // Computed from the clock, so the path can't drift. One lap takes about 3.9 seconds; the
        // height swings twice per lap, between 2.2 and 3.8 with the default centre.
        const float a = static_cast<float>(Time::now()) * 1.6f;
        transform().SetPosition(
            centre + Vec3(std::sin(a) * radius, 0.8f * std::sin(a * 2.0f), std::cos(a) * radius * 0.6f));
    }
};

// Swings the world bend slowly from left to right with a small dip.
class BendSwing : public Component {
public:
    Ref<WorldBend> bend;
    void Update() override {
        if (!bend) return;
        const float t = static_cast<float>(Time::now());
        // Swings between -9 and 9 in about 21 seconds. The dip below runs from 0 to -1.5 and back
        // in about 29, so the two drift apart; both start at 0.
        bend->horizontal = 9.0f * std::sin(t * 0.3f);
        bend->vertical = -1.5f * (0.5f - 0.5f * std::cos(t * 0.22f));
    }
};

// The demo UI: the button steps every runner through the clips; the progress bar and the hint move.
class DemoUi : public Component {
public:
    // Filled by the crowd loop in Build, one entry per runner.
    std::vector<Ref<Animator>> figures;
    Ref<Text> clipLabel;
    Ref<Image> progress;
    Ref<OpacityGroup> hint;
    Ref<AudioSource> sound;
    // Index into FigureAnimation::ClipNames(); it advances before use, so the first press plays
    // entry 1, not entry 0.
    int clip = 0;

    void NextClip() {
        const auto& names = FigureAnimation::ClipNames();
        // Wraps to 0 after the last clip. The list must not be empty, because its size is the
        // divisor.
        clip = (clip + 1) % static_cast<int>(names.size());
        for (auto& f : figures)
            if (f) f->SetTrigger(names[clip]);
        if (clipLabel) clipLabel->text = names[clip];
        // The "start" sound marks the wrap back to the first clip; the other clips play "part".
        if (sound) sound->PlayOneShot(AudioClips::Get(clip == 0 ? "start" : "part"));
    }
    void Update() override {
        const float t = static_cast<float>(Time::now());
        // Fills in 12.5 seconds and drops back to empty: at 20 seconds the product is 1.6, so the
        // bar stands at 0.6.
        if (progress) progress->fillAmount = std::fmod(t * 0.08f, 1.0f);
        // Pulses between 0.1 and 1, so the hint never vanishes completely.
        if (hint) hint->alpha = 0.55f + 0.45f * std::sin(t * 2.5f);
    }
};

// The scene looks the same every time and leaves the engine's random source alone.
float Rand(SplitMix64& g, float a, float b) {
    // The shift keeps the top 53 bits, and dividing by 2^53 gives a fraction from 0 to 1. Rounding
    // to float can reach exactly 1, so b itself is a possible result.
    return a + (b - a) * static_cast<float>(g.Next() >> 11) / static_cast<float>(1ull << 53);
}

MaterialRef Mat(const char* name, unsigned hex) {
    return MakeMaterial(name, Color::FromHex(hex));
}

// Position and scale are local, which equals world space when no parent is given. The returned
// object lets callers add a rotation or components.
SceneObject& Solid(const std::string& name, const char* mesh, const MaterialRef& mat, Vec3 pos, Vec3 scale,
                   Transform* parent = nullptr) {
    auto& o = SceneObject::Create(name, parent);
    o.transform.SetLocalPosition(pos);
    o.transform.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = mat;
    return o;
}

// The centre is measured from the parent's corner, not its middle: a child that fills its parent
// sits at half the size, as progressFill does at (210, 11) in a bar of 420 by 22.
SceneObject& UiObject(const std::string& name, SceneObject& parent, Vec2 centre, Vec2 size) {
    auto& o = SceneObject::Create(name, parent);
    o.AddComponent<UIRect>().Place(centre, size);
    return o;
}

// The default outline has zero alpha and so doesn't show. The returned Text lets the caller set
// bold or keep a reference for later changes.
Text& Label(SceneObject& o, const std::string& s, float size, Color c, Color outline = {0, 0, 0, 0}) {
    auto& t = o.AddComponent<Text>();
    t.text = s;
    t.fontSize = size;
    t.color = c;
    t.outline = outline;
    return t;
}

void Build(Scene&) {
    // Buildings draw first, three numbers apiece, then the clouds. A draw added or removed in
    // between shifts what follows it.
    SplitMix64 rng(20240611);
    const Color sky = Color::FromHex(0x9ED8FF);
    RenderSettings::fog = true;
    // Same colour as the camera background, so distant objects fade into the sky instead of
    // standing out against it.
    RenderSettings::fogColor = sky;
    RenderSettings::fogStart = 30;
    RenderSettings::fogEnd = 135;
    RenderSettings::ambient = {0.62f, 0.64f, 0.7f, 1};

    auto& camera = SceneObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.transform.SetPosition({0, 7.5f, -9});
    camera.transform.LookAt(Vec3(0, 1.2f, 14));
    auto& cam = camera.AddComponent<Camera>();
    cam.backgroundColor = sky;
    cam.fieldOfView = 60;

    auto& sun = SceneObject::Create("Directional Light");
    sun.transform.SetEulerAngles({48, -35, 0});
    auto& light = sun.AddComponent<Light>();
    light.intensity = 0.72f;

    auto& bendObject = SceneObject::Create("World Bend");
    auto& bend = bendObject.AddComponent<WorldBend>();
    bend.startDistance = 10;
    bendObject.AddComponent<BendSwing>().bend = &bend;

    // Track: floor segments with rails, pillars below.
    const auto floorA = Mat("floor", 0xF3E9DC), floorB = Mat("floorStripe", 0xE6D5C3),
               rail = Mat("rail", 0xFF9F43), pillar = Mat("pillar", 0xC8B8A8);
    for (int i = 0; i < 20; ++i) {
        // Segments are 10 long and 10 apart, so they join without gaps from z -15 to 185. The
        // floor's top lies at y 0, where the runners stand.
        const float z = -10 + 10.0f * i;
        Solid("floor" + std::to_string(i), "box", i % 2 ? floorB : floorA, {0, -0.5f, z}, {8, 1, 10});
        // Centred 4.15 from the middle and 0.3 wide, the rail's inner edge meets the floor's edge
        // at 4.
        Solid("railL" + std::to_string(i), "box", rail, {-4.15f, 0.15f, z}, {0.3f, 0.3f, 10});
        Solid("railR" + std::to_string(i), "box", rail, {4.15f, 0.15f, z}, {0.3f, 0.3f, 10});
        Solid("pillar" + std::to_string(i), "cylinder", pillar, {0, -20.5f, z}, {1.6f, 40, 1.6f});
    }
    Solid("ground", "plane", Mat("ground", 0x8BD17C), {0, -40, 80}, {40, 1, 40});

    // Buildings on both sides.
    const MaterialRef blocks[] = {Mat("bldA", 0xFFB5A7), Mat("bldB", 0xA0E7E5), Mat("bldC", 0xB4F8C8),
                                  Mat("bldD", 0xFBE7C6), Mat("bldE", 0xC3B1E1)};
    int b = 0;
    for (int side : {-1, 1})
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 35; ++k) {
                const float h = Rand(rng, 12.0f, 48.0f), w = Rand(rng, 4.0f, 7.0f);
                const float x = side * (11.0f + row * 8.0f + Rand(rng, 0.0f, 2.0f));
                const float z = -10 + k * 6.2f + row * 2.0f;
                // Half the height is added to -40 so that the base rests on the ground plane. A
                // height of 30 puts the centre at -25 and the roof at -10; just those above 40
                // rise over the track.
                Solid("building" + std::to_string(b), "box", blocks[b % 5], {x, -40 + h / 2, z}, {w, h, w});
                ++b;
            }

    // Money on the track.
    auto gold = Mat("coin", 0xFFC83D);
    // Set on the one material that the coins below share.
    gold->emission = {0.12f, 0.08f, 0, 1};
    for (int lane = -1; lane <= 1; ++lane)
        for (int k = 0; k < 20; ++k) {
            auto& c = Solid("coin", "coin", gold, {lane * 2.5f, 0.9f, 38 + k * 3.5f}, {0.8f, 0.8f, 0.8f});
            // Neighbours start 18 degrees apart and spin at the same rate, so a lane keeps its
            // twist: coin 10 stays half a turn from coin 0.
            c.transform.SetEulerAngles({0, k * 18.0f, 0});
            c.AddComponent<Spinner>();
        }

    // Obstacles and trampolines.
    const auto wall = Mat("wall", 0x5DADE2), tramp = Mat("trampoline", 0xFF5E8A);
    for (int k = 0; k < 6; ++k) {
        // A wall covers one half of the track, x -4 to 0 for even k and 0 to 4 for odd k, leaving
        // the other half open. The trampoline stands 5 units further on, on the open side.
        Solid("wall", "box", wall, {k % 2 ? 2.0f : -2.0f, 1.5f, 45 + k * 12.0f}, {4, 3, 1});
        Solid("trampoline", "cylinder", tramp, {k % 2 ? -2.5f : 2.5f, 0.15f, 50 + k * 12.0f},
              {2.4f, 0.3f, 2.4f});
    }

    // The finish staircase with its multipliers.
    const unsigned steps[] = {0xFF6B6B, 0xFF9F43, 0xFECA57, 0x1DD1A1, 0x48DBFB,
                              0x54A0FF, 0x5F27CD, 0xC56CF0, 0xFF9FF3, 0xF368E0};
    for (int k = 0; k < 10; ++k) {
        const float z = 125 + k * 2.0f, h = 0.5f + k * 0.5f;
        // Keeps the undersides level at -0.75 while the tops rise by 0.5. For k = 3, h is 2, the
        // centre 0.5 and the height 2.5, so the top is at 1.75.
        auto& s = Solid("step" + std::to_string(k), "box", Mat("step", steps[k]), {0, h / 2 - 0.5f, z},
                        {8, h + 0.5f, 2});
        auto& label = SceneObject::Create("multiplier", s);
        // Set in world space, since the parent step is scaled unevenly and would distort a local
        // offset. The text sits 0.05 in front of the step's face.
        label.transform.SetPosition({0, h - 0.2f, z - 1.05f});
        auto& wt = label.AddComponent<WorldText>();
        wt.text = "x" + std::to_string(k + 1);
        wt.size = 0.9f;
    }

    // Clouds.
    const auto cloud = Mat("cloud", 0xFFFFFF);
    for (int k = 0; k < 10; ++k) {
        // Centre of a three-sphere cloud; the middle sphere is larger and 1.2 higher than its
        // neighbours.
        const Vec3 c(Rand(rng, -60.0f, 60.0f), Rand(rng, 18.0f, 34.0f), Rand(rng, 40.0f, 220.0f));
        for (int p = 0; p < 3; ++p)
            Solid("cloud", "figure.sphere", cloud, c + Vec3(p * 3.2f - 3.2f, p == 1 ? 1.2f : 0, 0),
                  Vec3(p == 1 ? 6.0f : 4.5f));
    }

    // The crowd.
    auto& ui = SceneObject::Create("Canvas");
    // This reference is used until the end of Build, while more components join the same object,
    // so adding one must not move those already there.
    auto& demo = ui.AddComponent<DemoUi>();
    for (int i = 0; i < 40; ++i) {
        auto& holder = SceneObject::Create("runner" + std::to_string(i));
        // Five rows of eight, centred on the track from x -3.15 to 3.15, with odd columns 0.7
        // ahead.
        holder.transform.SetPosition({-3.15f + (i % 8) * 0.9f, 0, 2 + (i / 8) * 2.0f + (i % 2) * 0.7f});
        holder.transform.SetLocalScale(Vec3(1.6f));
        auto& r = holder.AddComponent<Runner>();
        // Five running speeds here and seven animation speeds below: a pair recurs only after 35
        // figures, so the crowd doesn't move in lockstep.
        r.speed = 3.0f + (i % 5) * 0.15f;
        auto& fig = BuildFigure(holder, i % kFigureModelCount);
        // The figure built under the holder must carry an Animator itself. The holder runs along
        // the track while the figure plays its clip.
        auto* anim = fig.GetComponent<Animator>();
        // Matches the text clipLabel starts with; change both together.
        anim->defaultState = "on";
        anim->speed = 0.9f + (i % 7) * 0.04f;
        demo.figures.emplace_back(anim);
    }

    auto& spark = Solid("spark", "sphere", Mat("spark", 0xFFFFFF), {0, 3, 14}, Vec3(0.35f));
    spark.GetComponent<MeshRenderer>()->material->emission = {0.3f, 0.3f, 0.3f, 1};
    spark.AddComponent<Orbiter>();
    auto& trail = spark.AddComponent<Trail>();
    trail.time = 0.6f;
    trail.width = 0.45f;
    trail.color = {1, 0.95f, 0.6f, 0.85f};

    // UI.
    ui.AddComponent<Canvas>().sortOrder = 0;
    ui.AddComponent<UIRect>().Stretch();
    demo.sound = &ui.AddComponent<AudioSource>();

    auto& level = UiObject("levelNumberText", ui, {360, 120}, {520, 96});
    Label(level, "关卡 1", 68, Color::White(), Color(0.16f, 0.2f, 0.35f, 0.9f)).bold = true;

    auto& money = UiObject("moneyPanel", ui, {590, 48}, {220, 64});
    auto& pill = money.AddComponent<Image>();
    pill.color = {0, 0, 0, 0.28f};
    pill.raycastTarget = false;
    auto& coinIcon = UiObject("coinIcon", money, {36, 32}, {48, 48});
    coinIcon.AddComponent<Image>().sprite = "coin";
    auto& moneyText = UiObject("moneyText", money, {130, 32}, {140, 60});
    Label(moneyText, "1250", 40, Color::White()).bold = true;

    auto& bar = UiObject("progress", ui, {360, 196}, {420, 22});
    auto& barBack = bar.AddComponent<Image>();
    barBack.color = {1, 1, 1, 0.45f};
    barBack.raycastTarget = false;
    auto& fill = UiObject("progressFill", bar, {210, 11}, {420, 22});
    auto& fillImage = fill.AddComponent<Image>();
    fillImage.color = Color::FromHex(0x4CD964);
    fillImage.raycastTarget = false;
    demo.progress = &fillImage;

    auto& soundRow = UiObject("soundToggle", ui, {88, 48}, {96, 52});
    auto& toggle = soundRow.AddComponent<Toggle>();
    // Changes the listener's volume, not one source's, so it covers the click and the clip sounds
    // alike.
    toggle.onValueChanged.Subscribe([](bool on) { AudioListener::SetVolume(on ? 1.0f : 0.0f); });
    soundRow.AddComponent<Image>().sprite = "switch";
    auto& soundLabel = UiObject("soundLabel", ui, {88, 96}, {140, 36});
    Label(soundLabel, "声音", 28, Color::White(), Color(0, 0, 0, 0.4f));

    auto& hint = UiObject("hint", ui, {360, 1010}, {600, 60});
    Label(hint, "拖动以控制 · 点击开始", 36, Color::White(), Color(0.1f, 0.15f, 0.3f, 0.6f));
    demo.hint = &hint.AddComponent<OpacityGroup>();

    auto& play = UiObject("playButton", ui, {360, 1120}, {360, 110});
    auto& playImage = play.AddComponent<Image>();
    playImage.color = Color::FromHex(0x2ECC71);
    auto& button = play.AddComponent<Button>();
    // The handler below copies these references and checks them at each press, so it doesn't
    // depend on Build's local variables.
    Ref<DemoUi> demoRef(&demo);
    Ref<AudioSource> clickSound(demo.sound);
    button.onClick.Subscribe([demoRef, clickSound] {
        // Played before NextClip, which adds its own one-shot on the same source.
        if (clickSound) clickSound->PlayOneShot(AudioClips::Get("click"));
        if (demoRef) demoRef->NextClip();
    });
    auto& playText = UiObject("playText", play, {180, 55}, {340, 100});
    Label(playText, "开始", 52, Color::White(), Color(0.05f, 0.35f, 0.15f, 0.8f)).bold = true;
    auto& clipName = UiObject("clipName", ui, {360, 1210}, {400, 44});
    demo.clipLabel = &Label(clipName, "on", 30, Color(0.15f, 0.2f, 0.35f, 1));
}

} // namespace

void RegisterPresentationTestScene() {
    // A negative index means the name is still free.
    if (SceneManager::BuildIndexOf("PresentationTest") >= 0) return;
    SceneManager::Register("PresentationTest", Build);
}

} // namespace content
