// The consent windows (see ConsentWindows.h). Sections: palette and helpers; the first window; the
// explanation; the settings window; the fix alert; the reminder banner.
#include "content/ConsentWindows.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "content/MainScene.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/ClosableWindow.h"
#include "platform/ui/ClosableWindows.h"
#include "platform/ui/UIRect.h"
#include "services/AppNameUpdator.h"
#include "services/ConsentSettingUI.h"
#include "services/GdprConsentManager.h"
#include "services/URLButton.h"

using namespace engine;
using Quorvex::GdprConsentManager;

namespace content {
namespace {

// ---- palette and helpers ----

constexpr Color kWhite{1, 1, 1, 1};
const Color kInk = Color::FromHex(0x2B2D42);
const Color kSoftInk = Color::FromHex(0x5C6270);
const Color kGreen = Color::FromHex(0x2ECC71);
const Color kBlue = Color::FromHex(0x3A86FF);
const Color kRow = Color::FromHex(0xF1F3F6);
const Color kLight = Color::FromHex(0xE9ECF1);
const Color kDim{0.05f, 0.08f, 0.15f, 0.6f};

using Manager = Ref<GdprConsentManager>;

// A full-screen dim that takes every press, so nothing behind a modal window reacts.
void Dim(SceneObject& window) {
    auto& img = window.AddComponent<Image>();
    img.color = kDim;
    img.shape = ImageShape::Rect;
    img.raycastTarget = true;
}

SceneObject& Card(SceneObject& window, Vec2 center, Vec2 size) {
    auto& card = ui::Node(window, "Card", center, size);
    auto& img = card.AddComponent<Image>();
    img.color = kWhite;
    img.raycastTarget = true; // a press on the card is not a press on the game behind it
    return card;
}

Text& Paragraph(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size, const std::string& text,
                float fontSize, Color color = kSoftInk) {
    auto& t = ui::Label(parent, name, center, size, text, fontSize, color);
    t.align = TextAlign::Left;
    return t;
}

// The privacy policy, a page the game ships (a path in the assets folder).
constexpr const char* kPrivacyPage = "docs/privacy.html";

// The privacy-policy link: the label names the page it opens (URLButton finds it where the game is
// installed).
void PolicyLink(SceneObject& parent, Vec2 center, float width) {
    auto& o = ui::Node(parent, "PrivacyPolicyLink", center, {width, 44});
    auto& t = o.AddComponent<Text>();
    t.text = kPrivacyPage;
    t.fontSize = 20;
    t.color = kBlue;
    t.raycastTarget = true;
    o.AddComponent<Button>();
    o.AddComponent<Quorvex::GDPR::URLButton>();
    ui::Label(parent, "PrivacyPolicyTitle", center - Vec2(0, 34), {width, 30}, "隐私政策（点击打开）", 22,
              kSoftInk);
}

// A flat button without the lip of the big buttons: a window that swaps two buttons in one place
// hides each with its own object.
Button& FlatButton(SceneObject& parent, const std::string& name, Vec2 center, Vec2 size,
                   const std::string& label, float fontSize) {
    auto& o = ui::Node(parent, name, center, size);
    auto& img = o.AddComponent<Image>();
    img.color = kLight;
    img.shape = ImageShape::Rounded;
    auto& b = o.AddComponent<Button>();
    ui::Label(o, "Label", size * 0.5f, size, label, fontSize, kInk, true);
    return b;
}

void Swap(const Ref<SceneObject>& hide, const Ref<SceneObject>& show) {
    if (hide) hide->SetActive(false);
    if (show) show->SetActive(true);
}

// ---- the first window ----

// A card between the level title and the tap-to-play hint: it leaves the menu's buttons, the play
// area below it and the ring free, and lets presses beside its own buttons through, so the game goes
// on while the question waits for an answer.
SceneObject& FirstWindow(SceneObject& root, const Manager& m) {
    auto& window = ui::FullScreen(root, "ConsentWindow");
    ui::Panel(window, "Shadow", {360, 459}, {704, 400}, Color(0, 0, 0, 0.18f));
    auto& sheet = Card(window, {360, 453}, {700, 390});
    // Only the card's buttons and link take a press: a tap or a steering drag elsewhere on it goes to
    // the game, as if the card were not there.
    sheet.GetComponent<Image>()->raycastTarget = false;
    ui::Label(sheet, "Title", {350, 38}, {600, 50}, "您的隐私", 38, kInk, true);
    auto& body = Paragraph(sheet, "Body", {350, 128}, {640, 124},
                           "为了免费提供游戏，THIS APP 想使用：\n"
                           "· 游戏数据（关卡进度、金币收支）来改进关卡\n"
                           "· 广告标识和大致地区来展示相关广告\n"
                           "两项都可以拒绝，游戏照常可玩。",
                           23);
    body.object().AddComponent<Quorvex::GDPR::AppNameUpdator>();
    ui::Bind(ui::BigButton(sheet, "AcceptConsentButton", {180, 232}, {320, 72}, kGreen, "同意并继续", 32), m,
             &GdprConsentManager::OnConsentAccepted);
    auto& manage =
        ui::BigButton(sheet, "ManageConsentButton", {431, 232}, {158, 72}, kLight, "管理选项", 26, kInk);
    auto& explain =
        ui::BigButton(sheet, "ExplainConsentButton", {601, 232}, {158, 72}, kLight, "了解更多", 26, kInk);
    PolicyLink(sheet, {350, 342}, 640);
    Ref<SceneObject> self(window);
    ui::Bind(manage, m, [self](GdprConsentManager& c) { Swap(self, c.consentSettingWindow); });
    ui::Bind(explain, m, [self](GdprConsentManager& c) { Swap(self, c.consentExplainWindow); });
    // Esc puts the question off to the next start.
    window.AddComponent<ClosableWindow>().onClose = [m] {
        if (m) m->Close();
    };
    return window;
}

// ---- the explanation ----

SceneObject& ExplainWindow(SceneObject& root, const Manager& m) {
    auto& window = ui::FullScreen(root, "ConsentExplainWindow");
    Dim(window);
    auto& card = Card(window, {360, 640}, {660, 1000});
    ui::Label(card, "Title", {330, 70}, {600, 64}, "我们使用哪些数据", 46, kInk, true);
    struct Section {
        const char* title;
        const char* text;
    };
    const Section sections[] = {
        {"游戏数据（统计分析）", "关卡的开始、完成和失败，获得和花费的金币，\n游戏版本。我们用它找出太难或太"
                                 "简单的关卡，\n修复问题。"},
        {"广告数据（个性化广告）", "广告标识、设备型号和大致地区（国家）。\n用来挑选与您相关的广告、统计广告"
                                   "效果，\n以及这次安装来自哪个广告。"},
        {"您的选择", "两项可以分别开启或关闭。关闭后游戏照常可玩，\n只是广告与您无关。我们不出售您的数据。\n"
                     "随时可以在“设置 › 个人数据 / 管理”中更改。"},
    };
    float y = 150;
    for (const Section& s : sections) {
        auto& block = ui::Node(card, "Section", {330, y + 100}, {600, 200});
        auto& back = block.AddComponent<Image>();
        back.color = kRow;
        back.raycastTarget = false;
        Paragraph(block, "Heading", {300, 36}, {560, 44}, s.title, 32, kInk).bold = true;
        Paragraph(block, "Text", {300, 122}, {560, 120}, s.text, 25);
        y += 220;
    }
    auto& back = ui::BigButton(card, "ExplainBackButton", {330, 840}, {560, 84}, kLight, "返回", 34, kInk);
    PolicyLink(card, {330, 950}, 600);
    Ref<SceneObject> self(window);
    ui::Bind(back, m, [self](GdprConsentManager& c) { Swap(self, c.consentWindow); });
    window.AddComponent<ClosableWindow>().closeButton = back;
    return window;
}

// ---- the settings window ----

Button& SwitchRow(SceneObject& card, const std::string& name, float y, const std::string& title,
                  const std::string& text, const std::string& toggleName) {
    auto& row = ui::Node(card, name, {320, y}, {580, 160});
    auto& back = row.AddComponent<Image>();
    back.color = kRow;
    back.raycastTarget = false;
    Paragraph(row, "Title", {200, 44}, {360, 50}, title, 34, kInk).bold = true;
    Paragraph(row, "Text", {200, 108}, {360, 72}, text, 23);
    auto& o = ui::Node(row, toggleName, {490, 80}, {128, 64});
    auto& img = o.AddComponent<Image>();
    img.sprite = "switch_on";
    return o.AddComponent<Button>();
}

SceneObject& SettingWindow(SceneObject& root, const Manager& m) {
    auto& window = ui::FullScreen(root, "ConsentSettingWindow");
    Dim(window);
    auto& card = Card(window, {360, 640}, {640, 920});
    ui::Label(card, "Title", {320, 70}, {560, 64}, "隐私设置", 48, kInk, true);
    Paragraph(card, "Intro", {320, 150}, {560, 70},
              "选择您允许我们使用的数据。\n以后随时可以在游戏设置中更改。", 25);
    auto& analytics = SwitchRow(card, "AnalyticsRow", 285, "统计分析", "关卡进度和金币收支，\n用来改进关卡",
                                "AnalyticsConsentToggle");
    auto& advertise = SwitchRow(card, "AdvertiseRow", 460, "个性化广告",
                                "广告标识和大致地区，\n用来挑选广告、统计安装来源", "AdvertiseConsentToggle");
    auto& save = ui::BigButton(card, "SaveConsentButton", {320, 620}, {560, 92}, kGreen, "保存并继续", 40);
    auto& backButton = FlatButton(card, "ConsentBackButton", {320, 730}, {560, 76}, "返回", 32);
    auto& closeButton = FlatButton(card, "ConsentCloseButton", {320, 730}, {560, 76}, "关闭", 32);
    closeButton.object().SetActive(false);
    PolicyLink(card, {320, 860}, 600);

    auto& ui = window.AddComponent<Quorvex::GDPR::ConsentSettingUI>();
    ui.btnBackButton = backButton;
    ui.btnCloseButton = closeButton;
    ui.btnAnalyticsConsentToggle = analytics;
    ui.btnAdvertiseConsentToggle = advertise;
    Ref<Quorvex::GDPR::ConsentSettingUI> settings(ui);
    ui::Bind(analytics, settings, &Quorvex::GDPR::ConsentSettingUI::OnAnalyticsConsentTogglePressed);
    ui::Bind(advertise, settings, &Quorvex::GDPR::ConsentSettingUI::OnAdvertiseConsentTogglePressed);
    ui::Bind(save, m, &GdprConsentManager::OnConsentAccepted);
    Ref<SceneObject> self(window);
    ui::Bind(backButton, m, [self](GdprConsentManager& c) { Swap(self, c.consentWindow); });
    ui::Bind(closeButton, m, &GdprConsentManager::Close);
    // Esc does what the window's own back or close button does.
    Ref<Button> back(backButton), close(closeButton);
    window.AddComponent<ClosableWindow>().onClose = [back, close] {
        if (close && close->IsActiveAndEnabled())
            close->Click();
        else if (back)
            back->Click();
    };
    return window;
}

// ---- the fix alert ----

// The alert's words follow the switches as they stand when it opens: one consent off, or both.
class FixAlertWording : public Component {
public:
    Ref<Text> title, body;

    void OnEnable() override {
        const auto& info = GdprConsentManager::GdprConsentInfo;
        const bool bothOff = !info.AnalyticsConsentGiven && !info.AdvertiseConsentGiven;
        if (title) title->text = bothOff ? "两项授权都不开启？" : "只开启部分授权？";
        if (body)
            body->text =
                bothOff
                    ? "这两项帮助我们免费提供游戏、\n不断改进关卡。关闭后两项都不会被使用，\n游戏照常可玩。"
                    : "这两项帮助我们免费提供游戏、\n不断改进关卡。关闭的一项不会被使用，\n游戏照常可玩。";
    }
};

SceneObject& FixAlert(SceneObject& root, const Manager& m) {
    auto& window = ui::FullScreen(root, "ConsentFixAlertWindow");
    Dim(window);
    auto& card = Card(window, {360, 640}, {600, 560});
    auto& wording = window.AddComponent<FixAlertWording>();
    wording.title = ui::Label(card, "Title", {300, 70}, {540, 60}, "只开启部分授权？", 44, kInk, true);
    wording.body = Paragraph(card, "Body", {300, 190}, {520, 150}, "", 27);
    auto& back = ui::BigButton(card, "FixAlertBackButton", {300, 340}, {520, 88}, kGreen, "返回修改", 36);
    ui::Bind(back, m, [](GdprConsentManager& c) { c.consentFixAlertWindow->SetActive(false); });
    window.AddComponent<ClosableWindow>().closeButton = back;
    ui::Bind(ui::BigButton(card, "AcceptLimitedButton", {300, 460}, {520, 80}, kLight, "仍然保存我的选择", 32,
                           kInk),
             m, &GdprConsentManager::OnConsentAcceptedWithLimitation);
    return window;
}

// ---- the reminder banner ----

SceneObject& FixBanner(SceneObject& canvas, const Manager& m) {
    auto& banner = ui::Node(canvas, "ConsentFixBanner", {360, 980}, {660, 84});
    auto& b = ui::BigButton(banner, "ConsentFixBannerButton", {330, 42}, {660, 84}, kBlue,
                            "部分数据授权未开启 · 点此管理", 30);
    ui::Bind(b, m, [](GdprConsentManager& c) {
        c.HideConsentAlerBanner();
        c.OpenConsentSettings();
    });
    return banner;
}

constexpr const char* kWindowNames[] = {"ConsentWindow", "ConsentExplainWindow", "ConsentSettingWindow",
                                        "ConsentFixAlertWindow"};

// Whether a panel of the game (the settings, the pause panel, the debug options) was opened over the
// open consent windows: the most recently opened window is not one of them.
bool UnderAGamePanel() {
    if (!ClosableWindows::AnyOpen()) return false; // asked every frame: no list made when none is open
    const std::vector<std::string> open = ClosableWindows::OpenNames();
    bool consentOpen = false;
    for (const std::string& name : open)
        consentOpen |=
            std::find(std::begin(kWindowNames), std::end(kWindowNames), name) != std::end(kWindowNames);
    return consentOpen &&
           std::find(std::begin(kWindowNames), std::end(kWindowNames), open.back()) == std::end(kWindowNames);
}

// The consent windows belong to the game scene: on the result screens they stay open but out of
// sight and out of the pointer's way (the first window would cover the way on), and come back with
// the next level. A panel the player opens while they are open (the game's settings before answering
// the question) is in front of them: they step out of sight and out of the pointer's way until it
// closes. A consent window opened from that panel (its 个人数据 row) is in front again.
class ConsentCanvasScene : public Component {
public:
    void Update() override {
        if (!group_) group_ = GetComponent<OpacityGroup>();
        OpacityGroup* group = group_.get();
        const Scene* scene = Scene::Active();
        if (!group || !scene) return;
        const bool shown = scene->name() == "Main" && !UnderAGamePanel();
        group->alpha = shown ? 1.0f : 0.0f;
        group->blocksRaycasts = shown;
    }

private:
    Ref<OpacityGroup> group_; // looked up once: read every frame
};

} // namespace

std::string PrivacyPolicyAddress() {
    std::error_code ec;
    auto page = std::filesystem::absolute(Assets::Root() / kPrivacyPage, ec).lexically_normal();
    return "file://" + page.string();
}

void AddConsentWindows(GdprConsentManager& manager) {
    Manager m(manager);
    // Over the game's menus and panels, under the fade between scenes.
    auto& canvas = SceneObject::Create("ConsentCanvas", manager.object());
    canvas.AddComponent<engine::Canvas>().sortOrder = 90;
    canvas.AddComponent<UIRect>().Stretch();
    canvas.AddComponent<OpacityGroup>();
    canvas.AddComponent<ConsentCanvasScene>();
    auto& root = ui::FullScreen(canvas, "ConsentUI");
    manager.consentUIRoot = root;
    manager.consentWindow = FirstWindow(root, m);
    manager.consentExplainWindow = ExplainWindow(root, m);
    manager.consentSettingWindow = SettingWindow(root, m);
    manager.consentFixAlertWindow = FixAlert(root, m);
    for (auto* w : {&manager.consentWindow, &manager.consentExplainWindow, &manager.consentSettingWindow,
                    &manager.consentFixAlertWindow})
        (*w)->SetActive(false);
    root.SetActive(false);
    manager.consentFixBanner = FixBanner(canvas, m);
    manager.consentFixBanner->SetActive(false);
}

} // namespace content
