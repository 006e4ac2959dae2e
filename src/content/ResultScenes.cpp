// The result scenes "Win" and "Lose".
//
// Sections: the stage (camera, light, three figures on a round stage); the shared
// pieces (money pill, title, a button whose lip and label sit inside its own object so one opacity
// group fades all of it); the win screen's multiplier bar and its pointer; the two scene builders.
//
// Both screens take the level's people colour as their background (LevelUI / LoseLevelUI), so every
// text that matters sits on a white card or pill, and the titles are white with a dark outline.
#include "content/ResultScenes.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "content/Confetti.h"
#include "content/Figures.h"
#include "content/MainScene.h"
#include "content/MemberTemplate.h"
#include "game/FadeController.h"
#include "game/LevelUI.h"
#include "game/LoadSceneScript.h"
#include "game/LoseController.h"
#include "game/LoseLevelUI.h"
#include "game/SettingsKeys.h"
#include "game/WinController.h"
#include "platform/audio/Audio.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "wheel/IdleAnimation.h"
#include "wheel/RandomAnimation.h"
#include "wheel/SetWiinAnimation.h"

using namespace engine;

namespace content {
namespace {

using ui::Label;
using ui::Node;
using ui::Panel;

const Color kInk = Color::FromHex(0x2B2D42);
const Color kGreen = Color::FromHex(0x2ECC71);
const Color kBlue = Color::FromHex(0x3A86FF);
const Color kGold = Color::FromHex(0xFFC93C);
const Color kOrange = Color::FromHex(0xFF9F43);
const Color kGrey = Color::FromHex(0x8A9099);
const Color kOutline{0.08f, 0.1f, 0.18f, 0.65f};
// How far the bottom of a result screen rises while a banner is shown (it covers from 1180 down): its
// lowest button ends 1215 down on the win screen, 1231 down on the lose screen.
constexpr float kWinBannerLift = 50;
constexpr float kLoseBannerLift = 65;

// The level's people colour (stored by the palette), or a friendly blue when there is none yet.
Color PeopleColour() {
    if (!Settings::HasKey(keys::kRColor)) return kBlue;
    return {Settings::GetFloat(keys::kRColor, 0), Settings::GetFloat(keys::kGColor, 0),
            Settings::GetFloat(keys::kBColor, 0), 1};
}

// ---- the stage ----

// A figure on the stage: where it stands (x, z), its size, and the components that give its animator
// the first trigger (added to the object that carries the animator).
struct StageFigure {
    float x, z, size;
    std::function<void(SceneObject& figure)> dress;
};

// Camera, light and the figures on a round stage.
void Stage(const std::vector<StageFigure>& figures) {
    auto& cam = SceneObject::Create("Main Camera");
    cam.tag = "MainCamera";
    cam.transform.SetPosition({0, 1.9f, -7.5f});
    cam.transform.LookAt(Vec3(0, 0.2f, 0));
    auto& c = cam.AddComponent<Camera>();
    c.backgroundColor = PeopleColour();
    c.useFog = false;
    auto& sun = SceneObject::Create("Directional Light");
    sun.transform.SetEulerAngles({45, -25, 0});
    sun.AddComponent<Light>();
    RenderSettings::fog = false;

    // A pale disc behind the figures: they wear the people colour, which is also the background's.
    const Color people = PeopleColour();
    auto& halo = SceneObject::Create("Halo");
    halo.transform.SetPosition({0, 1.15f, 2.6f});
    halo.transform.SetEulerAngles({90, 0, 0});
    halo.transform.SetLocalScale({3.8f, 0.05f, 3.8f});
    auto& h = halo.AddComponent<MeshRenderer>();
    h.mesh = "cylinder";
    h.material = MakeMaterial("result.halo", Color(0.45f * people.r + 0.55f, 0.45f * people.g + 0.55f,
                                                   0.45f * people.b + 0.55f, 1));

    auto& stage = SceneObject::Create("Stage");
    stage.transform.SetPosition({0, -0.1f, 0});
    stage.transform.SetLocalScale({3.2f, 0.2f, 3.2f});
    auto& r = stage.AddComponent<MeshRenderer>();
    r.mesh = "cylinder";
    r.material = MakeMaterial("stage", Color::FromHex(0xF3F5F8));

    for (size_t i = 0; i < figures.size(); ++i) {
        const StageFigure& f = figures[i];
        auto& holder = SceneObject::Create(i == 0 ? "Figure" : "Figure" + std::to_string(i));
        holder.transform.SetPosition({f.x, 0, f.z});
        holder.transform.SetEulerAngles({0, 180 - 12 * f.x, 0});
        holder.transform.SetLocalScale(Vec3(kFigureHeight * f.size));
        if (SceneObject* figure =
                Spawn(FigureTemplate(static_cast<int>(i) % kFigureModelCount), &holder.transform,
                      holder.transform.position(), holder.transform.rotation()))
            if (auto* anim = figure->GetComponentInChildren<Animator>(true); anim && f.dress)
                f.dress(anim->object());
    }
}

// ---- shared pieces ----

Text& Title(SceneObject& canvas, const std::string& text) {
    auto& t = Label(canvas, "Title", {360, 200}, {680, 120}, text, 96, Color::White(), true);
    t.outline = kOutline;
    return t;
}

// A big button: a transparent hit area holding its darker lip, its face and its label, so an opacity
// group on the button's object fades all of it. Carries a LoadSceneScript with the click sound.
struct BigButtonParts {
    Button* button;
    SceneObject* object;
    LoadSceneScript* load;
};
BigButtonParts ResultButton(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size, Color face,
                            const std::string& label, float fontSize, Color labelColor = Color::White()) {
    auto& o = Node(parent, name, center, size + Vec2(0, 8));
    auto& hit = o.AddComponent<Image>();
    hit.color = Color(0, 0, 0, 0);
    auto& button = o.AddComponent<Button>();
    Panel(o, "Lip", size * 0.5f + Vec2(0, 8), size, ui::Darker(face, 0.7f));
    Panel(o, "Face", size * 0.5f, size, face);
    if (!label.empty()) {
        auto& t = Label(o, "Label", size * 0.5f, size, label, fontSize, labelColor, true);
        if (labelColor == Color::White()) t.outline = Color(0, 0, 0, 0.25f);
    }
    auto& load = o.AddComponent<LoadSceneScript>();
    load.auSource = &o.AddComponent<AudioSource>();
    load.auClip = AudioClips::Get("click");
    return {&button, &o, &load};
}

// A white card with a soft shadow.
SceneObject& Card(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size) {
    Panel(parent, name + "Shadow", center + Vec2(0, 10), size, Color(0, 0, 0, 0.16f));
    auto& card = Node(parent, name, center, size);
    auto& img = card.AddComponent<Image>();
    img.color = Color::White();
    img.raycastTarget = false;
    return card;
}

// A pill with a star and the finish multiplier ("x" + the integer read of "moneyMultiplier").
Text& MultiplierBadge(SceneObject& canvas) {
    auto& pill = Node(canvas, "MultiplierBadge", {360, 300}, {240, 64});
    auto& img = pill.AddComponent<Image>();
    img.color = Color(1, 1, 1, 0.92f);
    img.raycastTarget = false;
    auto& star = Panel(pill, "Star", {44, 32}, {44, 44}, kGold);
    star.sprite = "star";
    Label(pill, "Caption", {118, 32}, {100, 50}, "终点", 30, kGrey, true);
    auto& t = Label(pill, "Value", {192, 32}, {80, 50}, "x1", 36, kInk, true);
    return t;
}

// ---- the multiplier bar ----

// Zone widths in degrees, left to right (the pointer's angle grows to the right), with their label
// index, their factor's text and their colour.
struct BarZone {
    float degrees;
    int label;
    const char* text;
    Color color;
};
const BarZone kBar[] = {
    {3, 3, "x2", Color::FromHex(0x3A86FF)}, {4, 2, "x3", Color::FromHex(0x2ECC71)},
    {4, 1, "x4", Color::FromHex(0x9B5DE5)}, {6, 0, "x5", Color::FromHex(0xFF5A5F)},
    {4, 4, "x4", Color::FromHex(0x9B5DE5)}, {4, 5, "x3", Color::FromHex(0x2ECC71)},
    {3, 6, "x2", Color::FromHex(0x3A86FF)},
};
constexpr float kBarDegrees = 28;
constexpr float kBarWidth = 580;
constexpr float kBarHeight = 92;

// The pointer's look: it turns about its local z axis (LevelUI); this slides its rectangle along the
// bar to the place of that angle (0 degrees at the bar's left end, 28 at its right end).
class PointerLook : public Component {
public:
    float barLeft = 0;
    float barTop = 0;
    void Update() override {
        auto* rect = GetComponent<UIRect>();
        if (!rect) return;
        float a = transform().localEulerAngles().z;
        if (a > 180) a -= 360;
        const float x = barLeft + std::clamp(a, 0.0f, kBarDegrees) / kBarDegrees * kBarWidth;
        rect->anchoredPosition = {x, barTop + kBarHeight * 0.5f + 38};
    }
};

// The bar (seven zones with their labels) on `card` at `top`, and the pointer; fills the screen's fields.
void MultiplierBar(SceneObject& card, float top, LevelUI& screen) {
    const float left = (640 - kBarWidth) * 0.5f;
    Panel(card, "BarFrame", {320, top + kBarHeight * 0.5f}, {kBarWidth + 16, kBarHeight + 16}, kInk);
    screen.txtsMultiplier.assign(7, Ref<Text>());
    float x = left;
    for (int i = 0; i < 7; ++i) {
        const BarZone& z = kBar[i];
        const float w = z.degrees / kBarDegrees * kBarWidth;
        auto& zone = Panel(card, "Zone" + std::to_string(i), {x + w * 0.5f, top + kBarHeight * 0.5f},
                           {w - 4, kBarHeight - 6}, z.color, ImageShape::Rect);
        auto& label = Label(zone.object(), "Label", {(w - 4) * 0.5f, (kBarHeight - 6) * 0.5f},
                            {w, kBarHeight}, z.text, z.label == 0 ? 46 : 38, Color::White(), true);
        label.outline = kOutline;
        screen.txtsMultiplier[z.label] = &label;
        x += w;
    }
    screen.clrOn = kGold;
    screen.clrOff = Color::White();

    auto& pointer = Node(card, "Pointer", {left, top + kBarHeight * 0.5f + 14}, {64, kBarHeight + 92});
    auto& look = pointer.AddComponent<PointerLook>();
    look.barLeft = left;
    look.barTop = top;
    Panel(pointer, "Needle", {32, 40}, {14, kBarHeight + 16}, kInk, ImageShape::Rect);
    Panel(pointer, "NeedleCore", {32, 40}, {6, kBarHeight + 8}, Color::White(), ImageShape::Rect);
    auto& arrow = Panel(pointer, "Arrow", {32, kBarHeight + 58}, {64, 64}, kInk);
    arrow.sprite = "arrow";
    screen.labelParent = &pointer;
}

} // namespace

// ---- the scenes ----

void BuildWinScene(Scene&) {
    Stage({{0, 0.4f, 1, [](SceneObject& f) { f.AddComponent<IdleAnimation>().isFinish = true; }},
           {-1.5f, 1.6f, 0.8f,
            [](SceneObject& f) {
                auto& a = f.AddComponent<RandomAnimation>();
                a.myAnim = f.GetComponent<Animator>();
                a.isWin = true;
            }},
           {1.5f, 1.6f, 0.8f, [](SceneObject& f) { f.AddComponent<SetWiinAnimation>(); }}});
    auto& canvas = ui::Canvas("Canvas", 0);
    auto& screen = SceneObject::Create("LevelUI").AddComponent<LevelUI>();
    Ref<LevelUI> ui(screen);

    screen.moneyTextAll = &ui::MoneyPill(canvas, "MoneyPill");
    Title(canvas, "太棒了!");
    AddUiConfetti();
    screen.txtExtraMulti = &MultiplierBadge(canvas);

    // The card and the base choice rise together clear of a banner along the bottom.
    auto& bottom = ui::FullScreen(canvas, "BottomArea");
    ui::KeepClearOfBanner(bottom, kWinBannerLift);
    auto& card = Card(bottom, "RewardCard", {360, 865}, {640, 440});
    Label(card, "Caption", {320, 50}, {600, 50}, "停在最高倍数!", 34, kGrey, true);
    MultiplierBar(card, 90, screen);
    ui::Coin(card, "ExtraCoin", {200, 296}, 64);
    auto& extra = Label(card, "ExtraAmount", {370, 296}, {280, 80}, "+0", 64, kInk, true);
    extra.align = TextAlign::Left;
    screen.txtExtraMoney = &extra;

    auto extraButton = ResultButton(card, "ExtraRewardButton", {320, 382}, {440, 100}, kGreen, "", 0);
    auto& ad = Panel(*extraButton.object, "AdIcon", {92, 50}, {64, 52}, ui::Darker(kGreen, 0.55f));
    ad.sprite = "ad";
    Label(*extraButton.object, "Label", {250, 50}, {300, 90}, "多倍领取", 46, Color::White(), true).outline =
        Color(0, 0, 0, 0.25f);
    // Unseen until a re-check finds a rewarded ad ready (LevelUI).
    extraButton.object->AddComponent<OpacityGroup>().alpha = 0;
    screen.getExtraRewardButton = extraButton.button;
    // A transparent button is not there for the player: it catches no press.
    ui::Bind(*extraButton.button, ui, [](LevelUI& s) {
        if (OpacityGroup::EffectiveAlpha(s.getExtraRewardButton->object()) < 0.01f) return;
        s.StopMultiplier();
    });

    // The base choice, shown after a delay: take the level's earnings and go on.
    auto& basePanel = ui::FullScreen(bottom, "BaseMoneyPanel");
    auto base =
        ResultButton(basePanel, "BaseRewardButton", {360, 1169}, {400, 84}, Color(1, 1, 1, 0.94f), "", 0);
    Label(*base.object, "Label", {130, 42}, {160, 70}, "领取", 38, kInk, true);
    ui::Coin(*base.object, "Coin", {222, 42}, 44);
    auto& baseAmount = Label(*base.object, "Amount", {320, 42}, {140, 70}, "0", 38, kInk, true);
    baseAmount.align = TextAlign::Left;
    screen.txtBaseMoney = &baseAmount;
    screen.baseMoneyPanel = &basePanel;
    Ref<LoadSceneScript> baseLoad(*base.load);
    ui::Bind(*base.button, ui, [baseLoad](LevelUI& s) {
        if (s.isPaid) return;
        s.GetBaseMoney();
        baseLoad->ClickOnButtonSound();
        baseLoad->SetScene();
    });

    SceneObject::Create("WinController").AddComponent<WinController>();
    screen.fadeController = AddFadeOverlay(true, PeopleColour()).GetComponent<FadeController>();
}

void BuildLoseScene(Scene&) {
    Stage({{0, 0.4f, 1, [](SceneObject& f) { f.AddComponent<IdleAnimation>().isLose = true; }},
           {-1.5f, 1.6f, 0.8f,
            [](SceneObject& f) { f.AddComponent<RandomAnimation>().myAnim = f.GetComponent<Animator>(); }},
           {1.5f, 1.6f, 0.8f, [](SceneObject& f) { f.AddComponent<IdleAnimation>().isLose = true; }}});
    auto& canvas = ui::Canvas("Canvas", 0);
    auto& screen = SceneObject::Create("LoseLevelUI").AddComponent<LoseLevelUI>();
    Ref<LoseLevelUI> ui(screen);

    screen.moneyTextAll = &ui::MoneyPill(canvas, "MoneyPill");
    Title(canvas, "失败了");
    auto& progressPill = Node(canvas, "ProgressPill", {360, 300}, {300, 64});
    auto& progressImg = progressPill.AddComponent<Image>();
    progressImg.color = Color(1, 1, 1, 0.92f);
    progressImg.raycastTarget = false;
    auto& progress = Label(progressPill, "Progress", {150, 32}, {280, 56}, "0% 完成", 34, kInk, true);
    SceneObject::Create("LoseController").AddComponent<LoseController>().txtMain = &progress;

    // The card and both buttons rise together clear of a banner along the bottom.
    auto& bottom = ui::FullScreen(canvas, "BottomArea");
    ui::KeepClearOfBanner(bottom, kLoseBannerLift);

    // The run's earnings (already in the money), shown with the continue button.
    auto& panel = ui::FullScreen(bottom, "EarningsPanel");
    auto& card = Card(panel, "EarningsCard", {360, 880}, {560, 230});
    Label(card, "Caption", {280, 52}, {520, 50}, "本关收获", 34, kGrey, true);
    ui::Coin(card, "Coin", {170, 140}, 72);
    auto& earnings = Label(card, "Earnings", {340, 140}, {240, 90}, "0", 72, kInk, true);
    earnings.align = TextAlign::Left;
    auto& multi = Label(card, "Multiplier", {500, 52}, {80, 40}, "x1", 26, kGrey, true);
    screen.txtBaseMoney = &earnings;
    screen.txtExtraMoney = &earnings; // the same amount: one label shows it
    screen.txtExtraMulti = &multi;
    screen.baseMoneyPanel = &panel;

    // Skip the level for a rewarded advertisement; shown only while one is available.
    auto skip =
        ResultButton(bottom, "SkipLevelButton", {360, 1060}, {440, 100}, Color::FromHex(0xFF9F43), "", 0);
    auto& ad = Panel(*skip.object, "AdIcon", {92, 50}, {64, 52}, ui::Darker(kOrange, 0.55f));
    ad.sprite = "ad";
    Label(*skip.object, "Label", {250, 50}, {300, 90}, "跳过本关", 46, Color::White(), true).outline =
        Color(0, 0, 0, 0.25f);
    // Unseen until a re-check finds a rewarded ad ready (LoseLevelUI).
    skip.object->AddComponent<OpacityGroup>().alpha = 0;
    screen.skipLevelButton = skip.button;
    ui::Bind(*skip.button, ui, [](LoseLevelUI& s) {
        if (OpacityGroup::EffectiveAlpha(s.skipLevelButton->object()) < 0.01f) return;
        s.OnSkipLevelButtonPressed();
    });

    // Play the same level again.
    auto cont = ResultButton(bottom, "ContinueButton", {360, 1185}, {400, 90}, kBlue, "重试", 48);
    ui::Bind(*cont.button, ui, &LoseLevelUI::OnContinueButtonPressed);
    cont.object->SetActive(false);
    screen.continueButton = cont.button;

    screen.fadeController = AddFadeOverlay(true, PeopleColour()).GetComponent<FadeController>();
}

} // namespace content
