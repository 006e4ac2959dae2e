#include "services/GdprConsentManager.h"

#include <filesystem>

#include "ServicesFixture.h"
#include "content/ConsentWindows.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/storage/Settings.h"
#include "platform/ui/ClosableWindow.h"
#include "platform/ui/ClosableWindows.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "services/AppNameUpdator.h"
#include "services/ManageDataButton.h"
#include "services/SDKManager.h"
#include "services/ServiceObjects.h"
#include "services/URLButton.h"

using Quorvex::ConsentInfo;
using Quorvex::ConsentState;
using Quorvex::GdprConsentManager;

namespace {

TEST_F(ServicesTest, ConsentRecordFromTheStore) {
    struct Row {
        const char* name;
        bool verifiedKey;
        int state, analytics, advertisement;
        ConsentInfo expected;
    };
    const Row rows[] = {
        {"nothing stored", false, -1, -1, -1, {ConsentState::Unknown, false, false, false}},
        {"does not apply", true, 2, 1, 1, {ConsentState::DoesNotApply, true, true, true}},
        {"applies, ads refused", true, 1, 1, 0, {ConsentState::Applies, true, true, false}},
        // An Unknown outcome is stored without "consentVerified": it counts as no decision.
        {"unknown stored", false, 0, 1, 1, {ConsentState::Unknown, false, false, false}},
    };
    for (const Row& row : rows) {
        engine::Settings::DeleteAll();
        if (row.verifiedKey) engine::Settings::SetInt(keys::kConsentVerified, 1);
        if (row.state >= 0) engine::Settings::SetInt(keys::kConsentState, row.state);
        if (row.analytics >= 0) engine::Settings::SetInt(keys::kHasAnalyticsConsent, row.analytics);
        if (row.advertisement >= 0)
            engine::Settings::SetInt(keys::kHasAdvertisementConsent, row.advertisement);
        const ConsentInfo info = GdprConsentManager::GetConsentInfo();
        EXPECT_EQ(info.ConsentState, row.expected.ConsentState) << row.name;
        EXPECT_EQ(info.ConsentVerified, row.expected.ConsentVerified) << row.name;
        EXPECT_EQ(info.AnalyticsConsentGiven, row.expected.AnalyticsConsentGiven) << row.name;
        EXPECT_EQ(info.AdvertiseConsentGiven, row.expected.AdvertiseConsentGiven) << row.name;
        EXPECT_EQ(GdprConsentManager::HasConsentVerified(), row.verifiedKey) << row.name;
    }
}

TEST_F(ServicesTest, SavedConsentAndTheEvent) {
    int raised = 0;
    ConsentInfo seen;
    const int token = GdprConsentManager::OnGdprConsentVerified.Subscribe([&](const ConsentInfo& i) {
        ++raised;
        seen = i;
    });
    GdprConsentManager::GdprConsentInfo = ConsentInfo(ConsentState::Unknown, false, false, false);
    GdprConsentManager::SaveConsentStatus();
    EXPECT_FALSE(engine::Settings::HasKey(keys::kConsentVerified));
    EXPECT_EQ(engine::Settings::GetInt(keys::kHasAnalyticsConsent, -1), 0);

    GdprConsentManager::GdprConsentInfo = ConsentInfo(ConsentState::Applies, true, true, false);
    GdprConsentManager::SaveConsentStatus();
    GdprConsentManager::InvokeConsentVerificationEvent();
    GdprConsentManager::OnGdprConsentVerified.Unsubscribe(token);
    EXPECT_EQ(engine::Settings::GetInt(keys::kConsentVerified), 1);
    EXPECT_EQ(engine::Settings::GetInt(keys::kConsentState), 1);
    EXPECT_TRUE(GdprConsentManager::HasAnalyticsConsent());
    EXPECT_FALSE(GdprConsentManager::HasAdvertisementConsent());
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seen.ConsentState, ConsentState::Applies);
    EXPECT_FALSE(seen.AdvertiseConsentGiven);

    // A manager created later loads the stored record.
    GdprConsentManager::GdprConsentInfo = ConsentInfo();
    Boot();
    EXPECT_TRUE(GdprConsentManager::GdprConsentInfo.ConsentVerified);
    EXPECT_FALSE(GdprConsentManager::GdprConsentInfo.AdvertiseConsentGiven);
}

} // namespace

// ---- the first start, by what the mediation service reports ----

namespace {

// Counts consent events for as long as the object lives and keeps the latest one. The handler
// captures this, so an instance must stay where it was built: a copy would share the token and
// unsubscribe it a second time, while events still went to the original.
struct Raised {
    int count = 0;
    ConsentInfo last;
    int token = 0;
    Raised() {
        token = GdprConsentManager::OnGdprConsentVerified.Subscribe([this](const ConsentInfo& i) {
            ++count;
            last = i;
        });
    }
    // Unsubscribing in the destructor also covers a failed ASSERT, which returns from the test
    // body early.
    ~Raised() { GdprConsentManager::OnGdprConsentVerified.Unsubscribe(token); }
};

// Gives -1 for a missing key, which matches the "none" entries in the row tables and keeps them
// apart from a stored 0.
int Stored(const char* key) {
    return engine::Settings::GetInt(key, -1);
}

} // namespace

TEST_F(ServicesTest, FirstStartByConsentDialogState) {
    using engine::ConsentDialogState;
    struct Row {
        const char* name;
        ConsentDialogState reported;
        bool debugBuild;
        bool window;                         // the first consent window is shown (nothing stored yet)
        int events;                          // consent events raised
        bool verified;                       // "consentVerified" stored
        int state, analytics, advertisement; // stored values (-1: none)
        bool analyticsRuns, attributionStarted;
    };
    const Row rows[] = {
        {"applies", ConsentDialogState::Applies, false, true, 0, false, -1, -1, -1, false, false},
        {"does not apply", ConsentDialogState::DoesNotApply, false, false, 1, true, 2, 1, 1, true, true},
        {"unknown", ConsentDialogState::Unknown, false, false, 1, false, 0, 0, 0, false, false},
        // A debug build always asks.
        {"does not apply, debug build", ConsentDialogState::DoesNotApply, true, true, 0, false, -1, -1, -1,
         false, false},
        {"unknown, debug build", ConsentDialogState::Unknown, true, true, 0, false, -1, -1, -1, false, false},
        // A state the game does not know records nothing (and asks again at the next start).
        {"out of range", static_cast<ConsentDialogState>(7), false, false, 0, false, -1, -1, -1, false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        engine::Settings::DeleteAll();
        engine::Application::SetDebugBuild(row.debugBuild);
        UseConsentWindows();
        Raised raised;
        Boot();
        EXPECT_FALSE(Shown("ConsentWindow")); // nothing is asked before the service has initialised
        MediationInitialized(row.reported);
        EXPECT_EQ(Shown("ConsentWindow"), row.window);
        EXPECT_EQ(GdprConsentManager::Instance->IsOpen(), row.window);
        EXPECT_EQ(raised.count, row.events);
        EXPECT_EQ(engine::Settings::HasKey(keys::kConsentVerified), row.verified);
        EXPECT_EQ(Stored(keys::kConsentState), row.state);
        EXPECT_EQ(Stored(keys::kHasAnalyticsConsent), row.analytics);
        EXPECT_EQ(Stored(keys::kHasAdvertisementConsent), row.advertisement);
        if (row.events) {
            EXPECT_EQ(static_cast<int>(raised.last.ConsentState), row.state);
            EXPECT_EQ(raised.last.ConsentVerified, row.verified);
            EXPECT_EQ(raised.last.AnalyticsConsentGiven, row.analytics == 1);
            EXPECT_EQ(raised.last.AdvertiseConsentGiven, row.advertisement == 1);
        }
        Seconds(0.2);
        EXPECT_EQ(Quorvex::SDKManager::Instance->sdkInitialized, row.analyticsRuns);
        EXPECT_EQ(engine::Analytics::IsInitialized(), row.analyticsRuns);
        EXPECT_EQ(engine::Attribution::startCount(), row.attributionStarted ? 1 : 0);

        // The next start: with a decision stored it is only loaded (no event, no window, a second
        // report of the service changes nothing); without one the question is asked again.
        Restart();
        UseConsentWindows();
        Raised again;
        Boot();
        MediationInitialized(ConsentDialogState::Applies);
        EXPECT_EQ(again.count, 0);
        EXPECT_EQ(Shown("ConsentWindow"), !row.verified);
        EXPECT_EQ(GdprConsentManager::GdprConsentInfo.ConsentVerified, row.verified);
    }
}

// The path of a player who switches advertising off: the accept asks to fix it first; accepting with
// the limitation records analytics only.
TEST_F(ServicesTest, LimitedAcceptFromTheSettingsWindow) {
    UseConsentWindows();
    Raised raised;
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Press("ManageConsentButton"));
    EXPECT_FALSE(Shown("ConsentWindow"));
    EXPECT_TRUE(Shown("ConsentSettingWindow"));
    EXPECT_TRUE(Shown("ConsentBackButton"));
    EXPECT_FALSE(Shown("ConsentCloseButton"));
    auto sprite = [](const char* name) {
        return engine::SceneObject::FindByName(name)->GetComponent<engine::Image>()->sprite;
    };
    EXPECT_EQ(sprite("AdvertiseConsentToggle"), "switch_on");
    ASSERT_TRUE(Press("AdvertiseConsentToggle"));
    EXPECT_EQ(sprite("AdvertiseConsentToggle"), "switch_off");
    EXPECT_EQ(sprite("AnalyticsConsentToggle"), "switch_on");
    EXPECT_FALSE(
        engine::Settings::HasKey(keys::kHasAdvertisementConsent)); // a toggle only changes the record

    ASSERT_TRUE(Press("SaveConsentButton"));
    EXPECT_TRUE(Shown("ConsentFixAlertWindow"));
    EXPECT_FALSE(engine::Settings::HasKey(keys::kConsentVerified));
    EXPECT_EQ(raised.count, 0);
    // Back to the switches and once more: the alert again.
    ASSERT_TRUE(Press("FixAlertBackButton"));
    EXPECT_FALSE(Shown("ConsentFixAlertWindow"));
    ASSERT_TRUE(Press("SaveConsentButton"));
    ASSERT_TRUE(Press("AcceptLimitedButton"));

    EXPECT_FALSE(GdprConsentManager::Instance->IsOpen());
    EXPECT_EQ(Stored(keys::kConsentVerified), 1);
    EXPECT_EQ(Stored(keys::kConsentState), 1);
    EXPECT_EQ(Stored(keys::kHasAnalyticsConsent), 1);
    EXPECT_EQ(Stored(keys::kHasAdvertisementConsent), 0);
    EXPECT_EQ(raised.count, 1);
    EXPECT_TRUE(raised.last.ConsentVerified);
    EXPECT_FALSE(raised.last.AdvertiseConsentGiven);
    EXPECT_FALSE(Shown("ConsentFixBanner")); // the reminder banner is switched off in this build
    Seconds(0.2);
    EXPECT_TRUE(engine::Analytics::IsInitialized());
    EXPECT_EQ(engine::Attribution::startCount(), 0);
}

// The fix alert says what is off: one consent, or both.
TEST_F(ServicesTest, FixAlertNamesWhatIsOff) {
    struct Row {
        std::vector<const char*> switches; // pressed in the settings window
        const char* title;
        const char* bodyHas;
    };
    const Row rows[] = {
        {{"AdvertiseConsentToggle"}, "只开启部分授权？", "关闭的一项"},
        {{"AnalyticsConsentToggle"}, "只开启部分授权？", "关闭的一项"},
        {{"AnalyticsConsentToggle", "AdvertiseConsentToggle"}, "两项授权都不开启？", "两项都不会"},
    };
    UseConsentWindows();
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Press("ManageConsentButton"));
    const auto text = [](const char* name) {
        auto* alert = engine::SceneObject::FindByName("ConsentFixAlertWindow");
        for (auto* t : alert->GetComponentsInChildren<engine::Text>())
            if (t->object().name == name) return t->text;
        return std::string();
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        for (const char* s : row.switches)
            ASSERT_TRUE(Press(s));
        ASSERT_TRUE(Press("SaveConsentButton"));
        ASSERT_TRUE(Shown("ConsentFixAlertWindow"));
        EXPECT_EQ(text("Title"), row.title);
        EXPECT_NE(text("Body").find(row.bodyHas), std::string::npos) << text("Body");
        ASSERT_TRUE(Press("FixAlertBackButton"));
        for (const char* s : row.switches) // back to both on
            ASSERT_TRUE(Press(s));
    }
}

// Accept from the first window; then the game's settings reopen the consent settings with a close
// button; closing forgets the switches pressed since; a change saved later is announced again.
TEST_F(ServicesTest, AcceptThenManageFromTheGame) {
    UseConsentWindows();
    Raised raised;
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Press("AcceptConsentButton"));
    EXPECT_EQ(raised.count, 1);
    EXPECT_EQ(Stored(keys::kHasAdvertisementConsent), 1);
    EXPECT_FALSE(GdprConsentManager::Instance->IsOpen());

    GdprConsentManager::Instance->OpenConsentSettings();
    Frames(1);
    EXPECT_TRUE(Shown("ConsentSettingWindow"));
    EXPECT_FALSE(Shown("ConsentWindow"));
    EXPECT_FALSE(Shown("ConsentBackButton"));
    ASSERT_TRUE(Press("AnalyticsConsentToggle"));
    EXPECT_FALSE(GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven);
    ASSERT_TRUE(Press("ConsentCloseButton"));
    EXPECT_FALSE(GdprConsentManager::Instance->IsOpen());
    EXPECT_TRUE(GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven);
    EXPECT_EQ(raised.count, 1);

    GdprConsentManager::Instance->OpenConsentSettings();
    Frames(1);
    ASSERT_TRUE(Press("AnalyticsConsentToggle"));
    ASSERT_TRUE(Press("SaveConsentButton"));
    ASSERT_TRUE(Press("AcceptLimitedButton"));
    EXPECT_EQ(raised.count, 2);
    EXPECT_EQ(Stored(keys::kHasAnalyticsConsent), 0);
    Seconds(0.2);
    EXPECT_FALSE(engine::Analytics::IsInitialized()); // the hub ended the session
}

// A player may play on with the first window unanswered: it is out of the way on the result screen,
// back with the next level, and the answer given then is recorded as given.
TEST_F(ServicesTest, FirstWindowAnsweredAfterALevel) {
    UseConsentWindows();
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    engine::SceneManager::LoadScene("Win");
    Frames(2);
    EXPECT_TRUE(GdprConsentManager::Instance->IsOpen());
    EXPECT_FALSE(Press("AcceptConsentButton"));
    engine::SceneManager::LoadScene("Main");
    Frames(2);
    ASSERT_TRUE(Press("AcceptConsentButton"));
    EXPECT_FALSE(Shown("ConsentFixAlertWindow"));
    EXPECT_EQ(Stored(keys::kConsentVerified), 1);
    EXPECT_EQ(Stored(keys::kConsentState), 1);
    EXPECT_EQ(Stored(keys::kHasAnalyticsConsent), 1);
    EXPECT_EQ(Stored(keys::kHasAdvertisementConsent), 1);
}

// A panel of the game opened while the question waits (the settings, say) is in front of it: in full
// sight and pressable where the consent card lies; the question is back once the panel closes, and
// the consent settings opened from the panel are in front of it.
TEST_F(ServicesTest, AGamePanelOpenedOverTheQuestionIsInFront) {
    UseConsentWindows();
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Shown("ConsentWindow"));
    // Like the game's settings panel: on a canvas under the consent windows', a button where the
    // accept button lies.
    const engine::Rect accept = engine::SceneObject::FindByName("AcceptConsentButton")
                                    ->GetComponent<engine::UIRect>()
                                    ->ReferenceRect();
    auto& canvas = engine::SceneObject::Create("PanelCanvas");
    canvas.AddComponent<engine::Canvas>().sortOrder = 10;
    canvas.AddComponent<engine::UIRect>().Stretch();
    auto& panel = engine::SceneObject::Create("GamePanel", canvas);
    panel.AddComponent<engine::UIRect>().Stretch();
    panel.AddComponent<engine::ClosableWindow>();
    auto& button = engine::SceneObject::Create("PanelButton", panel);
    button.AddComponent<engine::UIRect>().Place(accept.center(), {accept.w, accept.h});
    button.AddComponent<engine::Image>();
    int presses = 0;
    button.AddComponent<engine::Button>().onClick.Subscribe([&] { ++presses; });
    panel.SetActive(false);
    Frames(1);
    const auto consentAlpha = [] {
        return engine::OpacityGroup::EffectiveAlpha(*engine::SceneObject::FindByName("ConsentWindow"));
    };
    EXPECT_EQ(consentAlpha(), 1.0f);

    panel.SetActive(true);
    Frames(1);
    EXPECT_EQ(consentAlpha(), 0.0f) << "the question covers the panel";
    EXPECT_TRUE(Press("PanelButton"));
    EXPECT_EQ(presses, 1);
    panel.SetActive(false);
    Frames(1);
    EXPECT_EQ(consentAlpha(), 1.0f);
    EXPECT_TRUE(Shown("ConsentWindow"));

    panel.SetActive(true);
    Frames(1);
    GdprConsentManager::Instance->OpenConsentSettings();
    Frames(1);
    EXPECT_EQ(engine::OpacityGroup::EffectiveAlpha(*engine::SceneObject::FindByName("ConsentSettingWindow")),
              1.0f);
    EXPECT_TRUE(Press("AnalyticsConsentToggle"));
    EXPECT_FALSE(GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven);
}

// Esc closes the window on top as its own back or close button would; on the first window it puts the
// question off without recording anything.
TEST_F(ServicesTest, EscClosesTheConsentWindowOnTop) {
    UseConsentWindows();
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Press("ManageConsentButton"));
    ASSERT_TRUE(Press("AdvertiseConsentToggle"));
    ASSERT_TRUE(Press("SaveConsentButton"));
    ASSERT_TRUE(Shown("ConsentFixAlertWindow"));
    const struct {
        const char* shownAfter;
        const char* hiddenAfter;
    } steps[] = {{"ConsentSettingWindow", "ConsentFixAlertWindow"},
                 {"ConsentWindow", "ConsentSettingWindow"},
                 {nullptr, "ConsentWindow"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(engine::ClosableWindows::CloseTop());
        Frames(1);
        if (step.shownAfter) {
            EXPECT_TRUE(Shown(step.shownAfter)) << step.shownAfter;
        }
        EXPECT_FALSE(Shown(step.hiddenAfter)) << step.hiddenAfter;
    }
    EXPECT_FALSE(GdprConsentManager::Instance->IsOpen());
    EXPECT_FALSE(engine::ClosableWindows::AnyOpen());
    EXPECT_FALSE(engine::Settings::HasKey(keys::kConsentState));
}

// The explanation window and its way back; the policy link opens the game's own page.
TEST_F(ServicesTest, ExplanationAndPolicyLink) {
    UseConsentWindows();
    Boot();
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Press("ExplainConsentButton"));
    EXPECT_TRUE(Shown("ConsentExplainWindow"));
    EXPECT_FALSE(Shown("ConsentWindow"));
    // The link reads as a short name of the page, not as a path of this machine, and opens the page
    // where the game is installed.
    const auto links =
        engine::SceneObject::FindByName("ConsentUI")->GetComponentsInChildren<Quorvex::GDPR::URLButton>(true);
    ASSERT_EQ(links.size(), 3u);
    for (auto* link : links) {
        const std::string label = link->GetComponent<engine::Text>()->text;
        EXPECT_EQ(label.find("file:"), std::string::npos) << label;
        EXPECT_NE(label.front(), '/') << label;
        EXPECT_EQ(label.find(engine::Assets::Root().string()), std::string::npos) << label;
    }
    const auto opened = engine::Application::openedUrls().size();
    ASSERT_TRUE(Press("PrivacyPolicyLink"));
    ASSERT_EQ(engine::Application::openedUrls().size(), opened + 1);
    const std::string page = engine::Application::openedUrls().back();
    EXPECT_EQ(page, content::PrivacyPolicyAddress());
    EXPECT_EQ(page.rfind("file:///", 0), 0u) << page;
    EXPECT_TRUE(std::filesystem::is_regular_file(page.substr(7))) << page;
    // The explanation names the settings row as it reads.
    bool namesTheRow = false;
    for (auto* t :
         engine::SceneObject::FindByName("ConsentExplainWindow")->GetComponentsInChildren<engine::Text>())
        namesTheRow |= t->text.find("“设置 › 个人数据 / 管理”") != std::string::npos;
    EXPECT_TRUE(namesTheRow);
    ASSERT_TRUE(Press("ExplainBackButton"));
    EXPECT_TRUE(Shown("ConsentWindow"));
    EXPECT_FALSE(Shown("ConsentExplainWindow"));
    // The body names the app.
    const std::string body = engine::SceneObject::FindByName("Body")->GetComponent<engine::Text>()->text;
    EXPECT_NE(body.find("PEOPLE WHEEL"), std::string::npos) << body;
    EXPECT_EQ(body.find("THIS APP"), std::string::npos);
}

// ---- the manage-data button ----

TEST_F(ServicesTest, ManageDataButtonFollowsTheDecision) {
    struct Row {
        const char* name;
        int verified, state; // stored (-1: none)
        bool active;
        float scale;
    };
    const Row rows[] = {
        {"no decision", -1, -1, true, 0},
        {"applies", 1, 1, true, 1},
        {"does not apply", 1, 2, false, 1},
        {"unknown, verified", 1, 0, false, 1},
        {"unknown, as stored without a decision", -1, 0, true, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        engine::Settings::DeleteAll();
        if (row.verified >= 0) engine::Settings::SetInt(keys::kConsentVerified, row.verified);
        if (row.state >= 0) engine::Settings::SetInt(keys::kConsentState, row.state);
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("Main", [](engine::Scene&) {
            const bool first = !GdprConsentManager::Instance;
            auto& consent = AddServiceObjects();
            if (first) content::AddConsentWindows(consent);
            auto& o = engine::SceneObject::Create("ManageDataButton");
            o.AddComponent<engine::UIRect>().Place({360, 640}, {200, 80});
            o.AddComponent<engine::Image>();
            o.AddComponent<engine::Button>();
            o.AddComponent<Quorvex::GDPR::ManageDataButton>();
        });
        Boot();
        auto* o = engine::SceneObject::FindByName("ManageDataButton");
        ASSERT_NE(o, nullptr);
        // The look is set 0.1 s of real time after the button appears, also while game time stands still.
        engine::Time::SetScale(0);
        Seconds(0.15);
        EXPECT_EQ(o->IsActiveSelf(), row.active);
        EXPECT_FLOAT_EQ(o->transform.localScale().x, row.scale);
        engine::Time::SetScale(1);
    }
    // Where rules apply, the button appears with the decision and opens the settings window.
    Restart();
    engine::Settings::DeleteAll();
    Boot();
    auto* o = engine::SceneObject::FindByName("ManageDataButton");
    Seconds(0.15);
    EXPECT_FLOAT_EQ(o->transform.localScale().x, 0);
    MediationInitialized(engine::ConsentDialogState::Applies);
    ASSERT_TRUE(Press("AcceptConsentButton"));
    EXPECT_FLOAT_EQ(o->transform.localScale().x, 1);
    ASSERT_TRUE(Press("ManageDataButton"));
    EXPECT_TRUE(Shown("ConsentSettingWindow"));
    EXPECT_TRUE(Shown("ConsentCloseButton"));
}

// ---- the small screen components ----

TEST(AppNameUpdator, ReplacesOneFormOfTheName) {
    using Quorvex::GDPR::AppNameUpdator;
    struct Row {
        const char* text;
        const char* expected;
    };
    const Row rows[] = {
        {"THIS APP 想使用：THIS APP", "PEOPLE WHEEL 想使用：PEOPLE WHEEL"},
        {"THIS APP and This App", "PEOPLE WHEEL and This App"},
        {"This App, This App", "PEOPLE WHEEL, PEOPLE WHEEL"},
        {"this app", "this app"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AppNameUpdator::WithAppName(row.text, "People Wheel"), row.expected) << row.text;
}

// The label's address without surrounding spaces, opened once a press; a label naming no scheme is a
// page of the game, opened where the game is installed.
TEST_F(ServicesTest, LinkLabelsOpenOnce) {
    const std::string root = std::filesystem::absolute(engine::Assets::Root()).lexically_normal().string();
    const struct {
        const char* label;
        std::string opens; // empty: nothing opens
    } rows[] = {
        {"  https://example.org/privacy \n", "https://example.org/privacy"},
        {"docs/privacy.html", "file://" + root + "/docs/privacy.html"},
        {" docs/../docs/privacy.html\t", "file://" + root + "/docs/privacy.html"},
        {"../README.html", ""},          // outside the assets: refused
        {"config/services.json", ""},    // not a page
        {"mailto:team@example.org", ""}, // a scheme of its own: as written, and refused
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("Main", [&](engine::Scene&) {
            auto& o = engine::SceneObject::Create("Link");
            o.AddComponent<engine::UIRect>().Place({360, 640}, {400, 60});
            auto& t = o.AddComponent<engine::Text>();
            t.text = row.label;
            t.raycastTarget = true;
            o.AddComponent<engine::Button>();
            o.AddComponent<Quorvex::GDPR::URLButton>();
        });
        Boot();
        auto* link = engine::SceneObject::FindByName("Link");
        // Hidden and shown again, as a window holding it would be.
        link->SetActive(false);
        Frames(1);
        link->SetActive(true);
        Frames(1);
        const auto before = engine::Application::openedUrls().size();
        ASSERT_TRUE(Press("Link"));
        ASSERT_EQ(engine::Application::openedUrls().size(), before + (row.opens.empty() ? 0 : 1));
        if (!row.opens.empty()) {
            EXPECT_EQ(engine::Application::openedUrls().back(), row.opens);
        }
        Restart();
    }
}

// Being under the asset folder is not enough for a local file: services.json is refused although
// it lies there. The path through "docs" that climbs out again with ".." is refused as well, so a
// check on how the address begins would not do.
TEST(OpenURL, OnlyWebAddressesAndTheGamesOwnPages) {
    const std::string page = content::PrivacyPolicyAddress();
    struct Row {
        std::string url;
        bool opened;
    };
    const Row rows[] = {
        {"https://example.org/a b", true},
        {"http://example.org", true},
        {page, true},
        {"file:///etc/passwd", false},
        {"file://" + (engine::Assets::Root() / "config" / "services.json").string(), false},
        {"file://" + (engine::Assets::Root() / "docs" / ".." / ".." / "README.html").string(), false},
        {"javascript:alert(1)", false},
        {"-h", false},
        {"", false},
    };
    for (const Row& row : rows) {
        const auto before = engine::Application::openedUrls().size();
        engine::Application::OpenURL(row.url);
        // A refused address must leave the list as it was, so the expected growth is 0 or 1
        // depending on the row.
        EXPECT_EQ(engine::Application::openedUrls().size(), before + (row.opened ? 1 : 0)) << row.url;
    }
}
