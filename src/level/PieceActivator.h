#pragma once
// Keeps the people and money of a track piece asleep (their group inactive, so their figures are not
// made and their triggers are out of the physics world) until the wheel comes within `wakeDistance`
// of the piece's centre; then wakes them once and is disabled. A whole level is thus laid in one
// frame while the cost of making its people is spread over the run. The wheel is the piece's
// FloorConfig::circleTransform. The distance is checked every physics step by the scene's
// TrackStreamer, which the activator joins before its first step.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class PieceActivator : public engine::Component {
public:
    engine::Ref<engine::SceneObject> sleeping;
    // Beyond the fog's near half, so people appear out of the haze.
    float wakeDistance = 120.0f;

    // The sleeping group is set by the piece's template.
    void ListWiring(engine::Wiring& wiring) const override;
    void Start() override;
    // Wakes the group now.
    void Wake();
};
