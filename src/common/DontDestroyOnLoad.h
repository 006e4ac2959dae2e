#pragma once
// On creation, marks its own object to live on across scene loads.
#include "platform/engine/SceneObject.h"

namespace Quorvex {

class DontDestroyOnLoad : public engine::Component {
public:
    void OnCreate() override { engine::SceneObject::KeepAcrossScenes(object()); }
};

} // namespace Quorvex
