/*
 * Routes a press, its moves and its release to components of the scene. One shared state, gPress,
 * holds the gesture: Press fills it and picks the receivers, Move only records a position,
 * DeliverMoves turns that into drag events, and Release sends the closing events and clears it.
 * Hit tests go through gTargets, and gBlocked shuts the entry points while it is set.
 */
#include "platform/input/Pointer.h"

#include <glm/geometric.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace engine {
namespace {

// Replaced as a whole by Press, Release and Reset, so no handler or flag carries over into the
// next gesture.
struct PressState {
    bool pressed = false;
    PointerEventData data;
    Ref<Component> down, drag, click;
    Vec2 last{0, 0};    // where the last drag event left the pointer
    Vec2 pending{0, 0}; // where the pointer is now
    bool moved = false; // pending differs from what was last delivered
} gPress;
bool gBlocked = false;
PointerTargets gTargets;

// Searches the object, then its ancestors, skipping dead and inactive components. It returns the
// Component rather than the interface, so results for different interfaces can be compared by
// pointer.
template <class I> Component* HandlerFor(SceneObject* o) {
    for (Transform* t = o ? &o->transform : nullptr; t; t = t->parent()) {
        for (auto& c : t->object().components()) {
            if (!*c->LifeTokenOf() || !c->IsActiveAndEnabled()) continue;
            if (dynamic_cast<I*>(c.get())) return c.get();
        }
    }
    return nullptr;
}

// The cast is repeated because a target may have been picked for another interface: the pointer-up
// event goes to the component that took the press, which need not handle it.
template <class I, class F> void Send(const Ref<Component>& target, F&& fn) {
    if (Component* c = target.get()) {
        if (auto* i = dynamic_cast<I*>(c)) fn(*i);
    }
}

} // namespace

Vec2 PointerDispatcher::ReferenceToWindow(Vec2 p) {
    return {p.x * Screen::width() / Screen::kReferenceWidth,
            p.y * Screen::height() / Screen::kReferenceHeight};
}

Vec2 PointerDispatcher::WindowToReference(Vec2 p) {
    return {p.x * Screen::kReferenceWidth / Screen::width(),
            p.y * Screen::kReferenceHeight / Screen::height()};
}

void PointerDispatcher::SetTargets(const PointerTargets& targets) {
    gTargets = targets;
}

SceneObject* PointerDispatcher::HitTest(Vec2 windowPos) {
    return gTargets.hitTest ? gTargets.hitTest(WindowToReference(windowPos)) : nullptr;
}

void PointerDispatcher::Press(Vec2 pos) {
    if (gBlocked) return;
    // A second press first ends the running one with its full closing events.
    if (gPress.pressed) Release();
    gPress = PressState{};
    gPress.pressed = true;
    gPress.data.position = gPress.data.pressPosition = gPress.last = gPress.pending = pos;
    SceneObject* hit = HitTest(pos);
    if (!hit) return;
    // The receivers are fixed here for the whole gesture, so a drag keeps its handler after the
    // pointer leaves the object.
    gPress.down = HandlerFor<IPointerDownHandler>(hit);
    gPress.drag = HandlerFor<IDragHandler>(hit);
    gPress.click = HandlerFor<IPointerClickHandler>(hit);
    Send<IPointerDownHandler>(gPress.down, [&](auto& h) { h.OnPointerDown(gPress.data); });
}

void PointerDispatcher::Move(Vec2 pos) {
    if (!gPress.pressed || gBlocked) return;
    gPress.pending = pos;
    // Moving away and back between two deliveries leaves nothing to send.
    gPress.moved = pos != gPress.last;
}

void PointerDispatcher::DeliverMoves() {
    if (!gPress.pressed || !gPress.moved) return;
    gPress.moved = false;
    const Vec2 pos = gPress.pending;
    gPress.data.delta = pos - gPress.last;
    gPress.data.position = pos;
    gPress.last = pos;
    if (!gPress.data.dragging) {
        // Distance is measured from the press, so slow movement adds up: at 2 pixels a frame, the
        // third frame reaches 6 and starts the drag.
        if (glm::length(pos - gPress.data.pressPosition) < kDragThreshold || !gPress.drag) return;
        gPress.data.dragging = true;
        // The movement so far counts toward the first drag event.
        gPress.data.delta = pos - gPress.data.pressPosition;
        Send<IBeginDragHandler>(gPress.drag, [&](auto& h) { h.OnBeginDrag(gPress.data); });
        if (gPress.click.get() != gPress.drag.get()) gPress.click = nullptr;
    }
    Send<IDragHandler>(gPress.drag, [&](auto& h) { h.OnDrag(gPress.data); });
}

void PointerDispatcher::Release() {
    if (!gPress.pressed || gBlocked) return;
    // Must come before pressed is cleared, or DeliverMoves would return at once and lose the last
    // movement.
    DeliverMoves();
    gPress.pressed = false;
    gPress.data.delta = {0, 0};
    Send<IPointerUpHandler>(gPress.down, [&](auto& h) { h.OnPointerUp(gPress.data); });
    if (gPress.data.dragging) Send<IEndDragHandler>(gPress.drag, [&](auto& h) { h.OnEndDrag(gPress.data); });
    if (gPress.click) {
        SceneObject* hit = HitTest(gPress.data.position);
        // Handlers are compared, not objects, so releasing over another child of the same button
        // still clicks.
        if (hit && HandlerFor<IPointerClickHandler>(hit) == gPress.click.get())
            Send<IPointerClickHandler>(gPress.click, [&](auto& h) { h.OnPointerClick(gPress.data); });
    }
    gPress = PressState{};
}

bool PointerDispatcher::IsPressed() {
    return gPress.pressed;
}
// Sends no pointer-up or end-drag event.
void PointerDispatcher::Reset() {
    gPress = PressState{};
}

void PointerDispatcher::SetBlocked(bool blocked) {
    // The release runs before gBlocked is set, because Release does nothing while blocked.
    if (blocked && !gBlocked && gPress.pressed) {
        gPress.click = nullptr;
        Release();
    }
    gBlocked = blocked;
}
bool PointerDispatcher::IsBlocked() {
    return gBlocked;
}

bool PointerDispatcher::ClickObject(const std::string& name) {
    if (gBlocked) {
        LogWarning("click: '" + name + "' dropped, the game is covered by an ad");
        return false;
    }
    SceneObject* o = SceneObject::FindByName(name);
    if (!o) {
        LogWarning("click: no active object named '" + name + "'");
        return false;
    }
    if (gTargets.click && gTargets.click(*o)) return true;
    LogWarning("click: '" + name + "' has no button or toggle");
    return false;
}

} // namespace engine
