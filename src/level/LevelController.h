#pragma once
// On the root of a hand-made level template: the level's length along the track, from the first
// piece's start to the foot of the finish staircase (the level builder's targetLevelDistance).
#include "platform/engine/Component.h"

class LevelController : public engine::Component {
public:
    int myLength = 0;
};
