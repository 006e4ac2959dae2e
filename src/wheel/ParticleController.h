#pragma once
// ParticleController: one person, standing on the track or riding the ring (despite the name it
// controls a person, not a particle effect).
//
// The person's object holds a child "UpPose" (a still figure, posed by the reference skeleton, shown
// while the person lies on the ring or on an obstacle) and a child "DownPose" (an animated figure,
// shown while it stands, runs or celebrates); exactly one is shown. Both figures are copies of one
// model from `pplsList`, made when the component is first enabled: the up-pose copy under
// `angleParent` (its animator removed, its bones turned like `objectsForTransform`), the down-pose copy
// as the first and only child of `myDownPose`.
//
// Every frame a person that has joined the ring either glides to `targetPosition` (once deposited),
// or, while the wheel sheds members, steps onto the wall when it reaches the front of the ring or lies
// down across the gap when it reaches the bottom. A person walking to a finish place glides there and
// faces back along the track.
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace engine {
class Animator;
}
class MainController;
class CircleStack;
class CirlceMover;

class ParticleController : public engine::Component {
public:
    ParticleController();

    std::vector<engine::Ref<engine::SceneObject>> objectsForTransform; // reference skeleton of the up pose
    std::vector<engine::TemplateRef> pplsList;                         // figure models; the last is uniform
    // The poses are set by the member template (and found again by name when enabled); a person made
    // without the template, as the track generator's tests make them, has none and only keeps its state.
    engine::Ref<engine::SceneObject> angleParent;
    engine::Ref<engine::SceneObject> myMiddleObject;
    engine::Ref<engine::SceneObject> myUpPose;
    engine::Ref<engine::SceneObject> myDownPose;
    engine::Ref<engine::SceneObject> myMiddle; // the bone "spine.001" of the up-pose copy
    engine::Ref<engine::Animator> animController;
    std::vector<engine::Ref<engine::SceneObject>> myChild; // companions that join with this person
    // Found when enabled; none while the person is outside the game scene.
    engine::Ref<MainController> cntrl;
    engine::Ref<CircleStack> crclStack;
    engine::Ref<CirlceMover> crclMover;
    engine::Ref<engine::SceneObject> myTransform;
    bool isAlive = true;
    bool isInCollection = false;
    engine::Vec3 targetPosition{0, 0, 0};
    bool isRotate = true;
    bool isFinish = false;

    void OnEnable() override;
    void Update() override;

    // Running pose: down pose with "on", and once more 0.15 s later.
    void SetRunPosition();
    // Step onto the wall in front as the next rung of the ladder.
    void SetPositionUp();
    // Lie down across the gap as the next plank of the bridge.
    void SetPositionForward();
    // Depth first below `parent` (children in order, each before its own children): the first transform
    // named `childName`, or nullptr.
    static engine::Transform* RecursiveFindChild(engine::Transform& parent, const std::string& childName);

    // Show exactly one of the two poses.
    void ShowUpPose();
    void ShowDownPose();

private:
    engine::Routine doubleAnimation();
    bool modelsMade_ = false;
};
