#pragma once
// On the root of every track piece (floor or trouble): its length along the track, how much the track
// rises over it, and its people balance (the people it carries, or minus the members it costs). The
// piece is removed once the wheel is more than 50 units past its centre (checked every physics step,
// for every piece at once, by the scene's TrackStreamer, which the piece joins before its first step),
// so the scene does not grow with the level's length.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class FloorConfig : public engine::Component {
public:
    int myLength = 0;
    int myHeight = 0;
    int humans = 0;
    // The wheel's object (set by the level builder, else looked up before the first frame) and the
    // piece's own object.
    engine::Ref<engine::SceneObject> circleTransform;
    engine::Ref<engine::SceneObject> myTransform;

    static constexpr float kRemoveBehind = 50.0f;

    void Start() override;
};
