#pragma once
// CirlceMover: the wheel, the physical body that carries the ring of people along the track.
//
// At every physics step of a run (MainController::isGame) it sets the forward speed (17 along z) as
// the body's velocity, moves the sideways target by the drag input (within -4..4) and moves the body
// toward it with the physics engine's move-to-position, tilts the ring toward the target, and in climb
// mode (moveDir == up) rises along a wall instead, returning to forward mode once the ring has cleared
// the wall's top. Before and after the run the body is left to the physics engine.
//
// It also keeps the in-run money label and the counters of the obstacle being taken (walls, gaps).
//
// Contact rules. The track marks its objects with tags, compared exactly: "floor", "wall" (bricks and
// the finish staircase, which carries a FinishScript), "fall" (gap pieces), "trampoline", "FinishWin"
// (the finish platform) are solid; "part" (a person) and "money" are triggers. Every "wall" and "fall"
// object carries a BrickController: the first contact with any brick of an obstacle marks the whole
// obstacle used and sets the wheel's obstacle state (wallHeight, wallY, wallZ, stackCounter), which the
// member figures then read and advance (AddNewPartOnHeight / AddNewPartOnForward). Contacts are handled
// whether or not the run is going on, except the finish platform's, which needs MainController::isGame;
// people and money are not picked up any more once the run has ended.
// A "wall" or "fall" object without a brick is a content error: logged, and its rule skipped.
//
// Scene hierarchy it expects: the wheel object (this component, a RigidBody with frozen rotation and
// the collider on a child object) > `rotator` (tilt transform, at local (0, -radius, 0)) > `mainStack`
// (ring holder, at local (0, radius, 0)) > the ring object (CircleStack).
#include <array>
#include <memory>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/PhysicsMaterial.h"

namespace engine {
class RigidBody;
class Collider;
class Trail;
class Text;
} // namespace engine
class MainController;
class CircleStack;
class NewMapGenerator;

// Motion mode, stored as a 32-bit int.
enum class moveDirection : int { up = 0, forward = 1 };

class CirlceMover : public engine::Component {
public:
    engine::Ref<engine::AudioSource> auSource;
    std::array<engine::AudioClipRef, 2> trampSound;
    engine::AudioClipRef coinSound, partSound, superWinSound, basicFinish, startSound;
    std::vector<engine::AudioClipRef> loseSounds;
    engine::AudioClipRef soundForEachFinishStack;
    bool isFinishMode = false;
    engine::Ref<MainController> cntrl;
    engine::Ref<engine::SceneObject> rotator;   // tilt transform
    engine::Ref<engine::SceneObject> mainStack; // ring holder
    engine::Ref<CircleStack> crclStack;
    float linearSpeed = 0;
    engine::Ref<engine::SceneObject> myTransform;
    float lastTargetPos = 0;
    float lastDeltaPos = 0;
    engine::Ref<engine::RigidBody> myRb;
    engine::Ref<engine::Collider> myCollider;
    bool isLossesUp = false;
    bool isLossesForward = false;
    int stackCounter = 0;
    float wallHeight = 0;
    bool isForwardExit = false;
    float wallY = 0;
    moveDirection moveDir = moveDirection::forward;
    engine::Ref<engine::Trail> trail;
    engine::PhysicsMaterialRef myMaterial; // bouncy material used on trampolines
    float wallZ = 0;
    bool isRecalculate = true;
    engine::Ref<NewMapGenerator> mpGen; // the level builder, set in the scene
    engine::Vec2 lastPartPosition{0, 0};
    engine::Ref<engine::Text> txtMoney;
    int moneyLevelIncome = 0;
    int initMoney = 0;
    bool isHorizontalMoveEnable = true;

    // The motion in numbers. Forward speed along z (and the climbing speed up a wall), units a second.
    static constexpr float kForwardSpeed = 17.0f;
    // The steering target's range across the track, whatever the track's width.
    static constexpr float kSteerLimit = 4.0f;
    // Degrees the ring yaws toward (and leans away from) the target per unit of sideways offset.
    static constexpr float kTiltPerUnit = 5.0f;
    // Share of the sideways offset closed per second of running (while crossing a gap or climbing the
    // share is 1: the step time itself).
    static constexpr float kSteerRate = 7.0f;
    // How far past a gap's far edge, and above a wall's top, the wheel is clear of the obstacle.
    static constexpr float kGapExitClearance = 1.0f;
    static constexpr float kWallTopClearance = 0.5f;
    // The finish staircase slows the wheel to this share of its speed until the next motion step.
    static constexpr float kStaircaseSpeedDivisor = 3.0f;
    // The trampoline's upward throw.
    static constexpr float kTrampolineImpulse = 50.0f;
    // A wall's usable height is its height less this; each member laid covers this much of it, or of
    // a gap's length.
    static constexpr float kWallHeightTrim = 0.6f;
    static constexpr float kUnitsPerMember = 2.0f;
    // A lone member that meets a wall further than this before the track's end loses the run.
    static constexpr float kLoneMemberFinishReach = 10.0f;
    // A wall's forward reference lies this far beyond the ring's front; a gap's far edge this much short
    // of its piece's end.
    static constexpr float kWallFrontGap = 0.5f;
    static constexpr float kGapEdgeTrim = 0.1f;

    // The clips, the source, the controller, the tilt transform and ring holder, the collider and its
    // trampoline material, the trail, the level builder and the money label are set by the game scene;
    // the ring and the body are found on creation.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;
    // The motion step.
    void FixedUpdate() override;

    // Begin rules, in this order: the finish platform (during the run: stop, store "income" and
    // "moneyMultiplier" as floats, start the win coin burst), the trail (on for "floor" once the
    // controller allows it, off for every other tag), a wall (climb, or at the finish staircase the
    // ring's isFinish and a third of the speed; a climb ends a bridge in progress), a gap (the bridge
    // state, not taken while the wheel climbs; a finish-area gap freezes steering), a trampoline (the bouncy
    // material and an impulse of (0, 50, 0)). A scene without a MoneyEmitter gets its win reported all the
    // same: the ring's SetWinAnimation is started directly.
    void OnContactBegin(const engine::Contact& contact) override;
    // End rules: off a trampoline the collider takes back the material it had before the first
    // trampoline (its scene material, or none); off a gap piece isFinishMode clears.
    void OnContactEnd(const engine::Contact& contact) override;
    // A person joins the ring with its companions (one sound, one pulse); money is picked up (the
    // label shows initMoney + moneyLevelIncome; the stored "money" is settled at the end of the run).
    // Once a run has ended (MainController::isGame cleared after it was set) nothing is picked up.
    void OnTriggerBegin(engine::Collider& other) override;

    // initMoney + 1, shown in txtMoney (one coin of the win coin burst).
    void plusTextMoney();
    // initMoney = stored "money", and the label shows it with the money picked up in this run; called
    // after every change of the stored money while the game scene is shown (MainController).
    void UpdateTextMoney();

    // One more rung on the current wall / plank across the current gap (called by the member figure).
    void AddNewPartOnHeight();
    void AddNewPartOnForward();
    // Haptic pulses, only when "vibro" is 1.
    void HapticRigid();
    void HapticSoft();

private:
    // Leave climb mode.
    void SetForwardMove();
    void WallRule(engine::SceneObject& wall);
    void GapRule(engine::SceneObject& piece);
    void PlayOnce(const engine::AudioClipRef& clip);

    // The collider's own material, taken back when the wheel leaves a trampoline.
    engine::PhysicsMaterialRef ownMaterial_;
    bool ownMaterialTaken_ = false;
    // A motion step of a run has happened in this scene.
    bool runStarted_ = false;
};
