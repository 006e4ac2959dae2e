#pragma once
// PolicyAgreement: a component of the settings screens without behaviour of its own.
#include "platform/engine/SceneObject.h"

class PolicyAgreement : public engine::Component {
public:
    void Start() override {}
};
