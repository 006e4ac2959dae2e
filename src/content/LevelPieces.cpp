#include "content/LevelPieces.h"

// Sections: costs and parsing; small builders; pieces; finish; building; registration.

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "content/JsonFields.h"

#include "content/LevelMaterials.h"
#include "content/MemberTemplate.h"
#include "level/BrickController.h"
#include "level/FloorConfig.h"
#include "level/PieceActivator.h"
#include "level/WallEnableController.h"
#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/data/Render.h"
#include "wheel/FinishScript.h"
#include "wheel/ParticleController.h"
#include "wheel/Punch.h"

namespace content {

using namespace engine;
using nlohmann::json;

// ---- costs and parsing ----

int WallCost(float verticalScale) {
    const float usable = verticalScale - 0.6f;
    return usable <= 0 ? 0 : static_cast<int>(std::ceil(usable / 2.0f - 1e-4f));
}

int GapCost(float gapLength) {
    const float far = gapLength - 0.05f;
    return far <= 0 ? 0 : static_cast<int>(std::ceil(far / 2.0f - 1e-4f));
}

int PieceDef::People() const {
    int n = 0;
    for (const auto& p : people)
        n += p.tower;
    return n;
}

int PieceDef::Cost() const {
    switch (kind) {
    case Kind::Wall:
        return WallCost(height);
    case Kind::Gap:
        return GapCost(gap);
    default:
        return 0;
    }
}

const PieceDef* PieceCatalogue::Find(const std::string& name) const {
    for (const auto* list : {&floors, &troubles})
        for (const auto& p : *list)
            if (p.name == name) return &p;
    return nullptr;
}

namespace {

PersonSpot ParsePeople(const json& q) {
    return {FloatField(q, "x", -kMaxCoordinate, kMaxCoordinate),
            FloatField(q, "z", -kMaxCoordinate, kMaxCoordinate), IntField(q, "tower", 1, kMaxTower, 1)};
}

MoneyRow ParseMoneyRow(const json& m) {
    return {FloatField(m, "x", -kMaxCoordinate, kMaxCoordinate),
            FloatField(m, "z", -kMaxCoordinate, kMaxCoordinate), IntField(m, "count", 0, kMaxRowCoins, 1),
            FloatField(m, "step", -kMaxCoordinate, kMaxCoordinate, 2.0f),
            FloatField(m, "dx", -kMaxCoordinate, kMaxCoordinate, 0.0f)};
}

PieceDef ParsePiece(const json& j, bool trouble) {
    PieceDef p;
    p.name = j.at("name").get<std::string>();
    try {
        // A piece adds length, or a level built of it would never end.
        p.length = IntField(j, "length", 1, kMaxPieceLength);
        p.rise = IntField(j, "rise", -kMaxPieceRise, kMaxPieceRise, 0);
        p.humans = IntField(j, "humans", -kMaxPiecePeople, kMaxPiecePeople);
        p.chance = FloatField(j, "chance", 0, 1e6f);
    } catch (const std::exception& e) {
        throw std::runtime_error("piece '" + p.name + "': " + e.what());
    }
    const std::string kind = j.value("kind", trouble ? "" : "floor");
    if (kind == "floor")
        p.kind = PieceDef::Kind::Floor;
    else if (kind == "wall")
        p.kind = PieceDef::Kind::Wall;
    else if (kind == "gap")
        p.kind = PieceDef::Kind::Gap;
    else
        throw std::runtime_error("piece '" + p.name + "': unknown kind '" + kind + "'");
    try {
        int people = 0, coins = 0;
        for (const auto& q : j.value("people", json::array())) {
            p.people.push_back(ParsePeople(q));
            people += p.people.back().tower;
        }
        for (const auto& m : j.value("money", json::array())) {
            p.money.push_back(ParseMoneyRow(m));
            coins += p.money.back().count;
        }
        if (people > kMaxPiecePeople || coins > kMaxPieceCoins)
            throw std::runtime_error("holds more than " + std::to_string(kMaxPiecePeople) + " people or " +
                                     std::to_string(kMaxPieceCoins) + " coins");
        p.at = FloatField(j, "at", 0, kMaxPieceLength, 0.0f);
        p.height = FloatField(j, "height", 0, kMaxPieceLength, 0.0f);
        p.bricks = IntField(j, "bricks", 1, kMaxBricks, 1);
        p.gap = FloatField(j, "gap", 0, kMaxPieceLength, 0.0f);
        if (j.contains("trampoline")) {
            const auto& t = j["trampoline"];
            p.trampoline = TrampolineSpot{FloatField(t, "x", -kMaxCoordinate, kMaxCoordinate),
                                          FloatField(t, "z", -kMaxCoordinate, kMaxCoordinate),
                                          FloatField(t, "width", 0.1f, kMaxCoordinate, 4.0f),
                                          FloatField(t, "depth", 0.1f, kMaxCoordinate, 3.0f)};
        }
    } catch (const std::exception& e) {
        throw std::runtime_error("piece '" + p.name + "': " + e.what());
    }
    return p;
}

} // namespace

std::optional<PieceCatalogue> ParsePieces(const std::string& text, std::string* error) {
    try {
        const json j = json::parse(text);
        PieceCatalogue c;
        c.width = FloatField(j, "width", 1, 200, 12.0f);
        for (const auto& f : j.at("floors"))
            c.floors.push_back(ParsePiece(f, false));
        for (const auto& t : j.at("troubles"))
            c.troubles.push_back(ParsePiece(t, true));
        return c;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
}

const PieceCatalogue& Pieces() {
    static const PieceCatalogue* catalogue = [] {
        std::string error;
        auto text = Assets::ReadText("pieces/pieces.json");
        auto parsed = text ? ParsePieces(*text, &error) : std::nullopt;
        if (!parsed) {
            if (text) LogError("pieces/pieces.json: " + error);
            return new PieceCatalogue();
        }
        return new PieceCatalogue(std::move(*parsed));
    }();
    return *catalogue;
}

// ---- small builders ----

namespace {

SceneObject& Block(SceneObject& parent, const std::string& name, const Vec3& localPos, const Vec3& scale,
                   const MaterialRef& material, const std::string& mesh = "box") {
    SceneObject& o = SceneObject::Create(name, parent);
    o.transform.SetLocalPosition(localPos);
    o.transform.SetLocalScale(scale);
    if (material) {
        auto& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.material = material;
    }
    return o;
}

// The track's own slabs receive shadows but cast none (nothing stands under them).
SceneObject& NoShadow(SceneObject& o) {
    if (auto* r = o.GetComponent<MeshRenderer>()) r->castShadows = false;
    return o;
}

SceneObject& Solid(SceneObject& parent, const std::string& name, const std::string& tag, const Vec3& localPos,
                   const Vec3& scale, const MaterialRef& material) {
    SceneObject& o = Block(parent, name, localPos, scale, material);
    o.tag = tag;
    o.AddComponent<BoxCollider>();
    return o;
}

// A slab of track from (z0, y0) to (z1, y1) on its top surface: a solid body tagged "floor" and a
// brighter top plate a little wider, so the track shows a rim.
void AddSlab(SceneObject& root, float z0, float z1, float y0, float y1, float width) {
    const LevelMaterials& m = GetLevelMaterials();
    const float len = z1 - z0;
    if (len <= 0) return;
    const float rise = y1 - y0;
    const float slope = std::sqrt(len * len + rise * rise);
    const float pitch = -std::atan2(rise, len) * 57.295776f;
    const Vec3 topMid(0, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f);
    const Quat q = EulerToQuat(Vec3(pitch, 0, 0));
    const Vec3 up = q * Vec3(0, 1, 0);
    const float thick = 1.0f;
    SceneObject& body =
        Solid(root, "Floor", "floor", topMid - up * (thick * 0.5f), Vec3(width, thick, slope), m.floor);
    body.transform.SetLocalRotation(q);
    SceneObject& top =
        Block(root, "FloorUp", topMid - up * 0.07f, Vec3(width + 0.3f, 0.16f, slope), m.floorUp);
    top.transform.SetLocalRotation(q);
    NoShadow(body);
    NoShadow(top);
}

float SurfaceAt(const PieceDef& s, float zFromStart) {
    if (s.length <= 0 || s.rise == 0) return 0;
    return static_cast<float>(s.rise) * std::clamp(zFromStart / static_cast<float>(s.length), 0.0f, 1.0f);
}

} // namespace

TemplateRef PersonTemplate() {
    return MemberTemplate();
}

void AddPeople(SceneObject& root, const PersonSpot& spot, float y) {
    const TemplateRef person = PersonTemplate();
    if (!person) return;
    const Quat facing = root.transform.rotation() * AngleAxis(180.0f, Vec3(0, 1, 0));
    ParticleController* base = nullptr;
    for (int k = 0; k < spot.tower; ++k) {
        const Vec3 local(spot.x, y + kStandHeight + kFigureHeight * static_cast<float>(k), spot.z);
        SceneObject* p = Spawn(person, &root.transform, root.transform.TransformPoint(local), facing);
        if (!p) return;
        p->tag = "part";
        if (k == 0) {
            base = p->GetComponent<ParticleController>();
            continue;
        }
        // Companions ride on the base person: only its collider catches the wheel.
        if (auto* c = p->GetComponent<Collider>()) c->SetEnabled(false);
        if (base) base->myChild.emplace_back(*p);
    }
}

void AddMoney(SceneObject& root, const MoneyRow& row, float y) {
    const LevelMaterials& m = GetLevelMaterials();
    for (int i = 0; i < row.count; ++i) {
        const Vec3 local(row.x + row.dx * static_cast<float>(i), y + 0.9f,
                         row.z + row.step * static_cast<float>(i));
        SceneObject& coin = Block(root, "Money", local, Vec3(0.9f), m.coin, "coin");
        coin.tag = "money";
        auto& trigger = coin.AddComponent<BoxCollider>();
        trigger.SetSize(Vec3(1.6f, 1.6f, 1.2f));
        trigger.SetTrigger(true);
        coin.AddComponent<Emerge>();
    }
}

// ---- pieces ----

void BuildPiece(SceneObject& root, const PieceDef& pieceDef, float width) {
    const LevelMaterials& m = GetLevelMaterials();
    auto& config = root.AddComponent<FloorConfig>();
    config.myLength = pieceDef.length;
    config.myHeight = pieceDef.rise;
    config.humans = pieceDef.humans;

    const float zs = -static_cast<float>(pieceDef.length / 2);
    const float ze = zs + static_cast<float>(pieceDef.length);
    auto local = [&](float fromStart) { return zs + fromStart; };

    if (pieceDef.kind == PieceDef::Kind::Gap) {
        const float g0 = local(pieceDef.at), g1 = local(pieceDef.at + pieceDef.gap);
        AddSlab(root, zs, g0, 0, 0, width);
        AddSlab(root, g1, ze, 0, 0, width);
        // The gap itself: a solid piece flush with the track that the wheel crosses while members lie
        // down as a bridge; it is not drawn, so the void below shows.
        SceneObject& gap = SceneObject::Create("Gap", root);
        gap.tag = "fall";
        gap.transform.SetLocalPosition(Vec3(0, -0.5f, (g0 + g1) * 0.5f));
        gap.transform.SetLocalScale(Vec3(width, 1.0f, pieceDef.gap));
        gap.AddComponent<BoxCollider>();
        gap.AddComponent<BrickController>();
        // Dark lips on both edges mark the drop.
        NoShadow(
            Block(root, "GapEdge", Vec3(0, -0.54f, g0 - 0.15f), Vec3(width + 0.32f, 1.12f, 0.3f), m.gapEdge));
        NoShadow(
            Block(root, "GapEdge", Vec3(0, -0.54f, g1 + 0.15f), Vec3(width + 0.32f, 1.12f, 0.3f), m.gapEdge));
    } else {
        AddSlab(root, zs, ze, 0, static_cast<float>(pieceDef.rise), width);
    }

    if (pieceDef.kind == PieceDef::Kind::Wall) {
        const int n = std::max(1, pieceDef.bricks);
        const float bw = width / static_cast<float>(n);
        std::vector<SceneObject*> bricks;
        for (int i = 0; i < n; ++i) {
            const float x = -width * 0.5f + bw * (static_cast<float>(i) + 0.5f);
            SceneObject& b = Solid(root, "Wall", "wall",
                                   Vec3(x, pieceDef.height * 0.5f, local(pieceDef.at) + kWallDepth * 0.5f),
                                   Vec3(bw - 0.06f, pieceDef.height, kWallDepth), m.walls);
            b.AddComponent<BrickController>();
            b.AddComponent<WallEnableController>();
            bricks.push_back(&b);
        }
        for (SceneObject* b : bricks) {
            auto* brick = b->GetComponent<BrickController>();
            for (SceneObject* other : bricks)
                if (other != b) brick->myFriends.emplace_back(*other);
        }
    }

    if (pieceDef.trampoline) {
        const TrampolineSpot& t = *pieceDef.trampoline;
        const float zc = local(t.z) + t.depth * 0.5f;
        Solid(root, "Trampoline", "trampoline", Vec3(t.x, -0.2f, zc), Vec3(t.width, 0.5f, t.depth),
              m.trampoline);
        // Springs under the pad's edges, for the look.
        Block(root, "Spring", Vec3(t.x - t.width * 0.5f + 0.3f, 0.1f, zc), Vec3(0.25f, 0.2f, t.depth),
              m.walls);
        Block(root, "Spring", Vec3(t.x + t.width * 0.5f - 0.3f, 0.1f, zc), Vec3(0.25f, 0.2f, t.depth),
              m.walls);
    }

    if (pieceDef.people.empty() && pieceDef.money.empty()) return;
    // People and money sleep until the wheel comes near.
    SceneObject& content = SceneObject::Create("Content", root);
    content.SetActive(false);
    root.AddComponent<PieceActivator>().sleeping = &content;
    for (const auto& p : pieceDef.people)
        AddPeople(content, {p.x, local(p.z), p.tower}, SurfaceAt(pieceDef, p.z));
    for (const auto& row : pieceDef.money) {
        for (int i = 0; i < row.count; ++i) {
            const float z = row.z + row.step * static_cast<float>(i);
            AddMoney(content, {row.x + row.dx * static_cast<float>(i), local(z), 1, 0, 0},
                     SurfaceAt(pieceDef, z));
        }
    }
}

// ---- finish ----

namespace {

// The last piece before the staircase. Its gap is marked as the finish area: members laid into it do
// not re-lay the ring, steering stands still once the bridge is complete until the wheel is across,
// so the wheel meets the staircase where it was heading, and the last member lost here loses the
// level. Golden lips mark it.
void BuildFinishArea(SceneObject& root, float width) {
    const LevelMaterials& m = GetLevelMaterials();
    auto& config = root.AddComponent<FloorConfig>();
    config.myLength = kFinishAreaLength;
    const float zs = -static_cast<float>(kFinishAreaLength / 2);
    const float g0 = zs + kFinishGapAt, g1 = g0 + kFinishGap;
    AddSlab(root, zs, g0, 0, 0, width);
    AddSlab(root, g1, zs + static_cast<float>(kFinishAreaLength), 0, 0, width);
    SceneObject& gap = SceneObject::Create("FinishGap", root);
    gap.tag = "fall";
    gap.transform.SetLocalPosition(Vec3(0, -0.5f, (g0 + g1) * 0.5f));
    gap.transform.SetLocalScale(Vec3(width, 1.0f, kFinishGap));
    gap.AddComponent<BoxCollider>();
    gap.AddComponent<BrickController>().isFinishMode = true;
    NoShadow(Block(root, "GapEdge", Vec3(0, -0.54f, g0 - 0.15f), Vec3(width + 0.32f, 1.12f, 0.3f), m.finish));
    NoShadow(Block(root, "GapEdge", Vec3(0, -0.54f, g1 + 0.15f), Vec3(width + 0.32f, 1.12f, 0.3f), m.finish));
}

// A copy of a staircase label: takes the text and colour of its source.
class LabelTwin : public Component {
public:
    Ref<WorldText> source;
    static constexpr bool kUpdatesOnlyWhenDrawn = true; // a copy for the eye only
    void PostUpdate() override {
        if (!text_) text_ = GetComponent<WorldText>();
        WorldText* text = text_.get();
        if (!text || !source) return;
        text->text = source->text;
        text->color = source->color;
    }

private:
    Ref<WorldText> text_; // looked up once: copied every frame
};

// How far from the staircase's middle its labels stand, on both sides.
constexpr float kLabelFromMiddle = 4.6f;

// The staircase: 15 number blocks of 2 stacked into a wall of 30, each labelled with the multiplier
// it gives. The root is the wall the wheel climbs (its vertical scale is read by the builder and the
// contact rules), so its children undo its scale.
void BuildFinish(SceneObject& root, float width) {
    const LevelMaterials& m = GetLevelMaterials();
    const Vec3 scale(width + 2.0f, kFinishHeight, kWallDepth);
    root.tag = "wall";
    root.transform.SetLocalScale(scale);
    root.AddComponent<BoxCollider>();
    root.AddComponent<BrickController>();
    auto& finish = root.AddComponent<FinishScript>();
    finish.whiteColor = Color::White();
    const Vec3 undo(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z);
    const float blockHeight = kFinishHeight / kFinishBlocks;
    for (int i = 0; i < kFinishBlocks; ++i) {
        const float yLocal = -0.5f + (static_cast<float>(i) + 0.5f) / kFinishBlocks;
        SceneObject& block = Block(root, "Block" + std::to_string(i + 1), Vec3(0, yLocal, -0.02f),
                                   Vec3(1.0f, (blockHeight - 0.12f) / kFinishHeight, 1.04f), m.blockIdle);
        finish.myObjects.emplace_back(block);
        finish.colors.push_back(m.blockLit[i]);
        // The multiplier is painted on the block twice, left and right of the middle, where the
        // ladder of members stands when the wheel comes straight on; the right one follows the left.
        WorldText* left = nullptr;
        for (float side : {-1.0f, 1.0f}) {
            SceneObject& label = SceneObject::Create("Label" + std::to_string(i + 1), root);
            label.transform.SetLocalPosition(
                Vec3(side * kLabelFromMiddle / scale.x, yLocal, -0.5f - 0.1f / scale.z));
            label.transform.SetLocalScale(undo);
            auto& text = label.AddComponent<WorldText>();
            const int tenths = 11 + i;
            char buf[16];
            std::snprintf(buf, sizeof buf, "x%d.%d", tenths / 10, tenths % 10);
            text.text = buf;
            // Large and dark on the pale unlit block; lit, it turns white.
            text.color = Color::FromHex(0x263048);
            text.size = 1.6f;
            text.billboard = false;
            if (!left) {
                left = &text;
                finish.txtsMultiplier.emplace_back(text);
            } else {
                label.AddComponent<LabelTwin>().source = left;
            }
        }
    }
}

// Beyond the staircase, its origin 1.1 below the staircase's top: the landing (flush with the top),
// the golden finish bridge and the finish platform "FinishWin" whose origin, on the platform's
// surface, anchors the celebration places. The bridge is plain floor: the members who cleared the top
// still ride the ring there, and a gap would lay them down as planks instead of letting them celebrate.
void BuildTopFinish(SceneObject& root, float width) {
    const LevelMaterials& m = GetLevelMaterials();
    const float top = 1.1f;
    NoShadow(Solid(root, "Landing", "floor", Vec3(0, 0, -2.5f), Vec3(width + 2.0f, 2.2f, 7.0f), m.floorUp));
    for (int i = 0; i < 2; ++i)
        NoShadow(Solid(root, "FinishBridge", "floor",
                       Vec3(0, top - 0.5f, 3.0f + 4.0f * static_cast<float>(i)),
                       Vec3(width + 2.0f, 1.0f, 4.0f), m.finish));
    SceneObject& win = SceneObject::Create("FinishWin", root);
    win.tag = "FinishWin";
    win.transform.SetLocalPosition(Vec3(0, top, 19.0f));
    auto& collider = win.AddComponent<BoxCollider>();
    collider.SetSize(Vec3(width + 6.0f, 2.2f, 44.0f));
    collider.SetCenter(Vec3(0, -1.1f, 12.0f));
    NoShadow(Block(win, "Platform", Vec3(0, -1.1f, 12.0f), Vec3(width + 6.0f, 2.2f, 44.0f), m.floorUp));
    NoShadow(Block(win, "PlatformEdge", Vec3(0, 0.0f, -9.8f), Vec3(width + 6.2f, 0.1f, 0.4f), m.finish));
    // An arch over the platform.
    const float half = (width + 6.0f) * 0.5f - 0.6f;
    Block(win, "ArchPost", Vec3(-half, 4.0f, -4.0f), Vec3(0.9f, 8.0f, 0.9f), m.walls);
    Block(win, "ArchPost", Vec3(half, 4.0f, -4.0f), Vec3(0.9f, 8.0f, 0.9f), m.walls);
    Block(win, "ArchBeam", Vec3(0, 8.3f, -4.0f), Vec3(2 * half + 0.9f, 1.0f, 0.9f), m.finish);
    for (int i = 0; i < 8; ++i)
        Block(win, "ArchCheck", Vec3(-half + (i + 0.5f) * (2 * half / 8), 8.3f, -4.48f),
              Vec3(2 * half / 16, 0.9f, 0.05f), i % 2 ? m.walls : m.windows);
}

// ---- building ----

// A tower far beside and below the track, 40 high (the builder reads that scale); width and depth
// vary from copy to copy through a generator of its own, so building them leaves the engine's random
// draws alone.
void BuildBuilding(SceneObject& root) {
    static SplitMix64 variety(0x5eed5);
    const LevelMaterials& m = GetLevelMaterials();
    const float w = 5.0f + static_cast<float>(variety.Below(5));
    const float d = 5.0f + static_cast<float>(variety.Below(5));
    root.transform.SetLocalScale(Vec3(w, 40.0f, d));
    auto& r = root.AddComponent<MeshRenderer>();
    r.material = m.buildings;
    r.castShadows = false; // far below the track, out of the shadows' reach
    const int floors = 3 + variety.Below(2);
    for (int k = 0; k < floors; ++k)
        NoShadow(Block(root, "Windows", Vec3(0, 0.47f - 0.06f * static_cast<float>(k), 0),
                       Vec3(1.02f, 0.02f, 1.02f), m.windows));
    if (variety.Below(3) == 0)
        NoShadow(Block(root, "Roof", Vec3(0, 0.52f, 0), Vec3(0.45f, 0.04f, 0.45f), m.buildings));
}

} // namespace

// ---- registration ----

std::string PieceTemplateName(const std::string& pieceName) {
    return "piece/" + pieceName;
}

TemplateRef PieceTemplate(const std::string& pieceName) {
    return Templates::Get(PieceTemplateName(pieceName));
}

void RegisterPieceTemplates() {
    if (Templates::Has("Finish")) return;
    const PieceCatalogue& c = Pieces();
    const float width = c.width;
    Templates::Register("FinishArea", [width](SceneObject& root) { BuildFinishArea(root, width); });
    Templates::Register("Finish", [width](SceneObject& root) { BuildFinish(root, width); });
    Templates::Register("TopFinish", [width](SceneObject& root) { BuildTopFinish(root, width); });
    Templates::Register("Building", [](SceneObject& root) { BuildBuilding(root); });
    for (const auto* list : {&c.floors, &c.troubles})
        for (const PieceDef& pieceDef : *list)
            Templates::Register(PieceTemplateName(pieceDef.name),
                                [pieceDef, width](SceneObject& root) { BuildPiece(root, pieceDef, width); });
}

} // namespace content
