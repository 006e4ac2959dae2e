/*
 * Runs the service objects in a headless game, so that a test can set up consent, start the scene
 * and look at the outcome. SetUp registers the scenes but loads none: a test first stores consent
 * or swaps in the consent windows, then calls Boot. From there it raises mediation events or
 * presses buttons, and reads the results from the scene or from analytics.jsonl in the test's data
 * folder. The service layers hold static state shared between tests, so it is reset before and
 * after each one and on Restart.
 */
#include "ServicesFixture.h"

#include <fstream>

#include "content/ConsentWindows.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/input/Pointer.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/services/RemoteConfig.h"
#include "platform/services/SocialEvents.h"
#include "platform/storage/Settings.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "services/AdManager.h"
#include "services/AttributionController.h"
#include "services/GdprConsentManager.h"
#include "services/SDKManager.h"
#include "services/ServiceObjects.h"

namespace {
void ResetServiceLayers() {
    engine::Analytics::Reset();
    engine::SocialEvents::Reset();
    engine::AdMediation::Reset();
    engine::RemoteConfig::Reset();
    engine::Attribution::Reset();
    engine::Application::SetDebugBuild(false);
    AttributionController::sdkInitialized = false;
    Quorvex::GdprConsentManager::GdprConsentInfo = Quorvex::ConsentInfo();
    Quorvex::AdManager::InterstitialDelay = 25;
}
} // namespace

void ServicesTest::SetUp() {
    HeadlessGame::SetUp();
    engine::Application::SetDataPath(dataDir);
    ResetServiceLayers();
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Main", [](engine::Scene&) { AddServiceObjects(); });
    engine::SceneManager::Register("Win", [](engine::Scene&) {});
}

void ServicesTest::TearDown() {
    // Replacing the engine comes before the counts below, since managers that were still alive
    // would still be subscribed. The counts in turn come before ResetServiceLayers, so they show
    // what the managers released themselves.
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    // Every manager let go of the consent event and the ad events when it went.
    EXPECT_EQ(Quorvex::GdprConsentManager::OnGdprConsentVerified.Count(), 0u);
    EXPECT_EQ(engine::AdMediation::BannerEvents().Count(), 0u);
    EXPECT_EQ(engine::AdMediation::InterstitialEvents().Count(), 0u);
    EXPECT_EQ(engine::AdMediation::RewardedEvents().Count(), 0u);
    EXPECT_EQ(engine::AdMediation::OnSdkInitialized().Count(), 0u);
    ResetServiceLayers();
    engine::Time::SetScale(1);
    HeadlessGame::TearDown();
}

// Writes the store only and leaves GdprConsentInfo as it is. StoreConsent(false) stores analytics
// 0 and advertisement 1, because the second argument defaults to true.
void ServicesTest::StoreConsent(bool analytics, bool advertisement) {
    engine::Settings::SetInt(keys::kConsentVerified, 1);
    engine::Settings::SetInt(keys::kConsentState, 2);
    engine::Settings::SetInt(keys::kHasAnalyticsConsent, analytics ? 1 : 0);
    engine::Settings::SetInt(keys::kHasAdvertisementConsent, advertisement ? 1 : 0);
}

void ServicesTest::UseConsentWindows() {
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        // Read before AddServiceObjects, which can set Instance. If "Main" loads again while a
        // consent manager exists, no second set of windows is added.
        const bool first = !Quorvex::GdprConsentManager::Instance;
        auto& consent = AddServiceObjects();
        if (first) content::AddConsentWindows(consent);
    });
    engine::SceneManager::Register("Win", [](engine::Scene&) {});
}

void ServicesTest::MediationInitialized(engine::ConsentDialogState state) {
    engine::SdkConfiguration configuration;
    configuration.consentDialogState = state;
    engine::AdMediation::OnSdkInitialized().Raise(configuration);
    Frames(1);
}

// A name that matches no object gives false, just like an inactive object, so a misspelt name also
// counts as not shown.
bool ServicesTest::Shown(const std::string& name) {
    engine::SceneObject* o = engine::SceneObject::FindByName(name);
    return o && o->IsActive();
}

bool ServicesTest::Press(const std::string& name) {
    engine::SceneObject* o = engine::SceneObject::FindByName(name);
    if (!o || !o->IsActive()) return false;
    const engine::Vec2 at = engine::PointerDispatcher::ReferenceToWindow(
        o->GetComponent<engine::UIRect>()->ReferenceRect().center());
    // The hit must be the named object itself; a child that takes the hit at its centre also makes
    // this false.
    if (engine::PointerDispatcher::HitTest(at) != o) return false; // something else is in front of it
    engine::PointerDispatcher::Press(at);
    engine::PointerDispatcher::Release();
    Frames(1);
    return true;
}

void ServicesTest::Boot() {
    engine::SceneManager::LoadScene("Main");
    Frames(2); // built at the end of the first frame, Start before the second one's Update
}

void ServicesTest::Restart() {
    // Committed first, so that what was set so far is in the store when it is reopened. No scene
    // is loaded here; Boot does that.
    engine::Settings::Commit();
    engine::Engine::Get().Reset(std::make_unique<engine::VirtualClock>(1.0 / 60.0));
    ResetServiceLayers();
    ReopenSettings();
}

std::vector<nlohmann::json> ServicesTest::FileEvents() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(dataDir / "analytics.jsonl");
    // A missing file ends the loop at once. A line that is not valid JSON, even an empty one,
    // throws.
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line));
    return out;
}

std::vector<nlohmann::json> ServicesTest::FileEvents(const std::string& kind) const {
    std::vector<nlohmann::json> out;
    // Reads the file afresh on each call. A record without "kind" yields null, which equals no
    // string, so it is left out.
    for (auto& e : FileEvents())
        if (e["kind"] == kind) out.push_back(e);
    return out;
}

bool ServicesTest::AnalyticsFileExists() const {
    return std::filesystem::exists(dataDir / "analytics.jsonl");
}
