#include "content/Figures.h"

#include <algorithm>
#include <map>

#include "content/FigureAnimation.h"
#include "platform/engine/Memory.h"
#include "platform/engine/SceneObject.h"
#include "wheel/CharacterProgressiveMeshController.h"

namespace content {

using engine::Color;
using engine::MaterialRef;
using engine::SceneObject;
using engine::Vec3;

namespace {

// The bones (kFigureBones, by FigureBone), parents before children; a parent is an index into this
// table (-1: the figure root).
struct BoneDef {
    int parent;
    Vec3 position; // in the parent bone
};

// Heights: feet on 0, hips 0.5, shoulders 0.76, top of the head about 1.06.
constexpr BoneDef kSkeleton[kFigureBoneCount] = {
    {-1, {0, 0.50f, 0}},            // hips
    {Hips, {0, 0.05f, 0}},          // spine.001
    {Spine1, {0, 0.17f, 0}},        // spine.002
    {Spine2, {0, 0.06f, 0}},        // neck
    {Neck, {0, 0.04f, 0}},          // head
    {Spine2, {-0.165f, 0.035f, 0}}, // upper_arm.L
    {UpperArmL, {0, -0.17f, 0}},    // forearm.L
    {ForearmL, {0, -0.16f, 0}},     // hand.L
    {Spine2, {0.165f, 0.035f, 0}},  // upper_arm.R
    {UpperArmR, {0, -0.17f, 0}},    // forearm.R
    {ForearmR, {0, -0.16f, 0}},     // hand.R
    {Hips, {-0.075f, -0.03f, 0}},   // thigh.L
    {ThighL, {0, -0.23f, 0}},       // shin.L
    {ShinL, {0, -0.21f, 0}},        // foot.L
    {Hips, {0.075f, -0.03f, 0}},    // thigh.R
    {ThighR, {0, -0.23f, 0}},       // shin.R
    {ShinR, {0, -0.21f, 0}},        // foot.R
};

// Each value is a column of ModelLook::colors and also part of the material's cache key and name,
// so the order must match the colour lists below.
enum Slot { Shirt, Pants, Skin, Hair, Shoes, Eyes, Extra, kSlots };

struct ModelLook {
    unsigned colors[kSlots];
    bool shorts;    // bare shins
    // Has no effect when cap is set, since the cap replaces both the hair and the ponytail.
    bool shortHair; // a cap of hair; otherwise with a ponytail
    bool skirt;
    bool cap;     // a cap in the shirt colour instead of hair
    bool uniform; // trousers in the clothes colour too
};

// Indexed by model number. With fewer entries than kFigureModelCount this still compiles, and the
// remaining models come out all black.
constexpr ModelLook kLooks[kFigureModelCount] = {
    // casual: coral shirt, jeans
    {{0xFF6B6B, 0x3B5BA5, 0xF5C9A0, 0x5A3522, 0xF4F4F4, 0x222222, 0}, false, true, false, false, false},
    // sporty: yellow top, shorts, cap
    {{0xFFC93C, 0x2E3A59, 0xE0A77C, 0x1E1E1E, 0xFFFFFF, 0x222222, 0}, true, true, false, true, false},
    // ponytail and skirt
    {{0xB07CFF, 0x6F4FC8, 0xF8D3B4, 0xF2B84B, 0xE8547A, 0x222222, 0}, true, false, true, false, false},
    // uniform: one colour from collar to ankles, with a cap
    {{0xFF8A3D, 0xFF8A3D, 0xF1C29A, 0x3A2A20, 0x2F2F36, 0x222222, 0}, false, true, false, true, true},
};

// The figures' own materials, made on first use; the unload of unused assets drops those no figure
// wears any more.
std::map<std::pair<int, int>, MaterialRef>& MaterialCache() {
    // The map is never deleted, so the pointer held by the cleanup callback stays valid until the
    // program ends. The static initialiser also makes sure the callback is registered only once.
    static auto* cache = [] {
        auto* c = new std::map<std::pair<int, int>, MaterialRef>();
        engine::Memory::AddAssetCache([c] {
            // A use count of 1 means only the cache still holds the material. The callback returns
            // how many entries it dropped.
            return static_cast<std::size_t>(
                std::erase_if(*c, [](const auto& e) { return e.second.use_count() == 1; }));
        });
        return c;
    }();
    return *cache;
}

// Expects a model already in range, as BuildFigure ensures by clamping. An entry dropped by the
// cleanup is simply made again here. Changing a returned material changes every figure that wears
// it.
MaterialRef Shared(int model, int slot) {
    auto& m = MaterialCache()[{model, slot}];
    if (!m)
        m = engine::MakeMaterial("figure" + std::to_string(model) + "." + std::to_string(slot),
                                 Color::FromHex(kLooks[model].colors[slot]));
    return m;
}

// The scale goes on the part and not on the bone, so it does not carry over to the bones further
// down the chain.
void Part(SceneObject& bone, const char* name, const char* mesh, Vec3 position, Vec3 scale,
          const MaterialRef& mat) {
    auto& o = SceneObject::Create(name, bone);
    o.transform.SetLocalPosition(position);
    o.transform.SetLocalScale(scale);
    auto& r = o.AddComponent<engine::MeshRenderer>();
    r.mesh = mesh;
    r.material = mat;
}

} // namespace

SceneObject& BuildFigure(SceneObject& parent, int model, const MaterialRef& body) {
    // Made as people wake during the run: bones by index, names made once.
    static_assert(kFigureModelCount == 4);
    static const std::string kRootNames[kFigureModelCount] = {"Figure0", "Figure1", "Figure2", "Figure3"};
    model = std::clamp(model, 0, kFigureModelCount - 1);
    const ModelLook& look = kLooks[model];
    auto& root = SceneObject::Create(kRootNames[model], parent);

    SceneObject* bones[kFigureBoneCount];
    for (int i = 0; i < kFigureBoneCount; ++i) {
        const BoneDef& b = kSkeleton[i];
        auto& o =
            SceneObject::Create(kFigureBones[static_cast<size_t>(i)], b.parent < 0 ? root : *bones[b.parent]);
        o.transform.SetLocalPosition(b.position);
        bones[i] = &o;
    }

    const MaterialRef shirt = body ? body : Shared(model, Shirt);
    const MaterialRef pants = look.uniform ? shirt : Shared(model, Pants);
    const MaterialRef skin = Shared(model, Skin), hair = Shared(model, Hair), shoes = Shared(model, Shoes),
                      eyes = Shared(model, Eyes);

    Part(*bones[Hips], "hips.mesh", "figure.hand", {0, 0.0f, 0}, {0.25f, 0.15f, 0.16f}, pants);
    Part(*bones[Spine1], "torso.mesh", "figure.torso", {0, 0.11f, 0}, {0.27f, 0.13f, 0.17f}, shirt);
    Part(*bones[Head], "head.mesh", "figure.sphere", {0, 0.11f, 0}, {0.24f, 0.24f, 0.23f}, skin);
    Part(*bones[Head], "eyes.mesh", "figure.eyes", {0, 0.12f, 0.112f}, {0.036f, 0.045f, 1}, eyes);
    if (look.cap) {
        const MaterialRef capMat = look.uniform ? shirt : Shared(model, Shirt);
        Part(*bones[Head], "cap.mesh", "figure.cap", {0, 0.12f, -0.005f}, {0.255f, 0.28f, 0.25f}, capMat);
        Part(*bones[Head], "brim.mesh", "cylinder.low", {0, 0.17f, 0.09f}, {0.2f, 0.015f, 0.16f}, capMat);
    } else {
        Part(*bones[Head], "hair.mesh", "figure.cap", {0, 0.1f, -0.012f}, {0.255f, 0.3f, 0.25f}, hair);
        if (!look.shortHair)
            Part(*bones[Head], "ponytail.mesh", "figure.sphere", {0, 0.14f, -0.13f}, {0.1f, 0.14f, 0.1f},
                 hair);
    }
    if (look.skirt) Part(*bones[Hips], "skirt.mesh", "cone", {0, -0.04f, 0}, {0.34f, 0.2f, 0.28f}, pants);

    // Left, then right: each side's bones lie at the same distance from its upper arm and its thigh.
    for (const int side : {0, UpperArmR - UpperArmL}) {
        const int leg = side == 0 ? 0 : ThighR - ThighL;
        Part(*bones[UpperArmL + side], "upper_arm.mesh", "figure.limb", {0, -0.08f, 0},
             {0.088f, 0.12f, 0.088f}, shirt);
        Part(*bones[ForearmL + side], "forearm.mesh", "figure.limb", {0, -0.075f, 0},
             {0.075f, 0.115f, 0.075f}, look.uniform ? shirt : skin);
        Part(*bones[HandL + side], "hand.mesh", "figure.hand", {0, -0.02f, 0}, {0.075f, 0.08f, 0.075f}, skin);
        Part(*bones[ThighL + leg], "thigh.mesh", "figure.limb", {0, -0.11f, 0}, {0.115f, 0.155f, 0.115f},
             pants);
        Part(*bones[ShinL + leg], "shin.mesh", "figure.limb", {0, -0.1f, 0}, {0.095f, 0.14f, 0.095f},
             look.shorts ? skin : pants);
        Part(*bones[FootL + leg], "foot.mesh", "box", {0, -0.0f, 0.03f}, {0.095f, 0.06f, 0.17f}, shoes);
    }

    auto& anim = root.AddComponent<engine::Animator>();
    anim.defaultState = "idle";
    root.AddComponent<FigureAnimation>();
    // On a slow device the figure shows its simplified meshes.
    root.AddComponent<CharacterProgressiveMeshController>().progressiveMesh = FigureLodData();
    return root;
}

// Built on the first call and then shared by all figures as read-only data.
engine::LodMeshDataRef FigureLodData() {
    static const engine::LodMeshDataRef data = [] {
        auto d = std::make_shared<engine::LodMeshData>();
        d->name = "figure.simple";
        // Each pair maps a mesh name to its simpler replacement. The left-hand names must match
        // those passed to Part, so a renamed mesh has to be changed here as well.
        d->levels.push_back({0,
                             {{"figure.sphere", "sphere.low"},
                              {"figure.limb", "capsule.low"},
                              {"figure.cap", "cap.low"},
                              {"figure.hand", "sphere.low"},
                              {"figure.torso", "capsule.low"},
                              {"figure.eyes", ""}}});
        return std::shared_ptr<const engine::LodMeshData>(d);
    }();
    return data;
}

} // namespace content
