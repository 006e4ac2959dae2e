// The game scene "Main".
//
// Sections: UI building blocks; scene-data components (fade clip, toggle look, hint pulse); the world
// (camera, light, wheel, ring, trail); the UI (play area, menu, upgrade panel, run money, debug
// buttons, settings panel, pause panel); the scene builder.
#include "content/MainScene.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "content/ConsentWindows.h"
#include "content/GeneratedLevel.h"
#include "content/LevelContent.h"
#include "content/MemberTemplate.h"
#include "content/WorldMotions.h"
#include "game/AudioChecker.h"
#include "game/CoinController.h"
#include "game/FadeController.h"
#include "game/MainController.h"
#include "game/MoneyEmitter.h"
#include "game/MoneyPrefab.h"
#include "game/MoneyUpdater.h"
#include "game/PassiveIncomeController.h"
#include "game/PauseScreen.h"
#include "game/ScreenTapForPlay.h"
#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Assert.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "platform/services/AdMediation.h"
#include "platform/services/DebugPanel.h"
#include "platform/storage/Settings.h"
#include "platform/ui/ClosableWindow.h"
#include "platform/ui/UIRect.h"
#include "services/GdprConsentManager.h"
#include "services/ManageDataButton.h"
#include "services/ServiceObjects.h"
#include "wheel/CameraMover.h"
#include "wheel/CircleRotator.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/FingerRaycaster.h"
#include "wheel/ParticleController.h"
#include "wheel/ShadowQualityController.h"
#include "wheel/SmoothTrail.h"
#include "wheel/Sparks.h"
#include "wheel/WheelFeel.h"

using namespace engine;

namespace content {

// ---- UI building blocks ----

namespace ui {

Color Darker(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

SceneObject& Canvas(const std::string& name, int sortOrder) {
    auto& o = SceneObject::Create(name);
    o.AddComponent<engine::Canvas>().sortOrder = sortOrder;
    o.AddComponent<UIRect>().Stretch();
    return o;
}

SceneObject& Node(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size) {
    auto& o = SceneObject::Create(name, parent);
    o.AddComponent<UIRect>().Place(center, size);
    return o;
}

SceneObject& FullScreen(SceneObject& parent, const std::string& name) {
    auto& o = SceneObject::Create(name, parent);
    o.AddComponent<UIRect>().Stretch();
    return o;
}

Image& Panel(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size, Color color,
             ImageShape shape) {
    auto& img = Node(parent, name, center, size).AddComponent<Image>();
    img.color = color;
    img.shape = shape;
    img.raycastTarget = false;
    return img;
}

Text& Label(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size, const std::string& text,
            float fontSize, Color color, bool bold) {
    auto& t = Node(parent, name, center, size).AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    return t;
}

Button& BigButton(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size, Color face,
                  const std::string& label, float fontSize, Color labelColor) {
    Panel(parent, name + "Lip", center + Vec2(0, 8), size, Darker(face, 0.7f));
    auto& o = Node(parent, name, center, size);
    auto& img = o.AddComponent<Image>();
    img.color = face;
    img.shape = ImageShape::Rounded;
    auto& b = o.AddComponent<Button>();
    if (!label.empty()) {
        auto& t = Label(o, "Label", size * 0.5f, size, label, fontSize, labelColor, true);
        t.outline = Color(0, 0, 0, 0.25f);
    }
    return b;
}

// A coin: a gold disc with a darker rim.
void Coin(SceneObject& parent, const std::string& name, Vec2 center, float size) {
    const Color gold = Color::FromHex(0xFFC93C);
    Panel(parent, name, center, {size, size}, Darker(gold, 0.8f), ImageShape::Circle);
    Panel(parent, name + "Face", center, {size * 0.74f, size * 0.74f}, gold, ImageShape::Circle);
}

// The money pill of the top bar.
Text& MoneyPill(SceneObject& parent, const std::string& name) {
    auto& pill = Node(parent, name, {590, 78}, {220, 76});
    auto& back = pill.AddComponent<Image>();
    back.color = Color::FromHex(0x35506B);
    back.shape = ImageShape::Rounded;
    back.raycastTarget = false;
    Coin(pill, "Coin", {40, 38}, 54);
    auto& t = Label(pill, "Amount", {130, 38}, {150, 60}, "0", 40, Color::White(), true);
    t.align = TextAlign::Center;
    return t;
}

namespace {
// Lifts its object's rectangle while a banner is shown along the bottom of the screen.
class ClearOfBanner : public Component {
public:
    float lift = 0; // reference pixels
    void Start() override {
        if (auto* r = GetComponent<UIRect>()) baseY_ = r->anchoredPosition.y;
    }
    void Update() override {
        auto* r = GetComponent<UIRect>();
        if (!r) return;
        r->anchoredPosition.y = baseY_ - BannerLift(lift);
    }

private:
    float baseY_ = 0;
};
} // namespace

void KeepClearOfBanner(SceneObject& o, float lift) {
    o.AddComponent<ClearOfBanner>().lift = lift;
}

float BannerLift(float lift) {
    const auto banner = AdMediation::VisibleBanner();
    return banner && banner->position == BannerPosition::BottomCenter ? lift : 0.0f;
}

} // namespace ui

namespace {

using ui::Bind;
using ui::Coin;
using ui::Label;
using ui::MoneyPill;
using ui::Node;
using ui::Panel;

// How far the menu's lower half (the upgrade panels, the hints and the swipe hand) rises over a bottom
// banner: the panels end at 1245 and the banner covers from 1180 down.
constexpr float kMenuBannerLift = 75;

// Palette of the interface.
constexpr Color kWhite{1, 1, 1, 1};
const Color kInk = Color::FromHex(0x2B2D42);
const Color kOrange = Color::FromHex(0xFF9F43);
const Color kGreen = Color::FromHex(0x2ECC71);
const Color kBlue = Color::FromHex(0x3A86FF);
const Color kRed = Color::FromHex(0xFF5A5F);
const Color kGold = Color::FromHex(0xFFC93C);
const Color kGrey = Color::FromHex(0x9AA0A6);

// ---- scene-data components ----

// The overlay's fade clips: "On" raises the overlay's opacity to 1 in kSeconds and then calls
// FadeController::SetNext; "Off" lowers it to 0. Counts scaled time, like every animation.
class FadeClip : public Component {
public:
    static constexpr float kSeconds = 0.45f;
    void Update() override {
        auto* anim = GetComponent<Animator>();
        auto* group = GetComponent<OpacityGroup>();
        if (!anim || !group) return;
        const float step = Time::delta() / kSeconds;
        if (anim->state() == "On") {
            if (anim->stateStartTime() != clipStart_) {
                clipStart_ = anim->stateStartTime();
                ended_ = false;
            }
            group->alpha = std::min(1.0f, group->alpha + step);
            if (group->alpha >= 1.0f && !ended_) {
                ended_ = true;
                if (auto* fade = GetComponent<FadeController>()) fade->SetNext();
            }
        } else if (anim->state() == "Off") {
            group->alpha = std::max(0.0f, group->alpha - step);
        }
        group->blocksRaycasts = group->alpha > 0.01f;
    }

private:
    double clipStart_ = -1;
    bool ended_ = false;
};

// Draws a toggle as a switch: the track takes the on or off colour and the knob slides to its side.
class ToggleLook : public Component {
public:
    Ref<Toggle> toggle;
    Ref<Image> track;
    Ref<SceneObject> knob;
    void Update() override {
        if (!toggle) return;
        const bool on = toggle->isOn();
        if (track) track->color = on ? kGreen : kGrey;
        if (knob)
            if (auto* r = knob->GetComponent<UIRect>()) r->anchoredPosition.x = on ? 94.0f : 34.0f;
    }
};

// A UI element drawn at its transform's scale as either shown or not: at scale 0 it is invisible and
// lets the pointer through (the manage-data button before any consent decision).
class ScaleVisibility : public Component {
public:
    void Update() override {
        auto* group = GetComponent<OpacityGroup>();
        if (!group) return;
        const bool shown = transform().localScale().x > 0.001f;
        group->alpha = shown ? 1.0f : 0.0f;
        group->blocksRaycasts = shown;
    }
};

// The "tap to play" hint breathes (real time, so it also moves while time stands still).
class HintPulse : public Component {
public:
    void Update() override {
        auto* t = GetComponent<Text>();
        if (!t) return;
        const float s = 0.5f + 0.5f * std::sin(static_cast<float>(Time::unscaledNow()) * 4.0f);
        t->fontSize = 50.0f + 6.0f * s;
        t->color.a = 0.75f + 0.25f * s;
    }
};

// ---- the world ----

constexpr float kWheelStartHeight = 1.2f;
// A trampoline's impulse of 50 upward lifts the wheel at 50 / kWheelMass = 14.3 units per second: an
// arc about 10 high and 50 long at the running speed, which clears a wall of 6 that stands 7 units
// beyond the pad and a gap of 9 that starts 5 units beyond it, even for a big ring.
constexpr float kWheelMass = 3.5f;

struct World {
    SceneObject* wheel = nullptr;
    SceneObject* rotator = nullptr;
    SceneObject* ring = nullptr;
    SceneObject* trail = nullptr;
    SceneObject* camera = nullptr;
};

void AddCameraAndLight(World& w) {
    auto& cam = SceneObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform.SetPosition({0, kWheelStartHeight + 10.0f, -18.0f});
    cam.transform.LookAt(Vec3(0, kWheelStartHeight + 3.0f, 5.0f));
    auto& c = cam.AddComponent<Camera>();
    c.backgroundColor = Color::FromHex(0x8FD3FF);
    c.fieldOfView = 60;
    c.farPlane = 400;
    w.camera = &cam;

    // High and a little from the right, so each figure's shadow falls just ahead of it and to the
    // left, where the camera behind sees it.
    auto& sun = SceneObject::Create("Directional Light");
    sun.transform.SetEulerAngles({62, -20, 0});
    // A touch softer than it was from lower down: the tops it now meets nearly square on do not
    // wash out.
    sun.AddComponent<Light>().intensity = 1.0f;
    sun.AddComponent<ShadowQualityController>();
    RenderSettings::shadowDistance = 40;
    RenderSettings::shadowStrength = 0.6f;

    // The fog ends before anything that appears on the way does: the people and money of a laid level
    // wake 120 ahead of the wheel, and a generated track is built at least 93 ahead of it (up to 110,
    // once a second), with the camera 18 to 25 behind. Beyond the fog's end nothing is drawn that
    // the sky does not hide, so neither the unbuilt end nor a piece being added ever shows.
    RenderSettings::fog = true;
    RenderSettings::fogColor = Color::FromHex(0xBFE6FF);
    const bool generated = GetLevelSource() == LevelSource::Generated;
    RenderSettings::fogStart = generated ? 45.0f : 55.0f;
    RenderSettings::fogEnd = generated ? kGeneratedFogEnd : kLaidFogEnd;
    RenderSettings::ambient = {0.6f, 0.62f, 0.68f, 1};
}

void AddWheel(World& w) {
    auto& wheel = SceneObject::Create("Wheel");
    wheel.transform.SetPosition({0, kWheelStartHeight, 0});
    auto& body = wheel.AddComponent<RigidBody>();
    body.SetMass(kWheelMass);
    body.SetFreezeRotation(true, true, true);
    body.SetDrag(0);

    // The ring's collider: radius 1 and width 1, so the ring's radius is the object's y/z scale and
    // the wheel is 2 wide (CircleStack scales it).
    auto& colliderObject = SceneObject::Create("WheelCollider", wheel);
    colliderObject.transform.SetLocalScale({2, 1, 1});
    auto& cylinder = colliderObject.AddComponent<CylinderCollider>();
    cylinder.SetRadius(1.0f);
    cylinder.SetWidth(1.0f);
    // The wheel slides on the track without friction, so it runs at exactly the speed it is given.
    auto slick = std::make_shared<PhysicsMaterial>();
    slick->friction = 0;
    slick->bounciness = 0;
    slick->frictionCombine = PhysicsMaterial::Combine::Minimum;
    slick->bounceCombine = PhysicsMaterial::Combine::Minimum;
    cylinder.SetMaterial(slick);

    auto& rotator = SceneObject::Create("Rotator", wheel);
    rotator.transform.SetLocalPosition({0, -1, 0});
    auto& holder = SceneObject::Create("MainStack", rotator);
    holder.transform.SetLocalPosition({0, 1, 0});
    auto& ring = SceneObject::Create("Circle", holder);
    auto& stack = ring.AddComponent<CircleStack>();
    // Celebration places on the finish platform, around its centre: a front row of four and a back
    // row of four, at the height a person stands.
    for (float z : {-1.5f, 1.5f})
        for (float x : {-3.0f, -1.0f, 1.0f, 3.0f})
            stack.winPositions.push_back({x, kStandHeight, z});
    ring.AddComponent<CircleRotator>();

    auto& source = wheel.AddComponent<AudioSource>();
    auto& mover = wheel.AddComponent<CirlceMover>();
    mover.auSource = &source;
    mover.trampSound = {AudioClips::Get("tramp1"), AudioClips::Get("tramp2")};
    mover.coinSound = AudioClips::Get("coin");
    mover.partSound = AudioClips::Get("part");
    mover.superWinSound = AudioClips::Get("superWin");
    mover.basicFinish = AudioClips::Get("basicFinish");
    mover.startSound = AudioClips::Get("start");
    mover.loseSounds = {AudioClips::Get("lose1"), AudioClips::Get("lose2")};
    mover.soundForEachFinishStack = AudioClips::Get("finishStack");
    mover.rotator = &rotator;
    mover.mainStack = &holder;
    mover.myCollider = &cylinder;
    auto bouncy = std::make_shared<PhysicsMaterial>();
    bouncy->friction = 0;
    bouncy->frictionCombine = PhysicsMaterial::Combine::Minimum;
    bouncy->bounciness = 0.8f;
    bouncy->bounceCombine = PhysicsMaterial::Combine::Maximum;
    mover.myMaterial = bouncy;

    // The trail runs along the floor just behind the wheel.
    auto& trailObject = SceneObject::Create("Trail");
    trailObject.transform.SetPosition({0, 0.2f, -0.5f});
    auto& trail = trailObject.AddComponent<Trail>();
    trail.width = 1.6f;
    trail.time = 0.4f;
    trail.color = Color(1, 1, 1, 0.55f);
    trailObject.AddComponent<SmoothTrail>().target = &rotator;
    mover.trail = &trail;

    w.wheel = &wheel;
    w.rotator = &rotator;
    w.ring = &ring;
    w.trail = &trailObject;
}

// ---- the win coin burst and the offline-income coins ----

const Color kChest = Color::FromHex(0xB5651D);
const Color kChestBand = Color::FromHex(0xFFC93C);

// The chest of the coin burst stands on the finish platform, behind the celebration places, and the
// wheel comes to rest against it; the platform is laid with the level, so the chest finds it once it
// exists. Its lid swings open (over
// 0.35 s of scaled time) when the emitter's animator takes "open".
class ChestLook : public Component {
public:
    static constexpr float kBehindPlatform = 8.0f; // beyond the platform's anchor, along the track
    Ref<SceneObject> lid;
    void Update() override {
        if (!placed_) {
            if (SceneObject* platform = SceneObject::FindByTag("FinishWin")) {
                transform().SetPosition(platform->transform.position() + Vec3(0, 0, kBehindPlatform));
                placed_ = true;
            }
        }
        auto* anim = GetComponent<Animator>();
        if (!anim || anim->state() != "open" || !lid) return;
        open_ = std::min(1.0f, open_ + Time::delta() / 0.35f);
        lid->transform.SetLocalEulerAngles({-110.0f * open_, 0, 0});
        if (open_ >= 1.0f && placed_) SetEnabled(false);
    }

private:
    bool placed_ = false;
    float open_ = 0;
};

// A thrown money piece grows from the emitter's tiny start scale to its full size in a quarter second.
class MoneyPop : public Component {
public:
    void Update() override {
        const float s = std::min(1.0f, transform().localScale().x + Time::delta() * 4.0f);
        transform().SetLocalScale(Vec3(s));
        if (s >= 1.0f) SetEnabled(false);
    }
};

// A UI coin is placed by its transform's local position (centred on its parent, y up) and sized by
// its local scale; this copies both into its rectangle every frame.
class UiFollow : public Component {
public:
    float size = 56;
    void Update() override {
        auto* rect = GetComponent<UIRect>();
        if (!rect) return;
        const Vec3 p = transform().localPosition();
        rect->anchoredPosition = {p.x, -p.y};
        const float k = std::max(0.0f, transform().localScale().x);
        rect->sizeDelta = {size * k, size * k};
    }
};

constexpr const char* kMoneyPieceTemplate = "MoneyPiece";
constexpr const char* kCoinTemplate = "Coin";

void RegisterCoinTemplates() {
    if (Templates::Has(kMoneyPieceTemplate)) return;
    auto gold = MakeMaterial("burst.coin", kChestBand);
    Templates::Register(kMoneyPieceTemplate, [gold](SceneObject& root) {
        auto& r = root.AddComponent<MeshRenderer>();
        r.mesh = "coin";
        r.material = gold;
        root.AddComponent<BoxCollider>().SetSize({1, 1, 0.12f});
        root.AddComponent<MoneyPrefab>();
        root.AddComponent<MoneyPop>();
    });
    Templates::Register(kCoinTemplate, [](SceneObject& root) {
        auto& rect = root.AddComponent<UIRect>();
        rect.anchorMin = rect.anchorMax = Vec2(0.5f, 0.5f);
        rect.sizeDelta = {56, 56};
        auto& img = root.AddComponent<Image>();
        img.sprite = "coin";
        img.shape = ImageShape::Circle;
        img.raycastTarget = false;
        root.AddComponent<CoinController>();
        root.AddComponent<UiFollow>();
    });
}

// The emitter: a chest (body, gold band, lid on a hinge at its back edge) with the spawn point above.
void AddCoinBurst() {
    RegisterCoinTemplates();
    auto wood = MakeMaterial("burst.chest", kChest);
    auto band = MakeMaterial("burst.band", kChestBand);
    auto& chest = SceneObject::Create("MoneyEmitter");
    chest.transform.SetPosition({0, -100, 0}); // out of sight until the finish platform is laid
    auto part = [](SceneObject& parent, const std::string& name, Vec3 at, Vec3 scale, const MaterialRef& m) {
        auto& o = SceneObject::Create(name, parent);
        o.transform.SetLocalPosition(at);
        o.transform.SetLocalScale(scale);
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = "box";
        r.material = m;
        return &o;
    };
    part(chest, "Body", {0, 0.8f, 0}, {3.2f, 1.6f, 2.0f}, wood);
    part(chest, "Band", {0, 0.8f, -1.02f}, {3.3f, 0.35f, 0.06f}, band);
    auto& hinge = SceneObject::Create("Lid", chest);
    hinge.transform.SetLocalPosition({0, 1.6f, 1.0f});
    part(hinge, "LidTop", {0, 0.3f, -1.0f}, {3.3f, 0.6f, 2.1f}, wood);
    part(hinge, "Lock", {0, 0.15f, -2.06f}, {0.5f, 0.5f, 0.1f}, band);
    auto& spawn = SceneObject::Create("SpawnPoint", chest);
    spawn.transform.SetLocalPosition({0, 1.4f, 0});

    // An invisible stop across the platform in front of the chest: the wheel slides without friction,
    // so once the run is over nothing else would hold it on the platform during the celebration.
    auto& stop = chest.AddComponent<BoxCollider>();
    stop.SetSize({40, 30, 2});
    stop.SetCenter({0, 15, -2});

    auto& anim = chest.AddComponent<Animator>();
    anim.defaultState = "closed";
    auto& emitter = chest.AddComponent<MoneyEmitter>();
    emitter.moneyPrefab = Templates::Get(kMoneyPieceTemplate);
    emitter.spawnPoint = &spawn;
    emitter.myAnim = &anim;
    chest.AddComponent<ChestLook>().lid = &hinge;
}

// ---- what the run feels like: effects, the member count, the music ----

// The soft music loop under the "audio" setting and the global volume.
class GameMusic : public Component {
public:
    static constexpr float kVolume = 0.32f;
    void Update() override {
        const bool on = Settings::GetInt(keys::kAudio, 1) == 1;
        if (!music_) music_ = AudioClips::Get("music"); // clips are made once and kept: asked once
        AudioListener::SetMusic(music_, on ? kVolume * AudioListener::volume() : 0.0f);
    }

private:
    AudioClipRef music_;
};

void AddFeel(World& w, Text& runMoney) {
    auto& feelObject = SceneObject::Create("Feel");
    auto& sparks = feelObject.AddComponent<Sparks>();
    auto& feel = feelObject.AddComponent<WheelFeel>();
    feel.mover = w.wheel->GetComponent<CirlceMover>();
    feel.ring = w.ring->GetComponent<CircleStack>();
    feel.holder =
        w.rotator->transform.children().empty() ? nullptr : &w.rotator->transform.children()[0]->object();
    feel.camera = w.camera;
    feel.sparks = &sparks;
    feel.runMoney = &runMoney;
    feel.sound = &feelObject.AddComponent<AudioSource>();
    feel.thud = AudioClips::Get("thud");
    feelObject.AddComponent<GameMusic>();

    auto glow = [](const char* name, uint32_t hex) {
        auto m = MakeMaterial(name, Color::FromHex(hex));
        m->unlit = true;
        return m;
    };
    feel.joinStyle.materials = {glow("feel.join1", 0xFFFFFF), glow("feel.join2", 0x7FDBFF),
                                glow("feel.join3", 0xFFE066)};
    feel.joinStyle.speed = 6;
    feel.joinStyle.lift = 4;
    feel.joinStyle.size = 0.38f;
    feel.joinStyle.life = 0.5f;
    feel.coinStyle.materials = {glow("feel.coin1", 0xFFE066), glow("feel.coin2", 0xFFFFFF),
                                glow("feel.coin3", 0xFFC93C)};
    feel.coinStyle.speed = 4;
    feel.coinStyle.lift = 4;
    feel.coinStyle.size = 0.3f;
    feel.coinStyle.life = 0.4f;
    feel.confettiStyle.materials = {glow("feel.c1", 0xFF5A5F), glow("feel.c2", 0x3A86FF),
                                    glow("feel.c3", 0xFFBE0B), glow("feel.c4", 0x8AC926),
                                    glow("feel.c5", 0xFF70A6), glow("feel.c6", 0xFFFFFF)};
    feel.confettiStyle.speed = 9;
    feel.confettiStyle.lift = 7;
    feel.confettiStyle.gravity = 6;
    feel.confettiStyle.size = 0.45f;
    feel.confettiStyle.life = 2.2f;
    feel.confettiStyle.mesh = "quad";
    sparks.poolSize = 96;

    auto& count = SceneObject::Create("MemberCount");
    auto& label = count.AddComponent<WorldText>();
    label.size = 1.9f;
    label.color = Color::White();
    feel.countLabel = &label;
}

// ---- the UI ----

// A button's look pops (its decorative parts grow about its centre and settle back) when `Pop` is
// called; the button's own rectangle, which catches the pointer, keeps its size.
class UiPop : public Component {
public:
    static constexpr float kSeconds = 0.35f;
    void Pop() {
        if (parts_.empty()) Collect(object(), 0);
        age_ = 0;
        popping_ = true;
    }
    void Update() override {
        if (!popping_) return;
        age_ += Time::unscaledDelta();
        const float u = std::min(1.0f, age_ / kSeconds);
        const float s = 1.0f + 0.14f * std::cos(u * 3.14159265f * 2.0f) * (1.0f - u) * (1.0f - u) *
                                   (u < 0.25f ? u * 4 : 1);
        Apply(u >= 1.0f ? 1.0f : s);
        if (u >= 1.0f) popping_ = false;
    }

private:
    struct Part {
        Ref<UIRect> rect;
        Ref<Text> text;
        Vec2 position, size;
        float font = 0;
        bool direct = false;
    };
    void Collect(SceneObject& o, int depth) {
        for (Transform* child : o.transform.children()) {
            SceneObject& c = child->object();
            auto* r = c.GetComponent<UIRect>();
            if (r && r->anchorMin == Vec2(0, 0) && r->anchorMax == Vec2(0, 0)) {
                auto* t = c.GetComponent<Text>();
                parts_.push_back({Ref<UIRect>(r), t ? Ref<Text>(t) : Ref<Text>(), r->anchoredPosition,
                                  r->sizeDelta, t ? t->fontSize : 0.0f, depth == 0});
            }
            Collect(c, depth + 1);
        }
    }
    void Apply(float s) {
        const auto* own = GetComponent<UIRect>();
        const Vec2 centre = own ? own->sizeDelta * 0.5f : Vec2(0);
        for (Part& p : parts_) {
            if (!p.rect) continue;
            p.rect->anchoredPosition = p.direct ? centre + (p.position - centre) * s : p.position * s;
            p.rect->sizeDelta = p.size * s;
            if (p.text) p.text->fontSize = p.font * s;
        }
    }
    std::vector<Part> parts_;
    float age_ = 0;
    bool popping_ = false;
};

// The menu's money counts down to what is left after a purchase: for a moment the label's own text
// hides under a twin that counts from the old amount to the new (the label's text is the new amount
// all along).
class MoneyCountDown : public Component {
public:
    static constexpr float kSeconds = 0.6f;
    Ref<Text> label, twin;
    void Start(int from, int to) {
        from_ = from;
        to_ = to;
        age_ = 0;
        counting_ = from != to;
    }
    void Update() override {
        if (!label || !twin) return;
        if (!counting_) {
            if (hidden_) {
                label->color.a = alpha_;
                twin->text.clear();
                hidden_ = false;
            }
            return;
        }
        if (!hidden_) {
            alpha_ = label->color.a;
            hidden_ = true;
        }
        age_ += Time::unscaledDelta();
        const float u = std::min(1.0f, age_ / kSeconds);
        const float eased = 1.0f - (1.0f - u) * (1.0f - u);
        label->color.a = 0;
        twin->color = label->color;
        twin->color.a = alpha_;
        twin->fontSize = label->fontSize * (1.0f + 0.12f * (1.0f - u));
        twin->text = std::to_string(static_cast<int>(std::lround(from_ + (to_ - from_) * eased)));
        if (u >= 1.0f) counting_ = false;
    }

private:
    int from_ = 0, to_ = 0;
    float age_ = 0, alpha_ = 1;
    bool counting_ = false, hidden_ = false;
};

// On the first three levels a hand shows the swipe, over the lower screen, until the first drag.
class SwipeHint : public Component {
public:
    static constexpr int kLevels = 3;
    Ref<CirlceMover> mover;
    void Start() override {
        if (Settings::GetInt(keys::kLevel, 0) >= kLevels) object().SetActive(false);
    }
    void Update() override {
        if (!mover) return;
        if (mover->lastDeltaPos != 0 || mover->lastTargetPos != 0) {
            object().SetActive(false); // the player has steered: the hint has done its work
            return;
        }
        auto* r = GetComponent<UIRect>();
        if (!r) return;
        const float t = static_cast<float>(Time::unscaledNow());
        // On the menu above the upgrade panels (lifted with them over a bottom banner); once running, low
        // on the screen, clear of the ring.
        const float y =
            mover->cntrl && mover->cntrl->isGame ? 1060.0f : 860.0f - ui::BannerLift(kMenuBannerLift);
        r->anchoredPosition = {360.0f + 150.0f * std::sin(t * 2.4f), y + 8.0f * std::cos(t * 4.8f)};
    }
};

struct Upgrade {
    Button* button;
    Text *cost, *level, *title;
    Image *face, *background, *back1, *back2, *arrow;
    std::vector<Image*> icons;
    SceneObject* badge;
};

Upgrade UpgradeButton(SceneObject& parent, const std::string& name, Vec2 center, const std::string& title,
                      bool people) {
    Upgrade u{};
    const Vec2 size{300, 300};
    auto& o = Node(parent, name, center, size);
    auto& hit = o.AddComponent<Image>();
    hit.color = Color(0, 0, 0, 0);
    u.button = &o.AddComponent<Button>();
    u.back2 = &Panel(o, "Back2", {150, 158}, {300, 290}, kInk);
    u.back1 = &Panel(o, "Back1", {150, 150}, {300, 290}, kInk);
    u.background = &Panel(o, "Background", {150, 148}, {284, 274}, kOrange);
    u.face = &Panel(o, "Face", {150, 86}, {260, 136}, Color(1, 1, 1, 0.28f));
    // What it buys: one more person in the starting group, or more money earned while away.
    auto& icon = Panel(o, "Icon", {150, 88}, {200, 124}, kWhite);
    icon.sprite = people ? "upgrade_people" : "upgrade_income";
    u.icons.push_back(&icon);
    u.arrow = &Panel(o, "Arrow", {254, 44}, {46, 46}, kInk, ImageShape::Circle);
    Label(u.arrow->object(), "Up", {23, 22}, {46, 46}, "↑", 32, kWhite, true);
    u.title = &Label(o, "Title", {150, 184}, {260, 44}, title, 38, kInk, true);
    u.level = &Label(o, "Level", {150, 224}, {260, 36}, "等级 1", 28, kInk);
    Coin(o, "CostCoin", {96, 266}, 36);
    u.cost = &Label(o, "Cost", {166, 266}, {120, 40}, "250", 34, kInk, true);
    auto& badge = Node(o, "Free", {246, 4}, {110, 48});
    auto& badgeImg = badge.AddComponent<Image>();
    badgeImg.color = kRed;
    badgeImg.raycastTarget = false;
    Label(badge, "Text", {55, 24}, {110, 48}, "免费", 30, kWhite, true);
    badge.SetActive(false);
    u.badge = &badge;
    return u;
}

Toggle& Switch(SceneObject& row, const std::string& name, Vec2 center) {
    auto& o = Node(row, name, center, {128, 64});
    auto& track = o.AddComponent<Image>();
    track.color = kGreen;
    track.shape = ImageShape::Rounded;
    auto& toggle = o.AddComponent<Toggle>();
    auto& knob = Node(o, "Knob", {94, 32}, {52, 52});
    auto& k = knob.AddComponent<Image>();
    k.shape = ImageShape::Circle;
    k.raycastTarget = false;
    auto& look = o.AddComponent<ToggleLook>();
    look.toggle = &toggle;
    look.track = &track;
    look.knob = &knob;
    return toggle;
}

// The offline income: its controller (kept across scene loads; a later scene's copy removes itself)
// carries its own canvas with the income panel, a card that pops in with the amount and leaves once
// the coins have landed.
class IncomePanelLook : public Component {
public:
    static constexpr float kShownSeconds = 3.6f;
    void OnEnable() override { shownAt_ = Time::now(); }
    void Update() override {
        const float t = static_cast<float>(Time::now() - shownAt_);
        const float pop = std::min(1.0f, t * 5.0f);
        const float s = 0.6f + 0.4f * pop + 0.08f * std::sin(pop * 3.14159265f);
        if (auto* r = GetComponent<UIRect>()) r->sizeDelta = Vec2(560, 290) * s;
        if (auto* g = GetComponent<OpacityGroup>())
            g->alpha = std::clamp((kShownSeconds - t) * 3.0f, 0.0f, 1.0f);
        if (t >= kShownSeconds) object().SetActive(false);
    }

private:
    double shownAt_ = 0;
};

void AddIncomePanel(Text& money, SceneObject& coins, SceneObject& coinsTarget) {
    RegisterCoinTemplates();
    auto& root = ui::Canvas("PassiveIncomeController", 15);
    auto& income = root.AddComponent<PassiveIncomeController>();
    auto& panel = Node(root, "IncomePanel", {360, 395}, {560, 290});
    panel.AddComponent<OpacityGroup>().blocksRaycasts = false;
    panel.AddComponent<IncomePanelLook>();
    auto& card = ui::FullScreen(panel, "Card");
    auto& cardImg = card.AddComponent<Image>();
    cardImg.color = kWhite;
    cardImg.raycastTarget = false;
    auto& ribbon = Panel(panel, "Ribbon", {280, 30}, {380, 84}, kOrange);
    Label(ribbon.object(), "Title", {190, 42}, {360, 70}, "离线收益", 46, kWhite, true).outline =
        Color(0, 0, 0, 0.2f);
    Coin(panel, "Coin", {160, 150}, 96);
    auto& amount = Label(panel, "Amount", {370, 150}, {240, 100}, "0", 84, kInk, true);
    amount.align = TextAlign::Left;
    Label(panel, "Hint", {280, 242}, {520, 50}, "离开期间赚到的金币", 32, kGrey);
    panel.SetActive(false);

    income.panelIncome = &panel;
    income.incomeTxt = &amount;
    income.txtMoney = &money;
    income.coinsParent = &coins;
    income.coinsTargetPosition = &coinsTarget;
    income.coinPrefab = Templates::Get(kCoinTemplate);
}

struct Ui {
    SceneObject* canvas = nullptr;
    SceneObject* menu = nullptr;
    SceneObject* debug = nullptr;
    SceneObject* settings = nullptr;
    Button* settingsButton = nullptr;
    Text* level = nullptr;
    Text* money = nullptr;
    Text* runMoney = nullptr;
};

// The play area catches every press the buttons above it do not.
void AddPlayArea(SceneObject& canvas, const Ref<MainController>& cntrl) {
    auto& play = ui::FullScreen(canvas, "PlayArea");
    auto& playImg = play.AddComponent<Image>();
    playImg.color = Color(1, 1, 1, 0);
    playImg.shape = ImageShape::Rect;
    playImg.raycastTarget = true;
    play.AddComponent<FingerRaycaster>().cntrl = cntrl;
}

// The start menu: the level label, the money, the hints, the swipe hand and the settings button.
void AddMenu(World& w, Ui& ui) {
    auto& menu = ui::FullScreen(*ui.canvas, "MenuUI");
    ui.menu = &menu;
    ui.level = &Label(menu, "LevelLabel", {360, 200}, {600, 100}, "关卡 1", 76, kWhite, true);
    ui.level->outline = Color(0.1f, 0.15f, 0.25f, 0.6f);
    ui.money = &MoneyPill(menu, "MoneyPill");
    ui.money->object().AddComponent<MoneyUpdater>();
    auto& hint = Label(menu, "TapToPlay", {360, 700}, {640, 80}, "点击开始", 52, kWhite, true);
    hint.outline = Color(0.1f, 0.15f, 0.25f, 0.55f);
    hint.object().AddComponent<HintPulse>();
    auto& steer = Label(menu, "SteerHint", {360, 765}, {640, 50}, "左右滑动控制方向", 30, kWhite);
    steer.outline = Color(0.1f, 0.15f, 0.25f, 0.45f);
    // Over a bottom banner the upgrade panels rise; the hints and the hand rise with them.
    for (Text* t : {&hint, &steer})
        ui::KeepClearOfBanner(t->object(), kMenuBannerLift);
    // The hand lives on the play canvas, above the play area, so it stays through the start of the run.
    auto& hand = Panel(*ui.canvas, "SwipeHand", {360, 860}, {130, 130}, kWhite);
    hand.sprite = "swipe_hand";
    hand.object().AddComponent<SwipeHint>().mover = w.wheel->GetComponent<CirlceMover>();

    ui.settingsButton = &ui::BigButton(menu, "SettingsButton", {78, 78}, {96, 96}, kWhite, "设置", 28, kInk);
}

// The controller's fields of one upgrade button, filled from the button's parts.
struct UpgradeFields {
    Ref<Text>&cost, &level;
    Ref<Image>&face, &background, &back1, &back2, &arrow;
    Ref<SceneObject>& badge;
    std::vector<Ref<Text>>& texts;
    std::vector<Ref<Image>>& icons;
};

void Wire(const Upgrade& u, const UpgradeFields& f) {
    f.cost = u.cost;
    f.level = u.level;
    f.face = u.face;
    f.background = u.background;
    f.back1 = u.back1;
    f.back2 = u.back2;
    f.arrow = u.arrow;
    f.badge = u.badge;
    f.texts = {u.title, u.level, u.cost};
    for (Image* i : u.icons)
        f.icons.emplace_back(i);
}

// The upgrade panel: its two buttons buy through the controller, pop, and count the menu's money down.
void AddUpgradePanel(MainController& mc, Ui& ui) {
    const Ref<MainController> cntrl(mc);
    Upgrade units = UpgradeButton(*ui.menu, "UpgradeUnitsButton", {190, 1095}, "人数", true);
    Upgrade income = UpgradeButton(*ui.menu, "UpgradeIncomeButton", {530, 1095}, "收入", false);
    for (Upgrade* u : {&units, &income})
        ui::KeepClearOfBanner(u->button->object(), kMenuBannerLift);
    // A purchase pops its button and counts the money down: the money is read before and after the
    // controller's own handler (subscribed between the two).
    Text& money = *ui.money;
    auto& twin = Label(money.object().transform.parent()->object(), "MoneyCountTwin",
                       money.GetComponent<UIRect>()->anchoredPosition,
                       money.GetComponent<UIRect>()->sizeDelta, "", money.fontSize, money.color, money.bold);
    twin.align = money.align;
    auto& countDown = money.object().AddComponent<MoneyCountDown>();
    countDown.label = &money;
    countDown.twin = &twin;
    auto moneyBefore = std::make_shared<int>(0);
    for (Upgrade* u : {&units, &income}) {
        auto& pop = u->button->object().AddComponent<UiPop>();
        Ref<UiPop> popRef(pop);
        Ref<MoneyCountDown> counter(countDown);
        u->button->onClick.Subscribe([moneyBefore] { *moneyBefore = Settings::GetInt(keys::kMoney, 0); });
        Bind(*u->button, cntrl,
             u == &units ? &MainController::ClickOnUpgradeUnits : &MainController::ClickOnUpgradeIncome);
        u->button->onClick.Subscribe([moneyBefore, popRef, counter] {
            const int after = Settings::GetInt(keys::kMoney, 0);
            if (after >= *moneyBefore) return;
            popRef->Pop();
            counter->Start(*moneyBefore, after);
        });
    }
    Wire(units, {mc.txtUpgradeStartUnitsCost, mc.txtUpgradeStartUnitsLevel, mc.imgUnitsUpgrade,
                 mc.imgUnitsBackgroundUpgrade, mc.backBackgroundUnitsUpgrade, mc.backBackgroundUnitsUpgrade_2,
                 mc.imgArrowPeople, mc.freeUnitsObject, mc.txtsUnits, mc.UpgradeImgUnits});
    Wire(income,
         {mc.txtUpgradeIncomeCost, mc.txtUpgradeIncomeLevel, mc.imgIncomeUpgrade,
          mc.imgIncomeBackgroundUpgrade, mc.backBackgroundIncomeUpgrade, mc.backBackgroundIncomeUpgrade_2,
          mc.imgArrowIncome, mc.freeIncomeObject, mc.txtsIncome, mc.UpgradeImgIncome});
    mc.clrAvailableUpgrade = Color(1, 1, 1, 0.28f);
    mc.clrUnavailableUpgrade = Color(0, 0, 0, 0.12f);
    mc.clrUnavailableBackgroundUpgrade = Color::FromHex(0xB8BDC4);
    mc.clrAvailableUnitsBackgroundUpgrade = kOrange;
    mc.clrAvailableIncomeBackgroundUpgrade = kGreen;
    mc.BackColorOn = kInk;
    mc.BackColorOff = Color::FromHex(0x6B7079);
    mc.whiteColor = kWhite;
    mc.grayColor = Color::FromHex(0xD5D8DC);
}

// The debug buttons (shown while "debug" is "on"), also during the run.
void AddDebugButtons(const Ref<MainController>& cntrl, Ui& ui) {
    auto& debug = Node(*ui.canvas, "DebugButtons", {360, 330}, {700, 70});
    ui.debug = &debug;
    struct Debug {
        const char* name;
        const char* label;
        void (MainController::*action)();
    };
    const Debug debugButtons[] = {{"DebugPrevious", "上一关", &MainController::clickPrevios},
                                  {"DebugNext", "下一关", &MainController::clickNext},
                                  {"DebugDelete", "清除", &MainController::deleteLevels},
                                  {"DebugReset", "重开", &MainController::ResetLevel},
                                  {"DebugCoins", "+1000", &MainController::AddCoins}};
    for (int i = 0; i < 5; ++i) {
        auto& b = ui::BigButton(debug, debugButtons[i].name, {60.0f + 116.0f * static_cast<float>(i), 32},
                                {106, 58}, Color::FromHex(0x6C5CE7), debugButtons[i].label, 24);
        Bind(b, cntrl, debugButtons[i].action);
    }
    // The debug options panel (also F1 or the backquote key in debug mode).
    ui::BigButton(debug, "DebugOptionsButton", {640, 32}, {106, 58}, Color::FromHex(0xE17055), "选项", 24)
        .onClick.Subscribe([] { DebugPanel::Show(); });
}

// The settings panel, over everything but the pause panel and the fade: sound, vibration, the people's
// colour, the camera, the player's data, the privacy policy, continue, and the small debug switch.
void AddSettingsPanel(World& w, MainController& mc, Ui& ui) {
    const Ref<MainController> cntrl(mc);
    auto& settingsCanvas = ui::Canvas("SettingsCanvas", 10);
    auto& settings = ui::FullScreen(settingsCanvas, "SettingsPanel");
    ui.settings = &settings;
    auto& dim = settings.AddComponent<Image>();
    dim.color = Color(0.05f, 0.08f, 0.15f, 0.55f);
    dim.shape = ImageShape::Rect;
    dim.raycastTarget = true; // nothing behind the panel takes a press
    auto& card = Node(settings, "Card", {360, 640}, {600, 940});
    auto& cardImg = card.AddComponent<Image>();
    cardImg.color = kWhite;
    cardImg.raycastTarget = false;
    Label(card, "Title", {300, 70}, {400, 70}, "设置", 52, kInk, true);

    auto row = [&](const std::string& name, float y, const std::string& text) -> SceneObject& {
        auto& r = Node(card, name, {300, y}, {520, 96});
        auto& back = r.AddComponent<Image>();
        back.color = Color::FromHex(0xF1F3F6);
        back.raycastTarget = false;
        Label(r, "Text", {150, 48}, {260, 60}, text, 36, kInk, true).align = TextAlign::Left;
        return r;
    };
    auto& soundRow = row("SoundRow", 180, "声音");
    mc.audioToggle = &Switch(soundRow, "AudioToggle", {430, 48});
    Bind(*mc.audioToggle, cntrl, &MainController::ClickOnAudio);
    auto& vibroRow = row("VibrationRow", 290, "振动");
    mc.vibrationToggle = &Switch(vibroRow, "VibrationToggle", {430, 48});
    Bind(*mc.vibrationToggle, cntrl, &MainController::ClickOnVibrations);

    auto& colorRow = row("PeopleColorRow", 400, "人物颜色");
    auto& colorButton = ui::BigButton(colorRow, "PeopleColorButton", {430, 44}, {128, 64}, kWhite, "", 0);
    mc.pplsColorBttn = colorButton.GetComponent<Image>();
    mc.OnPplsColor = kGreen;
    mc.OffPplsColor = kGrey;
    for (int i = 0; i < 3; ++i) {
        const Color dots[] = {kRed, kGold, kBlue};
        Panel(colorButton.object(), "Dot" + std::to_string(i), {34.0f + 30.0f * static_cast<float>(i), 32},
              {24, 24}, dots[i], ImageShape::Circle);
    }
    // The scene reloads with the new figures: time must run again in it.
    Bind(colorButton, cntrl, [](MainController& c) {
        c.ClickOnCloseSettings();
        c.ClickOnChangeColorPppls();
    });

    auto& cameraRow = row("CameraRow", 510, "视角");
    auto& cameraButton = ui::BigButton(cameraRow, "CameraButton", {430, 44}, {128, 64}, kBlue, "切换", 28);
    Bind(cameraButton, Ref<CameraMover>(w.camera->GetComponent<CameraMover>()),
         &CameraMover::clickOnCameraChangePosition);

    // The player's data: reopens the consent settings window once a decision is recorded.
    // The whole row is the button; it starts invisible until the component has read the decision.
    auto& manage = row("ManageDataButton", 620, "个人数据");
    manage.GetComponent<Image>()->raycastTarget = true;
    manage.AddComponent<Button>();
    auto& pill = Panel(manage, "Pill", {430, 48}, {128, 64}, kBlue);
    Label(pill.object(), "Label", {64, 32}, {128, 64}, "管理", 28, kWhite, true);
    manage.transform.SetLocalScale(Vec3(0));
    manage.AddComponent<OpacityGroup>();
    manage.AddComponent<ScaleVisibility>();
    manage.AddComponent<Quorvex::GDPR::ManageDataButton>();

    auto& link = ui::BigButton(card, "LinkButton", {300, 735}, {300, 64}, Color::FromHex(0xE9ECF1),
                               "隐私政策", 28, kBlue);
    Bind(link, cntrl, [](MainController& c) { c.OpenUrl(PrivacyPolicyAddress()); });

    const Ref<SceneObject> panel(settings);
    auto& close = ui::BigButton(card, "CloseSettingsButton", {300, 840}, {360, 90}, kGreen, "继续", 40);
    Bind(close, cntrl, [panel](MainController& c) {
        panel->SetActive(false);
        c.ClickOnCloseSettings();
    });
    auto& debugSwitch =
        ui::BigButton(card, "DebugSwitch", {540, 905}, {90, 40}, Color::FromHex(0xE9ECF1), "调试", 20, kGrey);
    // Turning debug mode on opens the debug options panel; turning it off closes it.
    Bind(debugSwitch, cntrl, [](MainController& c) {
        c.clickOnDebug();
        if (Settings::GetString(keys::kDebug, "off") == "on")
            DebugPanel::Show();
        else
            DebugPanel::Hide();
    });
    settings.AddComponent<ClosableWindow>().closeButton = &close;
    settings.SetActive(false);
    Bind(*ui.settingsButton, cntrl, [panel](MainController& c) {
        panel->SetActive(true);
        c.ClickOnOpenSettings();
    });
}

// The layer of the offline-income coins: they fly from around the middle of the screen to the menu's
// money label ("CoinsTarget", whose transform holds the same point centred and y up).
void AddCoinsLayer(Ui& ui) {
    auto& coinsCanvas = ui::Canvas("CoinsCanvas", 20);
    auto& coins = ui::FullScreen(coinsCanvas, "Coins");
    auto& coinsTarget = Node(coinsCanvas, "CoinsTarget", {590, 78}, {10, 10});
    coinsTarget.transform.SetLocalPosition({590 - 360, 640 - 78, 0});
    AddIncomePanel(*ui.money, coins, coinsTarget);
}

// The pause panel: a tap anywhere resumes.
void AddPausePanel() {
    auto& pauseCanvas = ui::Canvas("PauseCanvas", 50);
    auto& pausePanel = ui::FullScreen(pauseCanvas, "PausePanel");
    auto& pauseImg = pausePanel.AddComponent<Image>();
    pauseImg.color = Color(0.05f, 0.08f, 0.15f, 0.6f);
    pauseImg.shape = ImageShape::Rect;
    pausePanel.AddComponent<ScreenTapForPlay>();
    // A card under the texts, so that the menu's own hints beneath do not show through them.
    Panel(pausePanel, "Card", {360, 630}, {540, 300}, Color(0.10f, 0.13f, 0.24f, 1.0f), ImageShape::Rounded);
    Label(pausePanel, "Title", {360, 560}, {600, 100}, "暂停", 80, kWhite, true);
    auto& resume = Label(pausePanel, "Hint", {360, 680}, {600, 60}, "点击屏幕继续", 40, kWhite);
    resume.object().AddComponent<HintPulse>();
    auto& pause = SceneObject::Create("PauseScreen");
    auto& pauseScreen = pause.AddComponent<PauseScreen>();
    pauseScreen.panelPause = &pausePanel;
    const Ref<PauseScreen> resumer(pauseScreen);
    pausePanel.AddComponent<ClosableWindow>().onClose = [resumer] {
        PW_ASSERT(resumer, "the pause screen lives as long as its panel");
        resumer->SetPlay();
    };
    pausePanel.SetActive(false);
}

// The UI, panel by panel, in the order of their objects.
void AddUi(World& w, MainController& mc, Ui& ui) {
    const Ref<MainController> cntrl(mc);
    ui.canvas = &ui::Canvas("Canvas", 0);
    AddPlayArea(*ui.canvas, cntrl);
    // The run's money, under the menu's own pill until the menu goes.
    ui.runMoney = &MoneyPill(ui::FullScreen(*ui.canvas, "Hud"), "RunMoney");
    AddMenu(w, ui);
    AddUpgradePanel(mc, ui);
    AddDebugButtons(cntrl, ui);
    AddSettingsPanel(w, mc, ui);
    AddCoinsLayer(ui);
    AddPausePanel();
}

} // namespace

// ---- the fade overlay ----

SceneObject& AddFadeOverlay(bool isWinOrLose, Color color) {
    auto& canvas = ui::Canvas("FadeCanvas", 100);
    auto& fade = ui::FullScreen(canvas, "Fade");
    auto& img = fade.AddComponent<Image>();
    img.color = color;
    img.shape = ImageShape::Rect;
    auto& group = fade.AddComponent<OpacityGroup>();
    group.alpha = 0;
    group.blocksRaycasts = false;
    auto& anim = fade.AddComponent<Animator>();
    anim.defaultState = "Idle";
    fade.AddComponent<FadeController>().isWinOrLose = isWinOrLose;
    fade.AddComponent<FadeClip>();
    return fade;
}

// ---- the scene ----

void BuildMainScene(Scene&) {
    // The service managers come first (the first scene's live on; later copies remove themselves).
    // The consent windows come with the first scene's consent manager, which keeps them.
    const bool firstScene = !Quorvex::GdprConsentManager::Instance;
    auto& consent = AddServiceObjects();
    if (firstScene) AddConsentWindows(consent);
    World w;
    AddCameraAndLight(w);
    AddWheel(w);

    auto& controller = SceneObject::Create("GameController");
    auto& mc = controller.AddComponent<MainController>();
    auto& checker = SceneObject::Create("AudioChecker");
    mc.auChecker = &checker.AddComponent<AudioChecker>();

    auto& camMover = w.camera->AddComponent<CameraMover>();
    camMover.mainCircle = w.wheel;
    AddWorldMotions(*w.wheel, *w.camera);

    Ui ui;
    AddUi(w, mc, ui);
    auto* mover = w.wheel->GetComponent<CirlceMover>();
    mover->cntrl = &mc;
    mover->txtMoney = ui.runMoney;
    mc.crclMover = mover;
    mc.crclStack = w.ring->GetComponent<CircleStack>();
    mc.rttr = w.ring->GetComponent<CircleRotator>();
    mc.trailObject = w.trail;
    mc.menuUI = ui.menu;
    mc.levelNumberText = ui.level;
    mc.moneyTxt = ui.money;
    mc.debugBttns = ui.debug;

    AddLevelObjects(*w.wheel);
    AddCoinBurst();
    AddFeel(w, *ui.runMoney);
    // After the level: the overlay takes the people colour once the palette has chosen it.
    AddFadeOverlay(false, Color::FromHex(0x3A86FF));
}

} // namespace content
