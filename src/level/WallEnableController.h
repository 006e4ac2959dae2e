#pragma once
// On wall bricks: a list of figure objects that belong to the wall. It has no behaviour of its own;
// the contact rules may look it up.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class WallEnableController : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> pplsList;
};
