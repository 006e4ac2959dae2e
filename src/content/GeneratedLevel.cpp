#include "content/GeneratedLevel.h"

// Sections: level source; templates; the level hook; scene set-up.

#include <algorithm>
#include <cmath>

#include "content/LevelMaterials.h"
#include "content/LevelPieces.h"
#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "level/BrickController.h"
#include "level/MapGenerator.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace content {

// ---- level source ----

namespace {
LevelSource gSource = LevelSource::Rounds;
}

void SetLevelSource(LevelSource source) {
    gSource = source;
}

LevelSource GetLevelSource() {
    return gSource;
}

void PlayGeneratedLevels(bool on) {
    SetLevelSource(on ? LevelSource::Generated : LevelSource::Rounds);
    SceneManager::LoadScene(0);
}

// ---- templates ----

namespace {

// Slabs are 0.7 thick around the lane height, so a person 1.5 above it stands on the surface.
constexpr float kSlab = 0.7f;
constexpr float kFloorLength = 2.0f; // floors are laid every 2 units
constexpr float kWallLength = 1.0f;
// Solid depth below a floor slab: as deep as a lane may stand above the others.
constexpr float kColumn = MapGenerator::kMaxStep;

MeshRenderer& Box(SceneObject& parent, const std::string& name, const Vec3& localPos, const Vec3& scale,
                  const MaterialRef& material, const std::string& mesh = "box") {
    auto& o = SceneObject::Create(name, parent);
    o.transform.SetLocalPosition(localPos);
    o.transform.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = material;
    return r;
}

// A floor slab (the generator sets its width): the body, the brighter plate on top, and below it a
// column kColumn deep, solid too, so a lane standing higher than its neighbour (after a wall on the
// left lane) is a step with a face, not a shelf the wheel could get wedged under.
void BuildFloor(SceneObject& root) {
    const LevelMaterials& m = GetLevelMaterials();
    root.tag = "floor";
    root.transform.SetLocalScale(Vec3(1, kSlab, kFloorLength));
    auto& r = root.AddComponent<MeshRenderer>();
    r.mesh = "box";
    r.material = m.floor;
    r.castShadows = false;               // the track receives shadows; its slabs cast none
    const float depth = kColumn / kSlab; // in the root's units, the slab being 1
    auto& c = root.AddComponent<BoxCollider>();
    c.SetSize(Vec3(1, 1 + depth, 1));
    c.SetCenter(Vec3(0, -depth * 0.5f, 0));
    const float plate = 0.16f / kSlab;
    Box(root, "FloorUp", Vec3(0, 0.5f - plate * 0.5f + 0.01f, 0), Vec3(1, plate, 1), m.floorUp).castShadows =
        false;
    Box(root, "Column", Vec3(0, -0.5f - depth * 0.5f, 0), Vec3(0.96f, depth, 1), m.buildings).castShadows =
        false;
}

// A gap: a solid piece flush with the floors that the wheel crosses while members lie down as a
// bridge; it is not drawn, so the void below shows.
void BuildFall(SceneObject& root) {
    root.tag = "fall";
    root.transform.SetLocalScale(Vec3(1, kSlab, kFloorLength));
    root.AddComponent<BoxCollider>();
    root.AddComponent<BrickController>();
}

void BuildWall(SceneObject& root) {
    root.tag = "wall";
    root.transform.SetLocalScale(Vec3(1, 1, kWallLength));
    auto& r = root.AddComponent<MeshRenderer>();
    r.mesh = "box";
    r.material = GetLevelMaterials().walls;
    root.AddComponent<BoxCollider>();
    root.AddComponent<BrickController>();
}

// The pad lies on the floor 1 below the root (the generator places it 1 above the lane height).
void BuildTrampoline(SceneObject& root) {
    const LevelMaterials& m = GetLevelMaterials();
    root.tag = "trampoline";
    auto& c = root.AddComponent<BoxCollider>();
    c.SetSize(Vec3(3, 0.5f, 3));
    c.SetCenter(Vec3(0, -0.75f, 0));
    Box(root, "Pad", Vec3(0, -0.75f, 0), Vec3(3, 0.5f, 3), m.trampoline);
    Box(root, "Spring", Vec3(-1.2f, -0.45f, 0), Vec3(0.25f, 0.2f, 3), m.walls);
    Box(root, "Spring", Vec3(1.2f, -0.45f, 0), Vec3(0.25f, 0.2f, 3), m.walls);
}

void BuildMoney(SceneObject& root) {
    root.tag = "money";
    root.transform.SetLocalScale(Vec3(0.9f));
    auto& r = root.AddComponent<MeshRenderer>();
    r.mesh = "coin";
    r.material = GetLevelMaterials().coin;
    auto& trigger = root.AddComponent<BoxCollider>();
    trigger.SetSize(Vec3(1.6f, 1.6f, 1.2f));
    trigger.SetTrigger(true);
}

} // namespace

void RegisterGeneratorTemplates() {
    if (Templates::Has("gen/Floor")) return;
    Templates::Register("gen/Floor", BuildFloor);
    Templates::Register("gen/Fall", BuildFall);
    Templates::Register("gen/Wall", BuildWall);
    Templates::Register("gen/Trampoline", BuildTrampoline);
    Templates::Register("gen/Money", BuildMoney);
}

// ---- the level hook ----

namespace {

// Starts the generated level before the first frame: the ring through the builder, then
// GenerateNewLevel with the level's settings below; afterwards it keeps the builder's level length
// and track end equal to the generator's, once a physics step.
class GeneratedLevelStarter : public Component {
public:
    Ref<MapGenerator> generator;
    Ref<NewMapGenerator> builder;

    void Start() override {
        if (!generator) return;
        if (builder) builder->GenerateCharacters();
        const int level = std::max(0, Settings::GetInt(keys::kLevel, 0));
        // Towers grow taller over the first levels; trampolines come more often later.
        const int towers = std::min(2 + level / 4, 4);
        const float trampolines = static_cast<float>(std::min(30 + 5 * level, 60)) / 100.0f;
        generator->GenerateNewLevel(400, kHumanMultiplier, towers, true, true, true, trampolines, false);
        Mirror();
    }
    void FixedUpdate() override {
        Mirror();
        if (steeringHeld_ > 0 && (steeringHeld_ -= Time::fixedDelta()) <= 0)
            if (generator && generator->crclMain)
                if (auto* m = generator->crclMain->GetComponent<CirlceMover>())
                    m->isHorizontalMoveEnable = true;
        // A wheel that has left the track (off a side, or through a hole) has lost the level.
        if (!generator || !generator->crclMain || lost_) return;
        const float lowest =
            std::min({generator->currentYLevel, generator->currentYLevel_2, generator->currentYLevel_3});
        auto* ring = SceneObject::FindFirst<CircleStack>();
        auto* mover = generator->crclMain->GetComponent<CirlceMover>();
        if (!ring || !mover || !mover->cntrl || !mover->cntrl->isGame) return;
        const Vec3 p = generator->crclMain->transform.position();
        const char* why = nullptr;
        if (p.y < lowest - kFellBelow) {
            why = "the wheel fell off the generated track";
        } else if (!ring->isFinish) {
            // Pressed against the side of a higher lane, or climbing into the underside of one, the
            // wheel can come to a stand: it is first steered to the middle of the lane it is on, and
            // if it still stands, the level is lost. Running, it must move on; climbing, it must rise.
            const bool climbing = mover->moveDir == moveDirection::up;
            const float progress = climbing ? p.y : p.z;
            if (climbing != climbing_) {
                climbing_ = climbing;
                lastZ_ = -1e9f;
            }
            if (progress > lastZ_ + 0.5f) {
                lastZ_ = progress;
                standing_ = 0;
            } else if ((standing_ += Time::fixedDelta()) > kStandLimit) {
                why = climbing ? "the wheel is held down on a wall of the generated track"
                               : "the wheel stands still on the generated track";
            } else if (standing_ > kNudgeAfter && standing_ - Time::fixedDelta() <= kNudgeAfter &&
                       mover->isHorizontalMoveEnable) {
                // Steering is held for a moment, or the finger would press it back at once.
                mover->lastTargetPos = 3.0f * std::round(p.x / 3.0f);
                mover->isHorizontalMoveEnable = false;
                steeringHeld_ = kHoldSteering;
            }
        }
        if (!why) return;
        lost_ = true;
        LogWarning(std::string(why) + "; the level is lost");
        ring->SetLose();
    }

    // Walls and gaps take a third of the people placed so far.
    static constexpr float kHumanMultiplier = 4.0f;
    static constexpr float kFellBelow = 40.0f; // below the lowest lane: off the track
    static constexpr float kNudgeAfter = 0.4f; // seconds without moving forward during the run
    static constexpr float kStandLimit = 2.0f;
    static constexpr float kHoldSteering = 0.5f;

private:
    bool lost_ = false;
    float lastZ_ = -1e9f; // the forward (running) or upward (climbing) position last seen moving on
    bool climbing_ = false;
    float standing_ = 0;
    float steeringHeld_ = 0;
    void Mirror() {
        if (!generator || !builder) return;
        builder->targetLevelDistance = generator->targetLevelDistance;
        builder->currentLevelDistance = static_cast<int>(generator->currentLevelDistance);
    }
};

} // namespace

// ---- scene set-up ----

void AddGeneratedLevel(SceneObject& level, NewMapGenerator& builder, SceneObject& wheel) {
    RegisterGeneratorTemplates();
    builder.SetEnabled(false);

    SceneObject& track = SceneObject::Create("GeneratedTrack", level);
    auto& gen = level.AddComponent<MapGenerator>();
    gen.crclMain = &wheel;
    gen.world = &track;
    gen.floorPrefab = Templates::Get("gen/Floor");
    gen.fallPrefab = Templates::Get("gen/Fall");
    gen.wallPrefab = Templates::Get("gen/Wall");
    gen.trampolinePrefab = Templates::Get("gen/Trampoline");
    gen.moneyPrefab = Templates::Get("gen/Money");
    gen.humanPrefab = PersonTemplate();
    gen.finishPrefab = Templates::Get("Finish");
    gen.topFinish = Templates::Get("TopFinish");
    gen.buildingPrefab = Templates::Get("Building");

    auto& starter = level.AddComponent<GeneratedLevelStarter>();
    starter.generator = &gen;
    starter.builder = &builder;
}

} // namespace content
