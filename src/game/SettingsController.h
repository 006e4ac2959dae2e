#pragma once
// SettingsController: a component of the settings screens without behaviour of its own.
#include "platform/engine/SceneObject.h"

class SettingsController : public engine::Component {
public:
    void Start() override {}
};
