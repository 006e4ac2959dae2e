#pragma once
// The UI's answers to the pointer dispatcher (input/Pointer.h): what lies under the pointer and what a
// click by object name presses. The frame runtime plugs them in with PointerDispatcher::SetTargets.
#include "platform/engine/Math.h"
#include "platform/input/Pointer.h"

namespace engine {

class SceneObject;

class UiPointerTargets {
public:
    // Hit-tests the loaded scenes front to back: the canvas with the higher sortOrder first, then the
    // later object in hierarchy order; a Graphic catches the pointer when it is a raycast target,
    // active and enabled, its UIRect holds the position and no OpacityGroup above it blocks raycasts.
    static SceneObject* HitTest(Vec2 referencePos);
    // Clicks the object's Button, or else its Toggle; false when it has neither.
    static bool Click(SceneObject& object);
    static PointerTargets Targets() { return {&HitTest, &Click}; }
};

} // namespace engine
