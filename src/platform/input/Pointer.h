#pragma once
// Pointer events (mouse or touch) and the dispatcher that routes them. Positions are window pixels
// (origin top-left, y down). The dispatcher hit-tests the UI front to back: the front-most raycast
// target under the pointer receives the press, and each event goes to the first handler of its kind
// in that object or its ancestors. A drag begins once the pointer has moved 5 pixels from the press;
// a click is sent on release over the pressed handler unless a different handler took the drag.
//
// Movement is delivered once per frame, however often the device reports it: Move only records where
// the pointer is, and the engine's frame calls DeliverMoves after polling input, which sends one drag
// event whose delta is the whole movement since the previous one. A press or release first delivers
// the movement recorded before it. So steering does not depend on the device's motion-event rate.
//
// What lies under the pointer is the UI's to say: the UI layer answers it through PointerTargets,
// which the frame runtime plugs in (platform/frame/FrameRuntime.h). Until then nothing is hit and no
// object can be clicked by name.
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {

class SceneObject;

struct PointerEventData {
    Vec2 position{0, 0};
    Vec2 delta{0, 0}; // movement since the previous event of this press
    Vec2 pressPosition{0, 0};
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

// The UI's answers to the dispatcher.
struct PointerTargets {
    // The front-most raycast target at a position of the reference layout, or nullptr.
    SceneObject* (*hitTest)(Vec2 referencePos) = nullptr;
    // Clicks the button or toggle of the object; false when it has neither.
    bool (*click)(SceneObject& object) = nullptr;
};

class PointerDispatcher {
public:
    static void SetTargets(const PointerTargets& targets);
    static void Press(Vec2 windowPos);
    static void Move(Vec2 windowPos);
    static void Release();
    // Sends the movement recorded since the last delivery as one drag event (nothing when the pointer
    // has not moved). Called once per frame by the engine.
    static void DeliverMoves();
    static bool IsPressed();
    // The front-most raycast target under a window position, or nullptr.
    static SceneObject* HitTest(Vec2 windowPos);
    // Clicks the Button or Toggle on the first active object with that name; false if none.
    static bool ClickObject(const std::string& name);
    // Forget any press in progress (scene loads call this).
    static void Reset();
    // While blocked (a full-screen ad covers the game) presses, moves, releases and object clicks are
    // dropped; a press in progress when the block begins is released without a click.
    static void SetBlocked(bool blocked);
    static bool IsBlocked();
    static constexpr float kDragThreshold = 5.0f;
    // Reference layout (720 x 1280) to window pixels and back.
    static Vec2 ReferenceToWindow(Vec2 p);
    static Vec2 WindowToReference(Vec2 p);
};

} // namespace engine
