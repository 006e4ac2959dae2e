// The level-data check: the shipped pieces, finish, round tables, A/B configuration, palettes and
// hand-made levels are complete, consistent and winnable.
#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "content/Content.h"
#include "content/LevelData.h"
#include "content/LevelMaterials.h"
#include "content/LevelPieces.h"
#include "level/BrickController.h"
#include "level/FloorConfig.h"
#include "level/LevelController.h"
#include "level/NewMapGenerator.h"
#include "platform/csv/CsvReader.h"
#include "platform/engine/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/render/data/Render.h"
#include "support/HeadlessGame.h"
#include "wheel/FinishScript.h"
#include "wheel/ParticleController.h"

using namespace engine;
using namespace content;

namespace {

// A strict token: the letter and a plain decimal index into its list.
struct Token {
    bool floor;
    int index;
};
std::optional<Token> StrictToken(const std::string& t, const PieceCatalogue& c) {
    if (t.size() < 2 || (t[0] != 'f' && t[0] != 't')) return std::nullopt;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
    const int n = std::stoi(t.substr(1));
    const auto& list = t[0] == 'f' ? c.floors : c.troubles;
    if (n >= static_cast<int>(list.size())) return std::nullopt;
    return Token{t[0] == 'f', n};
}

// Members a player who collects every person has before each obstacle, starting with one member
// (no start-units upgrade). `spare` is the least number of members left over beyond the one that
// must stay on the ring, over all obstacles; `end` the members at the finish.
struct Walk {
    int spare = 1 << 20;
    int end = 1;
    int people = 0;
    int cost = 0;
};
Walk WalkPieces(const std::vector<const PieceDef*>& pieces, int extraPeople = 0) {
    Walk w;
    int m = 1 + extraPeople;
    w.people = extraPeople;
    for (const PieceDef* p : pieces) {
        if (p->kind == PieceDef::Kind::Floor) {
            m += p->People();
            w.people += p->People();
        } else {
            w.spare = std::min(w.spare, m - p->Cost() - 1);
            m -= p->Cost();
            w.cost += p->Cost();
        }
    }
    w.end = m;
    return w;
}

class LevelData : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        SceneManager::ClearRegistry();
        RegisterContent();
        RegisterPieceTemplates();
        RegisterHandmadeTemplates();
    }
    const PieceCatalogue& c = Pieces();
    const content::LevelData& data = GetLevelData();
};

TEST_F(LevelData, PieceCatalogue) {
    ASSERT_GE(c.floors.size(), 8u);
    ASSERT_GE(c.troubles.size(), 10u);
    const PieceDef& start = c.floors[0];
    EXPECT_TRUE(start.people.empty() && start.money.empty() && start.rise == 0 && start.humans == 0);

    std::set<int> towers;
    int rising = 0, withMoney = 0;
    for (const PieceDef& f : c.floors) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.kind, PieceDef::Kind::Floor);
        EXPECT_GE(f.length, 10);
        EXPECT_LE(f.length, 40);
        EXPECT_EQ(f.humans, f.People());
        rising += f.rise > 0;
        withMoney += !f.money.empty();
        for (const auto& p : f.people) {
            towers.insert(p.tower);
            EXPECT_GE(p.z, 0);
            EXPECT_LE(p.z, f.length);
            EXPECT_LE(std::abs(p.x), 4.0f); // within the steering range
        }
    }
    EXPECT_GE(rising, 2);
    EXPECT_GE(withMoney, 5);
    for (int t = 1; t <= 5; ++t)
        EXPECT_TRUE(towers.count(t)) << "no tower of " << t;

    std::set<int> wallCosts, gapCosts;
    int jumps = 0;
    for (const PieceDef& t : c.troubles) {
        SCOPED_TRACE(t.name);
        ASSERT_NE(t.kind, PieceDef::Kind::Floor);
        EXPECT_EQ(t.humans, -t.Cost());
        EXPECT_LT(t.humans, 0);
        EXPECT_TRUE(t.people.empty());
        if (t.kind == PieceDef::Kind::Wall) {
            wallCosts.insert(t.Cost());
            EXPECT_GE(t.bricks, 1);
            EXPECT_LE(t.bricks, 3);
            EXPECT_LE(t.at + kWallDepth, t.length);
        } else {
            gapCosts.insert(t.Cost());
            EXPECT_LE(t.at + t.gap, t.length - 2);
        }
        if (t.trampoline) {
            ++jumps;
            EXPECT_LT(t.trampoline->z + t.trampoline->depth, t.at)
                << "the trampoline comes before its obstacle";
        }
    }
    EXPECT_EQ(*wallCosts.begin(), 2);
    EXPECT_EQ(*wallCosts.rbegin(), 10);
    EXPECT_EQ(*gapCosts.begin(), 3);
    EXPECT_EQ(*gapCosts.rbegin(), 12);
    EXPECT_GE(jumps, 2);

    for (const auto* list : {&c.floors, &c.troubles}) {
        float sum = 0;
        for (const auto& p : *list) {
            EXPECT_GE(p.chance, 0);
            sum += p.chance;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-4f);
    }
}

TEST(Costs, WallsAndGaps) {
    // A wall of vertical scale 10 has 9.4 of usable height: 5 rungs; 3.6 gives 3.0: 2 rungs.
    EXPECT_EQ(WallCost(10), 5);
    EXPECT_EQ(WallCost(3.6f), 2);
    EXPECT_EQ(WallCost(4), 2);
    EXPECT_EQ(WallCost(20), 10);
    // A gap of 20.1 has its far edge 20 ahead at most: 10 planks; odd lengths keep a margin.
    EXPECT_EQ(GapCost(5), 3);
    EXPECT_EQ(GapCost(23), 12);
}

// Every object of a piece as the game reads it.
struct Census {
    int people = 0;
    std::vector<SceneObject*> walls, falls, trampolines, floors, money;
};
void Count(SceneObject& o, Census& c) {
    if (o.CompareTag("part")) ++c.people;
    if (o.CompareTag("wall")) c.walls.push_back(&o);
    if (o.CompareTag("fall")) c.falls.push_back(&o);
    if (o.CompareTag("trampoline")) c.trampolines.push_back(&o);
    if (o.CompareTag("floor")) c.floors.push_back(&o);
    if (o.CompareTag("money")) c.money.push_back(&o);
    for (Transform* t : o.transform.children())
        Count(t->object(), c);
}

TEST_F(LevelData, PieceTemplatesMatchTheirDescriptions) {
    for (const auto* list : {&c.floors, &c.troubles}) {
        for (const PieceDef& pieceDef : *list) {
            SCOPED_TRACE(pieceDef.name);
            SceneObject* piece = Spawn(PieceTemplate(pieceDef.name), Vec3(0, 0, 100));
            ASSERT_NE(piece, nullptr);
            Frames(1);
            auto* config = piece->GetComponent<FloorConfig>();
            ASSERT_NE(config, nullptr);
            EXPECT_EQ(config->myLength, pieceDef.length);
            EXPECT_EQ(config->myHeight, pieceDef.rise);
            EXPECT_EQ(config->humans, pieceDef.humans);

            Census census;
            Count(*piece, census);
            EXPECT_EQ(census.people, pieceDef.People());
            EXPECT_FALSE(census.floors.empty());
            for (SceneObject* f : census.floors)
                EXPECT_NE(f->GetComponent<Collider>(), nullptr);
            for (SceneObject* m : census.money) {
                ASSERT_NE(m->GetComponent<Collider>(), nullptr);
                EXPECT_TRUE(m->GetComponent<Collider>()->isTrigger());
            }

            // Towers: the base person's collider catches the wheel and lists its companions, whose
            // colliders are off.
            int listed = 0, bases = 0;
            for (ParticleController* p : piece->GetComponentsInChildren<ParticleController>(true)) {
                Transform* t = &p->object().transform;
                auto* collider = t->object().GetComponent<Collider>();
                ASSERT_NE(collider, nullptr);
                if (!collider->IsEnabled()) continue;
                ++bases;
                EXPECT_TRUE(collider->isTrigger());
                for (auto& companion : p->myChild) {
                    ASSERT_TRUE(companion);
                    EXPECT_FALSE(companion->GetComponent<Collider>()->IsEnabled());
                    EXPECT_GT(companion->transform.position().y, t->position().y);
                    ++listed;
                }
            }
            EXPECT_EQ(bases, static_cast<int>(pieceDef.people.size()));
            EXPECT_EQ(bases + listed, pieceDef.People());

            // Every wall and gap object has a brick; the bricks of one obstacle list each other.
            for (SceneObject* w : census.walls) {
                auto* brick = w->GetComponent<BrickController>();
                ASSERT_NE(brick, nullptr);
                EXPECT_EQ(brick->myFriends.size(), census.walls.size() - 1);
                EXPECT_FLOAT_EQ(w->transform.localScale().y, pieceDef.height);
                EXPECT_FLOAT_EQ(w->transform.position().y, pieceDef.height / 2);
            }
            for (SceneObject* g : census.falls) {
                ASSERT_NE(g->GetComponent<BrickController>(), nullptr);
                EXPECT_FALSE(g->GetComponent<BrickController>()->isFinishMode);
                // The gap's forward scale is its length (the contact rules measure the gap by it).
                EXPECT_FLOAT_EQ(g->transform.localScale().z, pieceDef.gap);
            }
            EXPECT_EQ(census.walls.empty(), pieceDef.kind != PieceDef::Kind::Wall);
            EXPECT_EQ(census.falls.size(), pieceDef.kind == PieceDef::Kind::Gap ? 1u : 0u);
            EXPECT_EQ(census.trampolines.size(), pieceDef.trampoline ? 1u : 0u);
            SceneObject::DestroyNow(*piece);
        }
    }
}

TEST_F(LevelData, FinishStaircaseAndPlatform) {
    SceneObject* finish = Spawn(Templates::Get("Finish"), Vec3(0, 15, 300));
    SceneObject* top = Spawn(Templates::Get("TopFinish"), Vec3(0, 30 - 1.1f, 305));
    Frames(1);
    EXPECT_EQ(finish->name, "Finish"); // exempt from the single-member wall loss
    EXPECT_EQ(finish->tag, "wall");
    EXPECT_FLOAT_EQ(finish->transform.localScale().y, kFinishHeight);
    ASSERT_NE(finish->GetComponent<BrickController>(), nullptr);
    ASSERT_NE(finish->GetComponent<Collider>(), nullptr);
    auto* fs = finish->GetComponent<FinishScript>();
    ASSERT_NE(fs, nullptr);
    ASSERT_EQ(fs->myObjects.size(), 15u);
    ASSERT_EQ(fs->colors.size(), 15u);
    ASSERT_EQ(fs->txtsMultiplier.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // Block i is lit by member i + 1, which makes the multiplier 1 + (i + 1) / 10.
        const int tenths = 11 + i;
        EXPECT_EQ(fs->txtsMultiplier[i]->text, std::string("x")
                                                   .append(std::to_string(tenths / 10))
                                                   .append(".")
                                                   .append(std::to_string(tenths % 10)));
        // The rung of member i + 1 stands at base + 2 (i + 1) - 0.25: on block i.
        const float rung = 2.0f * (i + 1) - 0.25f;
        const Vec3 block = fs->myObjects[i]->transform.position();
        EXPECT_NEAR(block.y, 2.0f * i + 1.0f, 1e-3f);
        EXPECT_GT(rung, block.y - 1.0f);
        EXPECT_LT(rung, block.y + 1.0f);
        EXPECT_NE(fs->myObjects[i]->GetComponent<MeshRenderer>()->material, fs->colors[i]);
    }
    fs->SetTrueColorForNumberBlock(3);
    EXPECT_EQ(fs->myObjects[3]->GetComponent<MeshRenderer>()->material, fs->colors[3]);
    EXPECT_EQ(fs->txtsMultiplier[3]->color, fs->whiteColor);

    Census census;
    Count(*top, census);
    // Past the staircase there is no gap: the members who cleared the top celebrate, not bridge.
    EXPECT_TRUE(census.falls.empty());
    ASSERT_EQ(census.floors.size(), 3u); // the landing and the two bridge plates
    SceneObject* win = SceneObject::FindByTag("FinishWin");
    ASSERT_NE(win, nullptr);
    ASSERT_NE(win->GetComponent<Collider>(), nullptr);
    // The platform's origin lies on its surface, level with the staircase's top.
    EXPECT_NEAR(win->transform.position().y, 30.0f, 1e-4f);
    EXPECT_GT(win->transform.position().z, 305.0f);
}

TEST_F(LevelData, RoundTables) {
    ASSERT_EQ(data.rounds.tables.size(), 2u);
    ASSERT_EQ(data.tableTexts.size(), 2u);
    for (std::size_t ti = 0; ti < data.tableTexts.size(); ++ti) {
        SCOPED_TRACE(data.rounds.tables[ti]);
        const CsvTable table = CsvReader::Parse(data.tableTexts[ti]);
        ASSERT_GE(table.size(), 100u);
        double firstRatio = 0, lastRatio = 0;
        for (std::size_t row = 0; row < table.size(); ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            ASSERT_EQ(table[row].size(), 4u) << "hash, length, people, cost";
            std::vector<const PieceDef*> pieces;
            int length = 20;
            for (const std::string& token : NewMapGenerator::SeparateHash(table[row][0])) {
                auto t = StrictToken(token, c);
                ASSERT_TRUE(t) << token;
                pieces.push_back(t->floor ? &c.floors[t->index] : &c.troubles[t->index]);
                length += pieces.back()->length;
            }
            ASSERT_FALSE(pieces.empty());
            const Walk w = WalkPieces(pieces);
            EXPECT_EQ(std::to_string(length - 10), table[row][1]);
            EXPECT_EQ(std::to_string(w.people), table[row][2]);
            EXPECT_EQ(std::to_string(w.cost), table[row][3]);
            // Winnable with room to miss a few: at least 3 members to spare at every obstacle.
            EXPECT_GE(w.spare, 3);
            EXPECT_GT(w.end - GapCost(kFinishGap), 0) << "members cross the finish area to the staircase";
            // The staircase, past the finish area, stands within the progress length of 500.
            EXPECT_LE(length - 10 + kFinishAreaLength, 500);
            if (row >= 2 && row < 22) firstRatio += static_cast<double>(w.cost) / w.people;
            if (row >= table.size() - 20) lastRatio += static_cast<double>(w.cost) / w.people;
        }
        // Difficulty grows with the level: later levels spend a larger share of the people gained.
        EXPECT_GT(lastRatio, firstRatio * 2);
    }
}

// The A/B test "UpdateLevel6_9" asks whether softer levels 6 to 9 keep more players: its two tables
// hold the same rows everywhere else, and the second one's rows 6 to 9 cost a smaller share of the
// people they bring.
TEST_F(LevelData, TablesDifferOnlyWhereTheirTestLooks) {
    ASSERT_EQ(data.tableTexts.size(), 2u);
    const CsvTable control = CsvReader::Parse(data.tableTexts[0]);
    const CsvTable softer = CsvReader::Parse(data.tableTexts[1]);
    ASSERT_EQ(control.size(), softer.size());
    auto share = [](const CsvRow& row) { return std::stod(row[3]) / std::stod(row[2]); };
    for (std::size_t row = 0; row < control.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        ASSERT_EQ(control[row].size(), 4u);
        ASSERT_EQ(softer[row].size(), 4u);
        if (row >= 6 && row <= 9)
            EXPECT_LT(share(softer[row]), share(control[row]));
        else
            EXPECT_EQ(control[row], softer[row]);
    }
}

TEST_F(LevelData, ABTestSelectsEveryTable) {
    const ABGroup* group = nullptr;
    for (const ABGroup& g : data.rounds.tests)
        if (g.ABGroupName == "UpdateLevel6_9") group = &g;
    ASSERT_NE(group, nullptr);
    std::map<std::string, int> values;
    int weights = 0;
    for (const ABVariant& v : group->abVariants) {
        values[v.variantName] = v.variantValue;
        weights += v.variantProbability;
        EXPECT_GE(v.variantValue, 0);
        EXPECT_LT(v.variantValue, static_cast<int>(data.rounds.tables.size()));
    }
    EXPECT_EQ(values, (std::map<std::string, int>{{"C_Control", 0}, {"C_1", 1}}));
    EXPECT_GT(weights, 0);
}

TEST_F(LevelData, Palettes) {
    ASSERT_GE(data.palettes.size(), 6u);
    for (const auto& p : data.palettes) {
        SCOPED_TRACE(p.name);
        const Color sky = p.skyColor.Evaluate(0);
        // Bright skies; mid-tone floors whose top face (0.15 brighter) keeps its hue under the sun.
        // (How far people, walls and trampolines stand from the floor: PalettesKeepWhatMattersDistinct.)
        EXPECT_GT(sky.r + sky.g + sky.b, 1.8f);
        const Color f = p.floorColor;
        EXPECT_GT(f.r + f.g + f.b, 1.2f);
        EXPECT_LE(std::max({f.r, f.g, f.b}), 0.71f);
    }
}

// Perceived colour difference (CIE76 delta E on sRGB through CIELAB, D65): about 2 is the smallest a
// careful eye sees side by side; things a player must tell apart at a glance on a small screen need
// tens.
static float DeltaE(const Color& a, const Color& b) {
    auto lab = [](const Color& c) {
        auto lin = [](float u) { return u <= 0.04045f ? u / 12.92f : std::pow((u + 0.055f) / 1.055f, 2.4f); };
        const float r = lin(std::clamp(c.r, 0.0f, 1.0f)), g = lin(std::clamp(c.g, 0.0f, 1.0f)),
                    bl = lin(std::clamp(c.b, 0.0f, 1.0f));
        const float x = (0.4124f * r + 0.3576f * g + 0.1805f * bl) / 0.95047f;
        const float y = 0.2126f * r + 0.7152f * g + 0.0722f * bl;
        const float z = (0.0193f * r + 0.1192f * g + 0.9505f * bl) / 1.08883f;
        auto f = [](float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 16.0f / 116.0f; };
        return std::array<float, 3>{116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
    };
    const auto p = lab(a), q = lab(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                     (p[2] - q[2]) * (p[2] - q[2]));
}

TEST(PaletteContrast, DeltaEOfKnownPairs) {
    EXPECT_NEAR(DeltaE(Color(1, 1, 1), Color(0, 0, 0)), 100.0f, 0.1f);
    EXPECT_NEAR(DeltaE(Color(1, 0, 0), Color(1, 0, 0)), 0.0f, 1e-4f);
    // Pure red against pure green: about 170.
    EXPECT_NEAR(DeltaE(Color(1, 0, 0), Color(0, 1, 0)), 170.6f, 0.5f);
}

// What the player must tell apart on the track: the people, the coins, the walls, the trampolines
// and the track's top face (the floor colour 0.15 brighter) are at least this far apart in every
// scheme, so no scheme hides coins or people on its track; and there are enough schemes that
// consecutive levels seldom share one.
TEST_F(LevelData, PalettesKeepWhatMattersDistinct) {
    constexpr float kMinDeltaE = 35.0f;
    EXPECT_GE(data.palettes.size(), 10u);
    const Color coin = GetLevelMaterials().coin->color;
    std::set<std::string> names;
    for (const auto& p : data.palettes) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(names.insert(p.name).second) << "two schemes share a name";
        const Color& f = p.floorColor;
        const std::pair<const char*, Color> things[] = {
            {"people", p.humanColor},
            {"coins", coin},
            {"walls", p.wallsColor},
            {"trampolines", p.trampolineColor},
            {"track", Color(f.r + 0.15f, f.g + 0.15f, f.b + 0.15f)}};
        for (size_t i = 0; i < std::size(things); ++i)
            for (size_t j = i + 1; j < std::size(things); ++j)
                EXPECT_GE(DeltaE(things[i].second, things[j].second), kMinDeltaE)
                    << things[i].first << " against " << things[j].first;
        // The track's sides (the floor colour itself) too, against everything but its own top.
        for (size_t i = 0; i + 1 < std::size(things); ++i)
            EXPECT_GE(DeltaE(things[i].second, f), kMinDeltaE)
                << things[i].first << " against the track's side";
    }
}

TEST_F(LevelData, HandmadeLevels) {
    ASSERT_EQ(data.handmade.size(), 2u);
    int gaps[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        const HandmadeLevel& l = data.handmade[i];
        SCOPED_TRACE(l.name);
        std::vector<const PieceDef*> pieces;
        int length = 0;
        for (const std::string& name : l.pieces) {
            const PieceDef* p = c.Find(name);
            ASSERT_NE(p, nullptr) << name;
            pieces.push_back(p);
            length += p->length;
            gaps[i] += p->kind == PieceDef::Kind::Gap;
        }
        int extra = 0;
        for (const auto& p : l.people)
            extra += p.tower;
        const Walk w = WalkPieces(pieces, extra);
        EXPECT_GE(w.spare, 3);
        // The finish area's gap takes its planks before the staircase.
        EXPECT_GE(w.end - GapCost(kFinishGap), 15) << "a first level lights every block";

        SceneObject* level = Spawn(Templates::Get(HandmadeTemplateName(i)), Vec3(0));
        Frames(1);
        ASSERT_NE(level->GetComponent<LevelController>(), nullptr);
        const int staircase = length - 10 + kFinishAreaLength;
        EXPECT_EQ(level->GetComponent<LevelController>()->myLength, staircase);
        Census census;
        Count(*level, census);
        EXPECT_EQ(census.people, w.people);
        ASSERT_NE(level->GetComponentInChildren<FinishScript>(), nullptr);
        EXPECT_NEAR(level->GetComponentInChildren<FinishScript>()->transform().position().z, staircase,
                    1e-4f);
        SceneObject::DestroyNow(*level);
    }
    EXPECT_EQ(gaps[0], 0) << "the first level is gentle";
    EXPECT_GE(gaps[1], 3) << "the second teaches gaps";
}

} // namespace
