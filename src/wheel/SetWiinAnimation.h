#pragma once
// SetWiinAnimation: whenever its object is enabled, the animator on that object takes "win_1".
#include "platform/engine/Component.h"

class SetWiinAnimation : public engine::Component {
public:
    void OnEnable() override;
};
