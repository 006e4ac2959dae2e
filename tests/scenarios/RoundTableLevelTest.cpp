// Whole levels: a round-table level played from a fresh store through the pointer, as a player
// would, to its result scene; then the stored keys and the analytics record are held against what
// happened in the level.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

using namespace engine;
using nlohmann::ordered_json;

namespace {

// What the level did, as the game scene showed it up to its result.
struct LevelRecord {
    int finishCounter = 0;
    int picked = 0;
    int membersMax = 0;
    float z = 0, length = 0;
    bool reported = false;
};

struct Way {
    const char* name;
    bool consent; // the consent decision stored before the first launch
    bool chase;   // steer toward the people ahead, or keep to the track's edge
};
void PrintTo(const Way& w, std::ostream* os) {
    *os << w.name;
}

class RoundTableLevelTest : public GameFixture, public ::testing::WithParamInterface<Way> {
protected:
    void StoreConsent() {
        Settings::SetInt(keys::kConsentVerified, 1);
        Settings::SetInt(keys::kConsentState, 2);
        Settings::SetInt(keys::kHasAnalyticsConsent, 1);
        Settings::SetInt(keys::kHasAdvertisementConsent, 1);
    }

    // Plays the game scene to its result: a press, then drags toward the nearest person ahead (or
    // the middle of the track), or toward the track's right edge.
    LevelRecord Play(bool chase) {
        LevelRecord rec;
        Vec2 finger{360, 900};
        Press(finger);
        RunUntil(
            [&] {
                if (ActiveSceneName() != "Main") return true;
                auto* mover = SceneObject::FindFirst<CirlceMover>();
                auto* ring = SceneObject::FindFirst<CircleStack>();
                if (!mover || !ring) return false;
                if (!rec.reported) {
                    rec.finishCounter = ring->finishCounter;
                    rec.picked = mover->moneyLevelIncome;
                    rec.membersMax = std::max(rec.membersMax, static_cast<int>(ring->myParticles.size()));
                    rec.z = mover->rotator->transform.position().z;
                    rec.length = ring->mapGen->targetLevelDistance;
                    rec.reported = ring->isCalledOtherPopup;
                }
                const Vec3 w = mover->transform().position();
                float target = chase ? 0.0f : 4.0f, nearest = chase ? 30.0f : -1.0f;
                for (SceneObject* o : SceneObject::FindAllByTag("part")) {
                    auto* c = o->GetComponent<Collider>();
                    const Vec3 p = o->transform.position();
                    if (!c || !c->IsEnabled() || p.z - w.z < 2 || p.z - w.z > nearest) continue;
                    nearest = p.z - w.z;
                    target = std::clamp(p.x, -4.0f, 4.0f);
                }
                const float step = std::abs(target - mover->lastTargetPos) < 0.3f ? 1.0f : 3.0f;
                const float dir = target > mover->lastTargetPos ? 1.0f : -1.0f;
                finger.x = std::clamp(finger.x + step * dir, 40.0f, 680.0f);
                Move(finger);
                return false;
            },
            120);
        Release();
        Frames(2); // the result scene's Start has run
        return rec;
    }

    static std::vector<ordered_json> Kind(const std::vector<ordered_json>& events, const std::string& kind) {
        std::vector<ordered_json> out;
        for (const auto& e : events)
            if (e["kind"] == kind) out.push_back(e);
        return out;
    }

    std::vector<ordered_json> FileRecords() const {
        std::vector<ordered_json> out;
        std::ifstream in(dataDir / "analytics.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) out.push_back(ordered_json::parse(line));
        return out;
    }
};

// The fourth level (counter 3) is row 3 of the round table; with consent stored the record holds the
// level's progression and money, without it nothing at all; the stored keys agree either way, won
// or lost.
TEST_P(RoundTableLevelTest, PlayedLevelAgreesWithTheStoreAndTheRecord) {
    constexpr int kLevel = 3;
    const bool consent = GetParam().consent;
    if (consent) StoreConsent();
    Settings::SetInt(keys::kLevel, kLevel);
    // A normal level logs nothing worth a warning, and no line over and over.
    std::vector<std::string> lines;
    int loud = 0;
    const int listener = AddLogListener([&](LogLevel level, const std::string& line) {
        lines.push_back(line);
        loud += level != LogLevel::Info;
    });
    struct Unlisten {
        int id;
        ~Unlisten() { RemoveLogListener(id); }
    } unlisten{listener};
    Launch();
    auto* gen = SceneObject::FindFirst<NewMapGenerator>();
    ASSERT_TRUE(gen);
    EXPECT_EQ(gen->targetLevelDistance, NewMapGenerator::kRoundLength); // a round-table level
    const int membersStart = static_cast<int>(Get<CircleStack>().myParticles.size());

    const LevelRecord rec = Play(GetParam().chase);
    const std::string result = ActiveSceneName();
    ASSERT_TRUE(result == "Win" || result == "Lose") << result;
    ASSERT_TRUE(rec.reported);
    const bool won = result == "Win";
    // Chasing the people wins the level; keeping away from them loses it.
    EXPECT_EQ(won, GetParam().chase);
    if (GetParam().chase) {
        EXPECT_GT(rec.membersMax, membersStart + 10);
    }

    if (won) {
        const float multiplier = static_cast<float>(rec.finishCounter) / 10.0f + 1.0f;
        EXPECT_GT(rec.finishCounter, 0);
        EXPECT_EQ(Settings::GetInt(keys::kLevel, 0), kLevel + 1);
        EXPECT_NEAR(Settings::GetFloat(keys::kMoneyMultiplier, 0), multiplier, 1e-5f);
        EXPECT_NEAR(Settings::GetFloat(keys::kIncome, 0),
                    multiplier * static_cast<float>(std::max(rec.picked, 1)), 1e-3f);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, 0), 0); // the win screen pays
        EXPECT_FALSE(Settings::HasKey(keys::kLastProgress));
    } else {
        EXPECT_EQ(Settings::GetInt(keys::kLevel, 0), kLevel);
        EXPECT_EQ(Settings::GetInt(keys::kIncome, -1), rec.picked);
        EXPECT_EQ(Settings::GetInt(keys::kMoney, -1), rec.picked);
        EXPECT_NEAR(Settings::GetFloat(keys::kLastProgress, -1), rec.z / rec.length, 1e-3f);
        EXPECT_GT(Settings::GetFloat(keys::kLastProgress, -1), 0.0f);
        EXPECT_LT(Settings::GetFloat(keys::kLastProgress, -1), 1.0f);
    }
    EXPECT_EQ(Settings::GetInt(keys::kTotalGames, 0), 1);
    EXPECT_EQ(loud, 0);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end())
        << "repeated: " << *std::adjacent_find(lines.begin(), lines.end());

    const auto events = Analytics::Events();
    if (!consent) {
        EXPECT_TRUE(events.empty());
        EXPECT_TRUE(FileRecords().empty());
        return;
    }
    const auto progression = Kind(events, "progression");
    ASSERT_EQ(progression.size(), 2u);
    EXPECT_EQ(progression[0]["status"], "start");
    char number[8];
    std::snprintf(number, sizeof number, "%04d", kLevel + 1);
    EXPECT_EQ(progression[0]["name"], std::string("Level-") + number);
    EXPECT_EQ(progression[1]["status"], won ? "complete" : "fail");
    EXPECT_EQ(progression[1]["name"], std::string("Level-") + number);
    const auto money = Kind(events, "resource");
    if (won) {
        EXPECT_TRUE(money.empty());
    } else {
        ASSERT_EQ(money.size(), 1u);
        EXPECT_EQ(money[0]["flow"], "source");
        EXPECT_EQ(money[0]["currency"], "Coins");
        EXPECT_EQ(money[0]["amount"], rec.picked);
        EXPECT_EQ(money[0]["item_type"], "LoseLevel");
        EXPECT_EQ(money[0]["item_id"], std::string("level_lose_") + number);
    }
    // The file holds exactly what was recorded.
    const auto file = FileRecords();
    ASSERT_EQ(file.size(), events.size());
    for (size_t i = 0; i < file.size(); ++i)
        EXPECT_EQ(file[i], events[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Ways, RoundTableLevelTest,
                         ::testing::Values(Way{"won_with_consent", true, true},
                                           Way{"won_without_consent", false, true},
                                           Way{"lost_with_consent", true, false},
                                           Way{"lost_without_consent", false, false}),
                         [](const ::testing::TestParamInfo<Way>& i) { return std::string(i.param.name); });

} // namespace
