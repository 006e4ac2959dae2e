#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "abtest/ABManager.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Memory.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Version.h"
#include "platform/services/Analytics.h"
#include "platform/services/SocialEvents.h"
#include "platform/storage/Settings.h"
#include "services/AdManager.h"
#include "services/GdprConsentManager.h"
#include "services/SDKManager.h"
#include "services/ServiceObjects.h"

using Quorvex::GdprConsentManager;
using Quorvex::SDKManager;

namespace {

// What a level's worth of game code reports to the hub: start, money, completion, the extra reward.
void PlayReportedLevel() {
    auto& hub = *SDKManager::Instance;
    hub.OnLevelStart(1);
    hub.SendPurchaseEvent("Upgrade", 50, "people_001", true);
    hub.SendCurencyEarnedEvent("CompleteLevel", 120, "level_win_0001", true);
    hub.OnLevelComplete(1);
    hub.SetRewardValue(240);
}

struct GateCase {
    const char* name;
    bool stored;    // a decision is stored
    bool analytics; // with analytics consent
};
void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsentGate : public ServicesTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ConsentGate, OnlyStoredAnalyticsConsentLetsEventsThrough) {
    const GateCase& c = GetParam();
    if (c.stored) StoreConsent(c.analytics);
    std::vector<std::string> dropLines;
    const int listener = engine::AddLogListener([&](engine::LogLevel level, const std::string& line) {
        if (line.find("dropped") != std::string::npos)
            dropLines.push_back((level == engine::LogLevel::Info ? "info: " : "other: ") + line);
    });
    Boot();
    // The ad network stays off: its events would be dropped (and counted) too.
    Quorvex::AdManager::Instance->CancelCall("InitializeAdNetwork");
    PlayReportedLevel();
    Seconds(5); // past the reward report and the detail events' delay
    engine::RemoveLogListener(listener);

    auto& hub = *SDKManager::Instance;
    EXPECT_EQ(hub.sdkInitialized, c.analytics);
    EXPECT_EQ(engine::SocialEvents::activateAppCount(), c.analytics ? 1 : 0);
    if (!c.analytics) {
        EXPECT_FALSE(AnalyticsFileExists());
        EXPECT_TRUE(engine::Analytics::Events().empty());
        EXPECT_EQ(engine::Analytics::DroppedCount(), 3); // sink, source, the delayed reward
        // Said once, as information, not once per event.
        ASSERT_EQ(dropLines.size(), 1u);
        EXPECT_EQ(dropLines[0].rfind("info: ", 0), 0u) << dropLines[0];
        return;
    }
    const auto resources = FileEvents("resource");
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0]["flow"], "sink");
    EXPECT_EQ(resources[0]["item_id"], "people_001");
    EXPECT_EQ(resources[1]["flow"], "source");
    EXPECT_EQ(resources[2]["amount"], 240);
    EXPECT_EQ(FileEvents("design").size(), 17u);
    // The file and the memory record agree, and every record carries its game time.
    const auto file = FileEvents();
    const auto memory = engine::Analytics::Events();
    ASSERT_EQ(file.size(), memory.size());
    for (std::size_t i = 0; i < file.size(); ++i) {
        EXPECT_EQ(file[i].dump(), nlohmann::json::parse(memory[i].dump()).dump());
        EXPECT_TRUE(file[i].contains("t"));
    }
}

INSTANTIATE_TEST_SUITE_P(Stored, ConsentGate,
                         ::testing::Values(GateCase{"none", false, false}, GateCase{"refused", true, false},
                                           GateCase{"granted", true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// First launch: nothing runs until the consent manager announces a decision; a withdrawal ends the
// session, a later grant starts it again without repeating the detail events of this version.
TEST_F(ServicesTest, ConsentEventStartsStopsAndRestartsServices) {
    Boot();
    auto& hub = *SDKManager::Instance;
    EXPECT_FALSE(hub.sdkInitialized);

    StoreConsent(true);
    GdprConsentManager::GdprConsentInfo = GdprConsentManager::GetConsentInfo();
    GdprConsentManager::InvokeConsentVerificationEvent();
    EXPECT_TRUE(hub.sdkInitialized);
    Frames(1); // the social service completes its initialisation at the end of the frame
    EXPECT_EQ(engine::SocialEvents::activateAppCount(), 1);
    Seconds(2.9);
    EXPECT_TRUE(FileEvents("design").empty());
    Seconds(0.2);
    EXPECT_EQ(FileEvents("design").size(), 17u);

    engine::Settings::SetInt(keys::kHasAnalyticsConsent, 0);
    GdprConsentManager::InvokeConsentVerificationEvent();
    EXPECT_FALSE(hub.sdkInitialized);
    EXPECT_EQ(FileEvents("end_session").size(), 1u);
    hub.SendCurencyEarnedEvent("LoseLevel", 12, "level_lose_0005", true);
    EXPECT_TRUE(FileEvents("resource").empty());

    engine::Settings::SetInt(keys::kHasAnalyticsConsent, 1);
    GdprConsentManager::InvokeConsentVerificationEvent();
    EXPECT_TRUE(hub.sdkInitialized);
    EXPECT_EQ(engine::SocialEvents::activateAppCount(), 2); // already initialised: reported at once
    Seconds(4);
    EXPECT_EQ(FileEvents("design").size(), 17u);
    hub.SendCurencyEarnedEvent("LoseLevel", 12, "level_lose_0005", true);
    EXPECT_EQ(FileEvents("resource").size(), 1u);
}

struct DetailsCase {
    const char* name;
    const char* storedEntry; // nullptr: no key
    bool sent;
};
void PrintTo(const DetailsCase& c, std::ostream* os) {
    *os << c.name;
}

class DetailEvents : public ServicesTest, public ::testing::WithParamInterface<DetailsCase> {};

TEST_P(DetailEvents, SentOncePerAppVersionInTheirOrder) {
    const DetailsCase& c = GetParam();
    if (c.storedEntry) engine::Settings::SetString(SDKManager::SDKDetailsEntry, c.storedEntry);
    StoreConsent(true);
    Boot();
    Seconds(3.5);
    const auto design = FileEvents("design");
    EXPECT_EQ(engine::Settings::GetString(SDKManager::SDKDetailsEntry), engine::Application::version());
    if (!c.sent) {
        EXPECT_TRUE(design.empty());
        return;
    }
    ASSERT_EQ(design.size(), 17u);
    std::string prefixes;
    for (auto& e : design)
        prefixes += e["event"].get<std::string>().rfind("SDK:", 0) == 0 ? 'S' : 'M';
    EXPECT_EQ(prefixes, "SSMMMMMMMMMMMSSSS");
    for (auto& e : design) {
        const std::string name = e["event"];
        EXPECT_EQ(std::count(name.begin(), name.end(), ':'), 2) << name; // kind:component:version
    }

    // The next launch of the same version sends nothing more.
    Restart();
    StoreConsent(true);
    Boot();
    Seconds(3.5);
    EXPECT_EQ(FileEvents("design").size(), 17u);
}

INSTANTIATE_TEST_SUITE_P(Entry, DetailEvents,
                         ::testing::Values(DetailsCase{"fresh", nullptr, true},
                                           DetailsCase{"same_version", engine::kVersion, false},
                                           DetailsCase{"older_version", "0.9.0", true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ServicesTest, DetailEventsAreNotRetriedWhenTheAppStopsEarly) {
    StoreConsent(true);
    Boot();
    Seconds(2);
    Restart();
    EXPECT_FALSE(engine::Settings::HasKey(SDKManager::SDKDetailsEntry));
    StoreConsent(true);
    Boot();
    Seconds(3.5);
    EXPECT_EQ(FileEvents("design").size(), 17u);
}

// Each call schedules its own report, which reads CoinValue and "level" when it runs.
TEST_F(ServicesTest, TwoRewardValuesWithinASecondReportTheLaterAmountTwice) {
    StoreConsent(true);
    Boot();
    engine::Settings::SetInt(keys::kLevel, 3);
    auto& hub = *SDKManager::Instance;
    hub.SetRewardValue(100);
    Seconds(0.5);
    hub.SetRewardValue(250);
    engine::Settings::SetInt(keys::kLevel, 7);
    Seconds(0.4);
    EXPECT_TRUE(FileEvents("resource").empty());
    Seconds(0.2);
    ASSERT_EQ(FileEvents("resource").size(), 1u);
    Seconds(0.5);
    const auto r = FileEvents("resource");
    ASSERT_EQ(r.size(), 2u);
    for (auto& e : r) {
        EXPECT_EQ(e["amount"], 250);
        EXPECT_EQ(e["item_id"], "level_win_0007");
        EXPECT_EQ(e["item_type"], "CompleteLevel");
        EXPECT_EQ(e["currency"], "Coins");
        EXPECT_EQ(e["flow"], "source");
    }
}

// A reward paid just before the game closes: the reports still waiting are sent when it quits, each
// once, and nothing runs later.
TEST_F(ServicesTest, RewardReportsWaitingAtQuitAreSent) {
    StoreConsent(true);
    Boot();
    engine::Settings::SetInt(keys::kLevel, 4);
    auto& hub = *SDKManager::Instance;
    hub.SetRewardValue(100);
    Seconds(0.5);
    hub.SetRewardValue(250);
    Seconds(0.2);
    EXPECT_TRUE(FileEvents("resource").empty());
    engine::Engine::Get().AppQuit();
    auto r = FileEvents("resource");
    ASSERT_EQ(r.size(), 2u);
    for (auto& e : r) {
        EXPECT_EQ(e["amount"], 250);
        EXPECT_EQ(e["item_id"], "level_win_0004");
    }
    Seconds(1.5);
    EXPECT_EQ(FileEvents("resource").size(), 2u);
}

TEST_F(ServicesTest, RewardIdentifierPadsTheStoredLevel) {
    struct Row {
        int level;
        const char* id;
    };
    const Row rows[] = {{0, "level_win_0000"},
                        {7, "level_win_0007"},
                        {999, "level_win_0999"},
                        {12345, "level_win_12345"},
                        {-1, "level_win_-0001"}};
    StoreConsent(true);
    Boot();
    for (const Row& row : rows) {
        engine::Settings::SetInt(keys::kLevel, row.level);
        SDKManager::Instance->updateSourceValue();
        EXPECT_EQ(FileEvents("resource").back()["item_id"], row.id) << row.level;
    }
}

TEST_F(ServicesTest, MoneyReportsCarryFlowAndCurrency) {
    struct Row {
        bool purchase;
        bool coins;
        const char* flow;
        const char* currency;
    };
    const Row rows[] = {{false, true, "source", "Coins"},
                        {false, false, "source", "Gems"},
                        {true, true, "sink", "Coins"},
                        {true, false, "sink", "Gems"}};
    StoreConsent(true);
    Boot();
    for (const Row& row : rows) {
        if (row.purchase)
            SDKManager::Instance->SendPurchaseEvent("Upgrade", 75, "income_003", row.coins);
        else
            SDKManager::Instance->SendCurencyEarnedEvent("OfflineEarnings", 75, "level_0002", row.coins);
        const auto e = FileEvents("resource").back();
        EXPECT_EQ(e["flow"], row.flow);
        EXPECT_EQ(e["currency"], row.currency);
        EXPECT_EQ(e["amount"], 75);
    }
}

// Levels are counted at start; the store learns the count only when a level ends.
TEST_F(ServicesTest, LevelCountsAndWhenTheyAreStored) {
    engine::Settings::SetInt(keys::kTotalGames, 5);
    Boot();
    auto& hub = *SDKManager::Instance;
    hub.OnLevelStart(1);
    EXPECT_EQ(hub.totalGamesThisSession, 1);
    EXPECT_EQ(hub.totalGames, 6);
    EXPECT_EQ(engine::Settings::GetInt(keys::kTotalGames), 5);
    hub.OnLevelFail(1);
    EXPECT_EQ(engine::Settings::GetInt(keys::kTotalGames), 6);
    hub.OnLevelStart(1);
    EXPECT_EQ(hub.totalGamesThisSession, 2);
    Frames(1);

    Restart(); // the second level was abandoned
    Boot();
    EXPECT_EQ(SDKManager::Instance->totalGames, 6);
    EXPECT_EQ(SDKManager::Instance->totalGamesThisSession, 0);
}

// A finished level frees memory: a collection, then the unload of unused assets (awaited: an asset
// nothing wears any more is dropped, one in use stays), then a second collection.
TEST_F(ServicesTest, LevelEndCollectsUnloadsUnusedAssetsAndCollectsAgain) {
    Boot();
    const auto worn = std::make_shared<int>(1); // held by something besides the cache
    std::map<std::string, std::shared_ptr<int>> cache;
    long long before = 0;
    std::vector<long long> unloadsAfter; // collections since `before` when each unload ran
    const int id = engine::Memory::AddAssetCache([&] {
        unloadsAfter.push_back(engine::Memory::collections() - before);
        return static_cast<std::size_t>(
            std::erase_if(cache, [](const auto& e) { return e.second.use_count() == 1; }));
    });
    for (bool won : {true, false}) {
        SCOPED_TRACE(won);
        cache = {{"worn", worn}, {"unused", std::make_shared<int>(2)}};
        unloadsAfter.clear();
        before = engine::Memory::collections();
        if (won)
            SDKManager::Instance->OnLevelComplete(1);
        else
            SDKManager::Instance->OnLevelFail(1);
        Frames(1); // the first collection and then the unload end this frame
        EXPECT_EQ(unloadsAfter, std::vector<long long>{1});
        EXPECT_EQ(cache.count("unused"), 0u);
        EXPECT_EQ(cache.count("worn"), 1u);
        Frames(1); // the routine goes on after the unload: the second collection
        EXPECT_EQ(engine::Memory::collections() - before, 2);
    }
    engine::Memory::RemoveAssetCache(id);
}

// A level start reported from another component's Start in the hub's own first scene counts on top of
// the stored total, whichever Start runs first.
TEST_F(ServicesTest, LevelStartFromTheFirstSceneCountsOnTheStoredTotal) {
    struct Reporter : engine::Component {
        void Start() override { SDKManager::Instance->OnLevelStart(1); }
    };
    engine::Settings::SetInt(keys::kTotalGames, 9);
    engine::SceneManager::ClearRegistry();
    engine::SceneManager::Register("Main", [](engine::Scene&) {
        engine::SceneObject::Create("reporter").AddComponent<Reporter>();
        AddServiceObjects();
    });
    Boot();
    EXPECT_EQ(SDKManager::Instance->totalGames, 10);
}

// Every load of the game scene brings new service objects; the first ones stay the live instances.
TEST_F(ServicesTest, LaterCopiesRemoveThemselves) {
    StoreConsent(true);
    Boot();
    SDKManager* hub = SDKManager::Instance.get();
    Quorvex::AdManager* ads = Quorvex::AdManager::Instance.get();
    GdprConsentManager* consent = GdprConsentManager::Instance.get();
    hub->OnLevelStart(1);
    for (const char* scene : {"Win", "Main", "Main"}) {
        engine::SceneManager::LoadScene(scene);
        Frames(2);
    }
    EXPECT_EQ(SDKManager::Instance.get(), hub);
    EXPECT_EQ(Quorvex::AdManager::Instance.get(), ads);
    EXPECT_EQ(GdprConsentManager::Instance.get(), consent);
    EXPECT_EQ(engine::SceneObject::FindAll<SDKManager>().size(), 1u);
    EXPECT_EQ(engine::SceneObject::FindAll<Quorvex::AdManager>().size(), 1u);
    EXPECT_EQ(engine::SceneObject::FindAll<GdprConsentManager>().size(), 1u);
    EXPECT_EQ(hub->totalGamesThisSession, 1);
    // Only the live hub, ad manager and attribution controller listen.
    EXPECT_EQ(GdprConsentManager::OnGdprConsentVerified.Count(), 3u);
    EXPECT_EQ(engine::SocialEvents::activateAppCount(), 1);
}

TEST_F(ServicesTest, VariantOfTheLevelTestTagsTheProfile) {
    struct Row {
        const char* test; // the A/B manager's configured test ("" : no A/B manager)
        std::size_t dimensions;
    };
    for (const Row row : {Row{"UpdateLevel6_9", 1}, Row{"OtherTest", 0}, Row{"", 0}}) {
        const std::string test = row.test;
        engine::SceneManager::ClearRegistry();
        engine::SceneManager::Register("Main", [test](engine::Scene&) {
            if (!test.empty())
                engine::SceneObject::Create("ABManager").AddComponent<ABManager>().abGroups = {
                    {test, {{"C_Control", 1, 0}, {"C_1", 1, 1}}}};
            AddServiceObjects();
        });
        engine::Settings::SetString(keys::AssignedGroup(test), "C_1");
        StoreConsent(true);
        Boot();
        const auto dims = FileEvents("custom_dimension");
        ASSERT_EQ(dims.size(), row.dimensions) << test;
        if (row.dimensions) {
            EXPECT_EQ(dims[0]["slot"], "01");
            EXPECT_EQ(dims[0]["value"], "C_1");
        }
        Restart();
        std::filesystem::remove(dataDir / "analytics.jsonl");
    }
}

} // namespace
