#pragma once
// WinController (scene "Win"): before the first frame reports the level just won to analytics
// (complete, "Level-" + the one-based level in four digits), advances "level" and tells the service
// hub (OnLevelComplete with the new counter, i.e. the one-based number of the level just won). The
// level's base reward is stored as owed in the same frame as the advance (LevelUI).
#include "platform/engine/SceneObject.h"

class WinController : public engine::Component {
public:
    void Start() override;
};
