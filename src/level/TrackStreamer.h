#pragma once
// TrackStreamer: keeps a level's per-step work bounded by the stretch of track around the wheel, not
// by the level's length. One per game scene (the level builder adds it before it lays the track; a
// piece laid without a builder makes one). It does, for every track piece, in one physics-rate hook,
// what each piece would otherwise check for itself every step:
//   - wakes the piece's body once the wheel is within `bodyReach` of the piece's centre; until then
//     its parts (floors, walls, gaps, trampolines, rims, edges, springs) sleep: they are inactive,
//     and the colliders of the solid ones, marked still, keep their place in the physics world
//     where they were laid, so the physics step does not look at them; marked far while asleep
//     (nothing comes within bodyReach of the wheel's track ahead), they stay out of the physics
//     broadphase until they wake, so a long level's far track does not make every step dearer.
//     A part holding a body stays awake, its static colliders marked still;
//   - wakes the people and money a piece carries (its PieceActivator) within the activator's
//     `wakeDistance`, as the activator's contract says;
//   - removes a piece once the wheel is more than FloorConfig::kRemoveBehind past its centre;
//   - and keeps the buildings along the track awake only from `sceneryBehind` behind the wheel to
//     `sceneryReach` ahead (they are scenery: nothing of the game touches them).
// The pieces are kept sorted by their centre, so a step looks only at the few pieces where something
// is due. Several pieces due in one step are handled in the order they started, the order in which
// their own checks would have run. Pieces do not move once started; every piece follows one wheel.
#include <deque>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/Collider.h"

class FloorConfig;
class PieceActivator;

class TrackStreamer : public engine::Component {
public:
    // Beyond the fog's end (170) and the camera's distance behind the wheel: bodies wake unseen.
    float bodyReach = 200.0f;
    // Buildings ahead of the wheel are awake within this distance (beyond the fog's end).
    float sceneryReach = 200.0f;
    // Behind the camera: buildings further back than this are put to sleep.
    float sceneryBehind = 40.0f;

    // The streamer of the scene, added to `host` when there is none (or, without a host, to an object
    // of its own).
    static TrackStreamer& Ensure(engine::SceneObject* host = nullptr);
    static TrackStreamer* Current();

    // Called by FloorConfig::Start and PieceActivator::Start.
    void AddPiece(FloorConfig& config);
    void AddActivator(PieceActivator& activator);
    // Buildings, with the wheel they line.
    void AddScenery(engine::SceneObject& object, engine::SceneObject* wheel);

    int sleepingPieceCount() const;

    void OnCreate() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    struct Piece {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<FloorConfig> config;
        engine::Ref<PieceActivator> activator;
        float z = 0;
        long long order = 0;
        bool bodyAwake = true;
        std::vector<engine::Ref<engine::SceneObject>> sleepers; // the body's drawn parts put to sleep
        std::vector<engine::Ref<engine::Collider>> stills;      // its solid parts, not checked
    };
    struct Scenery {
        engine::Ref<engine::SceneObject> object;
        float z = 0;
    };
    Piece* Find(engine::SceneObject& object);
    Piece& Insert(engine::SceneObject& object);
    static float WheelZ(const Piece& p, bool& has);
    void SleepBody(Piece& p);
    void WakeBody(Piece& p);
    void StepScenery(float wheelZ);

    std::deque<Piece> pieces_; // by z
    long long nextOrder_ = 0;
    std::vector<Scenery> scenery_;           // by z
    size_t sceneryFrom_ = 0, sceneryTo_ = 0; // the awake buildings: [from, to)
    bool sceneryAdded_ = false;
    engine::Ref<engine::SceneObject> sceneryWheel_;
    std::vector<Piece*> due_;
};
