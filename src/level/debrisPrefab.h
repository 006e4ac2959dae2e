#pragma once
// One object of a generated track that is removed once the wheel has left it behind: the object and
// its z position when it was made.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

struct debrisPrefab {
    engine::Ref<engine::SceneObject> obj;
    float zPos = 0;
};
