#pragma once
// SettingsManager: a component of the settings screens without behaviour of its own.
#include "platform/engine/SceneObject.h"

class SettingsManager : public engine::Component {
public:
    void Start() override {}
};
