#include "services/GdprConsentManager.h"
#include "ServicesFixture.h"
#include "platform/storage/Settings.h"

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
        if (row.verifiedKey) engine::Settings::SetInt("consentVerified", 1);
        if (row.state >= 0) engine::Settings::SetInt("consentState", row.state);
        if (row.analytics >= 0) engine::Settings::SetInt("hasAnalyticsConsent", row.analytics);
        if (row.advertisement >= 0) engine::Settings::SetInt("hasAdvertisementConsent", row.advertisement);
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
    EXPECT_FALSE(engine::Settings::HasKey("consentVerified"));
    EXPECT_EQ(engine::Settings::GetInt("hasAnalyticsConsent", -1), 0);

    GdprConsentManager::GdprConsentInfo = ConsentInfo(ConsentState::Applies, true, true, false);
    GdprConsentManager::SaveConsentStatus();
    GdprConsentManager::InvokeConsentVerificationEvent();
    GdprConsentManager::OnGdprConsentVerified.Unsubscribe(token);
    EXPECT_EQ(engine::Settings::GetInt("consentVerified"), 1);
    EXPECT_EQ(engine::Settings::GetInt("consentState"), 1);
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
