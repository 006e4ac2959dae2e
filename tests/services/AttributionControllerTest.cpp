/*
 * Checks when attribution starts and which configuration it gets. Both tests run row by row:
 * restart, clear the settings, prepare the row's own conditions, boot, then let consent reach the
 * controller, by a raised event or through the mediation service's report. Stored values have to
 * be in place before the boot, because the first start count is read right after it. Results come
 * from the engine's start count and last configuration.
 */
#include "services/AttributionController.h"

#include "ServicesFixture.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/services/Attribution.h"
#include "platform/services/ServiceConfig.h"
#include "platform/storage/Settings.h"
#include "services/GdprConsentManager.h"

using Quorvex::ConsentInfo;
using Quorvex::ConsentState;
using Quorvex::GdprConsentManager;

namespace {

// The invocation takes no argument, so the shared record must be replaced first for subscribers to
// receive these values.
void RaiseConsent(bool analytics, bool advertising) {
    GdprConsentManager::GdprConsentInfo = ConsentInfo(ConsentState::Applies, true, analytics, advertising);
    GdprConsentManager::InvokeConsentVerificationEvent();
}

// Stored consents before the first frame, then two consent events: the service starts once, and only
// with both consents.
TEST_F(ServicesTest, AttributionStartsOnceUnderBothConsents) {
    struct Row {
        const char* name;
        int storedAnalytics, storedAdvertising; // -1: nothing stored
        bool eventAnalytics, eventAdvertising;
        // Both are running totals, not increments: a row with 1 and 1 started at boot and never
        // again.
        int startsBeforeFrame, startsAfterEvents;
    };
    const Row rows[] = {
        {"both stored", 1, 1, true, true, 1, 1},
        {"analytics only stored, same events", 1, 0, true, false, 0, 0},
        {"advertising only in the events", 0, 1, false, true, 0, 0},
        {"nothing stored, both granted twice", -1, -1, true, true, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        engine::Settings::DeleteAll();
        // The analytics value alone decides whether anything is stored, so a row uses -1 for both
        // consents or for neither.
        if (row.storedAnalytics >= 0) {
            engine::Settings::SetInt(keys::kConsentVerified, 1);
            engine::Settings::SetInt(keys::kConsentState, 1);
            engine::Settings::SetInt(keys::kHasAnalyticsConsent, row.storedAnalytics);
            engine::Settings::SetInt(keys::kHasAdvertisementConsent, row.storedAdvertising);
        }
        Boot();
        EXPECT_EQ(engine::Attribution::startCount(), row.startsBeforeFrame);
        RaiseConsent(row.eventAnalytics, row.eventAdvertising);
        // The repeat is what would expose a second start: with nothing stored, the count must go
        // from 0 to 1, not 2.
        RaiseConsent(row.eventAnalytics, row.eventAdvertising);
        EXPECT_EQ(engine::Attribution::startCount(), row.startsAfterEvents);
        EXPECT_EQ(AttributionController::sdkInitialized, row.startsAfterEvents > 0);
        // A later withdrawal does not stop it.
        RaiseConsent(false, false);
        EXPECT_EQ(engine::Attribution::IsStarted(), row.startsAfterEvents > 0);
    }
}

// Where consent rules do not apply, the consent manager grants both once the mediation service has
// initialised: attribution starts from that event, once, with the configured token and settings.
TEST_F(ServicesTest, AttributionFromTheFirstDecisionWithItsConfiguration) {
    struct Row {
        bool debugBuild;
        engine::AttributionEnvironment expected;
    };
    for (const Row row : {Row{false, engine::AttributionEnvironment::Production},
                          Row{true, engine::AttributionEnvironment::Sandbox}}) {
        SCOPED_TRACE(row.debugBuild ? "debug build" : "release build");
        Restart();
        engine::Settings::DeleteAll();
        engine::Application::SetDebugBuild(row.debugBuild);
        Boot();
        EXPECT_EQ(engine::Attribution::startCount(), 0);
        // The field reads Production in both rows, although the debug row's configuration below
        // carries Sandbox, so it does not tell which environment is sent.
        EXPECT_EQ(AttributionController::Instace->attributionEnvironment,
                  AttributionController::Environment::Production);
        // A debug build asks; the player accepts both.
        MediationInitialized(engine::ConsentDialogState::DoesNotApply);
        if (row.debugBuild) GdprConsentManager::Instance->OnConsentAccepted();
        // Fatal on failure, since the configuration read next is only meaningful after a start.
        ASSERT_EQ(engine::Attribution::startCount(), 1);
        const engine::AttributionConfig& c = engine::Attribution::lastConfig();
        EXPECT_EQ(c.appToken, engine::ServiceConfig::String("attribution/appToken"));
        // Two empty strings would also pass the comparison above.
        EXPECT_FALSE(c.appToken.empty());
        EXPECT_EQ(c.environment, row.expected);
        EXPECT_TRUE(c.allowSuppressLogLevel);
        EXPECT_EQ(c.logLevel, engine::AttributionLogLevel::Info);
        EXPECT_TRUE(c.sendInBackground);
        EXPECT_TRUE(c.preinstallTracking);
        EXPECT_NE(engine::SceneObject::FindByName("Attribution"), nullptr);
    }
}

} // namespace
