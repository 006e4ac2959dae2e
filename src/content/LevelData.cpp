/*
 * Turns the JSON and table assets into level data and builds hand-made levels from it. The parsers
 * work on text alone and report failure through an empty optional and an error string;
 * GetLevelData reads the files, runs the parsers and keeps one result for the process.
 * RegisterHandmadeTemplates wraps each parsed level in a template whose builder calls
 * BuildHandmade, which lays the pieces, puts people and money on their surface and ends with
 * PlaceFinish.
 */
#include "content/LevelData.h"

#include <climits>
#include <nlohmann/json.hpp>

#include "content/JsonFields.h"

#include "level/FloorConfig.h"
#include "level/LevelController.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace content {

using namespace engine;
using nlohmann::json;

// Accepts upper and lower case digits. The length check comes first, so an empty string is refused
// before its first character is read.
std::optional<Color> ParseColor(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the six-digit form gives an opaque colour.
    unsigned v[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        unsigned byte = 0;
        for (int k = 0; k < 2; ++k) {
            const char c = text[1 + 2 * i + k];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return std::nullopt;
            // Two hex digits make one channel: "3A" gives 3 * 16 + 10 = 58.
            byte = byte * 16 + d;
        }
        v[i] = byte;
    }
    return Color(v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f);
}

namespace {

// Throws on a missing key, a value that is not a string or a malformed colour; the parsers call it
// inside Guard, which turns the exception into an error text.
Color ColorAt(const json& j, const char* key) {
    const std::string s = j.at(key).get<std::string>();
    auto c = ParseColor(s);
    if (!c) throw std::runtime_error(std::string("bad colour '") + s + "' for " + key);
    return *c;
}

// Runs a parser body and turns any standard exception, from the JSON library or thrown here, into
// nullopt plus its message. `error` may be null, and it is left untouched on success.
template <class F> auto Guard(std::string* error, F&& f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

} // namespace

// One bad palette fails the whole file: the exception leaves the loop and the palettes gathered so
// far are dropped.
std::optional<std::vector<paletteColors>> ParsePalettes(const std::string& text, std::string* error) {
    return Guard(error, [&] {
        std::vector<paletteColors> out;
        const json j = json::parse(text);
        for (const auto& p : j.at("palettes")) {
            paletteColors c;
            c.name = p.value("name", "");
            c.roadUIColor = ColorAt(p, "roadUI");
            c.humanColor = ColorAt(p, "human");
            c.wallsColor = ColorAt(p, "walls");
            c.floorColor = ColorAt(p, "floor");
            const auto& sky = p.at("sky");
            if (!sky.is_array() || sky.empty())
                throw std::runtime_error("palette '" + c.name + "': empty sky");
            for (std::size_t i = 0; i < sky.size(); ++i) {
                auto col = ParseColor(sky[i].get<std::string>());
                if (!col) throw std::runtime_error("palette '" + c.name + "': bad sky colour");
                // Spreads the sky colours evenly over 0 to 1: three colours get 0, 0.5 and 1. A
                // single colour gets 0, which also avoids dividing by zero.
                const float t =
                    sky.size() == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(sky.size() - 1);
                c.skyColor.keys.emplace_back(t, *col);
            }
            c.finishColor = ColorAt(p, "finish");
            c.trampolineColor = ColorAt(p, "trampoline");
            c.buildingsColor = ColorAt(p, "buildings");
            out.push_back(std::move(c));
        }
        return out;
    });
}

// Both "tests" and "tables" must be present, though either may be empty. The order of the tables
// is kept, since a table is later picked by its position.
std::optional<RoundsConfig> ParseRoundsConfig(const std::string& text, std::string* error) {
    return Guard(error, [&] {
        const json j = json::parse(text);
        RoundsConfig r;
        for (const auto& t : j.at("tests")) {
            ABGroup g;
            g.ABGroupName = t.at("name").get<std::string>();
            for (const auto& v : t.at("variants"))
                g.abVariants.push_back({v.at("name").get<std::string>(),
                                        IntField(v, "weight", INT_MIN, INT_MAX),
                                        IntField(v, "value", INT_MIN, INT_MAX)});
            r.tests.push_back(std::move(g));
        }
        for (const auto& path : j.at("tables"))
            r.tables.push_back(path.get<std::string>());
        return r;
    });
}

// "pieces" is required, while "people" and "money" may be missing and then count as empty. A
// malformed entry refuses the level, but going past a total limit only cuts that list short.
std::optional<HandmadeLevel> ParseHandmadeLevel(const std::string& text, std::string* error) {
    return Guard(error, [&] {
        const json j = json::parse(text);
        HandmadeLevel l;
        l.name = j.value("name", "");
        // Past what one level may hold, the rest of a list is refused (logged); the level keeps the rest.
        auto refuse = [&](const std::string& what) {
            LogError("hand-made level '" + l.name + "': more than " + what + "; the rest is left out");
        };
        for (const auto& p : j.at("pieces")) {
            if (static_cast<int>(l.pieces.size()) == kMaxLevelPieces) {
                refuse(std::to_string(kMaxLevelPieces) + " pieces");
                break;
            }
            l.pieces.push_back(p.get<std::string>());
        }
        // Running totals of single people and coins, not of list entries: a tower of 3 adds 3 to
        // the people.
        int people = 0, coins = 0;
        for (const auto& q : j.value("people", json::array())) {
            const PersonSpot spot{FloatField(q, "x", -kMaxCoordinate, kMaxCoordinate),
                                  FloatField(q, "z", -kMaxCoordinate, kMaxLevelPieces * kMaxPieceLength),
                                  IntField(q, "tower", 1, kMaxTower, 1)};
            // Checked before adding, so the total never passes the limit. A spot that would cross
            // it is dropped whole, together with those after it, even if a smaller one would still
            // fit.
            if (people + spot.tower > kMaxLevelPeople) {
                refuse(std::to_string(kMaxLevelPeople) + " people");
                break;
            }
            people += spot.tower;
            l.people.push_back(spot);
        }
        for (const auto& m : j.value("money", json::array())) {
            const MoneyRow row{FloatField(m, "x", -kMaxCoordinate, kMaxCoordinate),
                               FloatField(m, "z", -kMaxCoordinate, kMaxLevelPieces * kMaxPieceLength),
                               IntField(m, "count", 0, kMaxRowCoins, 1),
                               FloatField(m, "step", -kMaxCoordinate, kMaxCoordinate, 2.0f),
                               FloatField(m, "dx", -kMaxCoordinate, kMaxCoordinate, 0.0f)};
            if (coins + row.count > kMaxLevelCoins) {
                refuse(std::to_string(kMaxLevelCoins) + " coins");
                break;
            }
            coins += row.count;
            l.money.push_back(row);
        }
        return l;
    });
}

// The static's initialiser runs on the first call and later calls return the same object. It is
// never freed, so references to it stay valid until the process ends.
const LevelData& GetLevelData() {
    static const LevelData* data = [] {
        auto* d = new LevelData();
        std::string error;
        if (auto t = Assets::ReadText("palettes/palettes.json")) {
            if (auto p = ParsePalettes(*t, &error))
                d->palettes = std::move(*p);
            else
                LogError("palettes/palettes.json: " + error);
        }
        if (auto t = Assets::ReadText("rounds/rounds.json")) {
            if (auto r = ParseRoundsConfig(*t, &error))
                d->rounds = std::move(*r);
            else
                LogError("rounds/rounds.json: " + error);
        }
        // A missing table still takes its place as empty text, so the index in tableTexts keeps
        // matching the index in the tables list.
        for (const std::string& path : d->rounds.tables)
            d->tableTexts.push_back(Assets::ReadText(path).value_or(""));
        if (auto t = Assets::ReadText("levels/levels.json")) {
            try {
                const json index = json::parse(*t);
                for (const auto& path : index.at("levels")) {
                    const std::string rel = "levels/" + path.get<std::string>();
                    auto lt = Assets::ReadText(rel);
                    // A missing file ends the list too, and the levels read before it are kept.
                    if (!lt) break;
                    auto level = ParseHandmadeLevel(*lt, &error);
                    if (!level) {
                        // Later levels would shift onto wrong level numbers: stop at the first bad one.
                        LogError(rel + ": " + error);
                        break;
                    }
                    d->handmade.push_back(std::move(*level));
                }
            } catch (const std::exception& e) {
                // Reached when the index itself is malformed; levels already added stay.
                LogError(std::string("levels/levels.json: ") + e.what());
            }
        }
        return d;
    }();
    return *data;
}

// Heights and z are in the parent's space and go through TransformPoint before spawning. If the
// finish area does not spawn, `end` does not move and the staircase stands directly at the track's
// end.
int PlaceFinish(SceneObject& parent, float y, int end) {
    if (Spawn(Templates::Get("FinishArea"), &parent.transform,
              parent.transform.TransformPoint(Vec3(0, y, static_cast<float>(end + kFinishAreaLength / 2)))))
        end += kFinishAreaLength;
    SceneObject* finish = Spawn(Templates::Get("Finish"), &parent.transform, Vec3(0));
    if (!finish) return end;
    // The staircase is spawned at the origin first because its height is read from its own scale;
    // it is then raised by half of that so its base rests at y.
    const float h = finish->transform.localScale().y;
    finish->transform.SetPosition(
        parent.transform.TransformPoint(Vec3(0, y + h / 2, static_cast<float>(end))));
    // With a staircase 10 high on a track at y = 0, this piece lands at 10 - 1.5 + 0.4 = 8.9, five
    // units past the staircase's z.
    Spawn(Templates::Get("TopFinish"), &parent.transform,
          parent.transform.TransformPoint(Vec3(0, y + h - 1.5f + 0.4f, static_cast<float>(end + 5))));
    return end;
}

std::string HandmadeTemplateName(int index) {
    return "level/" + std::to_string(index);
}

// Works in two passes: the pieces are laid first while their heights are noted, then people and
// coins are set on the recorded surface. The finish goes last, at the z and height where the
// pieces ended.
void BuildHandmade(SceneObject& root, const HandmadeLevel& level) {
    const PieceCatalogue& c = Pieces();
    struct Span {
        // One piece's stretch of track: z from z0 to z1, with the surface going from y0 to y1.
        float z0, z1, y0, y1;
    };
    std::vector<Span> profile;
    int z = -10;
    float y = 0;
    for (const std::string& name : level.pieces) {
        const PieceDef* pieceDef = c.Find(name);
        if (!pieceDef) {
            LogError("hand-made level '" + level.name + "': no piece '" + name + "'");
            // A skipped piece moves neither z nor y, so the next one closes up to the previous one
            // and leaves no hole.
            continue;
        }
        // Pieces are placed by their middle, hence half the length; the height is that of the
        // piece's start, before its rise is added.
        Spawn(PieceTemplate(name), &root.transform,
              root.transform.TransformPoint(Vec3(0, y, static_cast<float>(z + pieceDef->length / 2))));
        // A first piece of length 10 and rise -2 records z -10 to 0 and height 0 to -2; the next
        // one starts at z = 0, y = -2.
        profile.push_back(
            {static_cast<float>(z), static_cast<float>(z + pieceDef->length), y, y + pieceDef->rise});
        z += pieceDef->length;
        y += static_cast<float>(pieceDef->rise);
    }
    // Interpolates linearly within the piece under `at`: on that first piece, z = -5 gives -1.
    // Where two pieces meet, the earlier one answers. A z on no piece gets the height at the
    // track's end.
    auto surface = [&](float at) {
        for (const Span& s : profile)
            if (at >= s.z0 && at <= s.z1) return s.y0 + (s.y1 - s.y0) * (at - s.z0) / (s.z1 - s.z0);
        return y;
    };
    for (const auto& p : level.people)
        AddPeople(root, p, surface(p.z));
    for (const auto& m : level.money)
        for (int i = 0; i < m.count; ++i) {
            // Each coin takes the height at its own z, so a row follows a slope: z 20, step 2 and
            // count 3 put coins at 20, 22 and 24.
            const float mz = m.z + m.step * static_cast<float>(i);
            AddMoney(root, {m.x + m.dx * static_cast<float>(i), mz, 1, 0, 0}, surface(mz));
        }
    root.AddComponent<LevelController>().myLength = PlaceFinish(root, y, z);
}

// Names already registered are skipped, so this can run at each build of the game scene.
void RegisterHandmadeTemplates() {
    const LevelData& d = GetLevelData();
    for (int i = 0; i < static_cast<int>(d.handmade.size()); ++i) {
        if (Templates::Has(HandmadeTemplateName(i))) continue;
        HandmadeLevel level = d.handmade[i];
        // The builder captures its own copy of the level and runs later, when the template is
        // built, so the piece templates must be registered by then.
        Templates::Register(HandmadeTemplateName(i),
                            [level](SceneObject& root) { BuildHandmade(root, level); });
    }
}

} // namespace content
