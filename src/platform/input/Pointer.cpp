#include "platform/input/Pointer.h"

#include <glm/geometric.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"

namespace engine {
namespace {

struct PressState {
    bool pressed = false;
    PointerEventData data;
    Ref<Component> down, drag, click;
    Vec2 last{0, 0};    // where the last drag event left the pointer
    Vec2 pending{0, 0}; // where the pointer is now
    bool moved = false; // pending differs from what was last delivered
} gPress;
bool gBlocked = false;

template <class I> Component* HandlerFor(SceneObject* o) {
    for (Transform* t = o ? &o->transform : nullptr; t; t = t->parent()) {
        for (auto& c : t->object().components()) {
            if (!*c->LifeTokenOf() || !c->IsActiveAndEnabled()) continue;
            if (dynamic_cast<I*>(c.get())) return c.get();
        }
    }
    return nullptr;
}

template <class I, class F> void Send(const Ref<Component>& target, F&& fn) {
    if (Component* c = target.get()) {
        if (auto* i = dynamic_cast<I*>(c)) fn(*i);
    }
}

void Collect(SceneObject& o, int sortOrder, Vec2 refPos, int& order, SceneObject*& best, int& bestSort,
             int& bestOrder) {
    if (!o.IsActive()) return;
    if (auto* cv = o.GetComponent<Canvas>()) sortOrder = cv->sortOrder;
    ++order;
    for (auto* g : o.GetComponents<Graphic>()) {
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        auto* rect = o.GetComponent<UIRect>();
        if (!rect || !rect->ReferenceRect().Contains(refPos)) continue;
        if (!OpacityGroup::AllowsRaycast(o)) continue;
        if (!best || sortOrder > bestSort || (sortOrder == bestSort && order > bestOrder)) {
            best = &o;
            bestSort = sortOrder;
            bestOrder = order;
        }
        break;
    }
    for (Transform* k : o.transform.children())
        Collect(k->object(), sortOrder, refPos, order, best, bestSort, bestOrder);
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

SceneObject* PointerDispatcher::HitTest(Vec2 windowPos) {
    const Vec2 ref = WindowToReference(windowPos);
    SceneObject* best = nullptr;
    int bestSort = 0, bestOrder = 0, order = 0;
    for (Scene* s : Scene::Loaded())
        for (SceneObject* r : s->roots())
            Collect(*r, 0, ref, order, best, bestSort, bestOrder);
    return best;
}

void PointerDispatcher::Press(Vec2 pos) {
    if (gBlocked) return;
    if (gPress.pressed) Release();
    gPress = PressState{};
    gPress.pressed = true;
    gPress.data.position = gPress.data.pressPosition = gPress.last = gPress.pending = pos;
    SceneObject* hit = HitTest(pos);
    if (!hit) return;
    gPress.down = HandlerFor<IPointerDownHandler>(hit);
    gPress.drag = HandlerFor<IDragHandler>(hit);
    gPress.click = HandlerFor<IPointerClickHandler>(hit);
    Send<IPointerDownHandler>(gPress.down, [&](auto& h) { h.OnPointerDown(gPress.data); });
}

void PointerDispatcher::Move(Vec2 pos) {
    if (!gPress.pressed || gBlocked) return;
    gPress.pending = pos;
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
    DeliverMoves();
    gPress.pressed = false;
    gPress.data.delta = {0, 0};
    Send<IPointerUpHandler>(gPress.down, [&](auto& h) { h.OnPointerUp(gPress.data); });
    if (gPress.data.dragging) Send<IEndDragHandler>(gPress.drag, [&](auto& h) { h.OnEndDrag(gPress.data); });
    if (gPress.click) {
        SceneObject* hit = HitTest(gPress.data.position);
        if (hit && HandlerFor<IPointerClickHandler>(hit) == gPress.click.get())
            Send<IPointerClickHandler>(gPress.click, [&](auto& h) { h.OnPointerClick(gPress.data); });
    }
    gPress = PressState{};
}

bool PointerDispatcher::IsPressed() {
    return gPress.pressed;
}
void PointerDispatcher::Reset() {
    gPress = PressState{};
}

void PointerDispatcher::SetBlocked(bool blocked) {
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
    PointerEventData e;
    if (auto* b = o->GetComponent<Button>()) {
        b->Click();
        return true;
    }
    if (auto* t = o->GetComponent<Toggle>()) {
        t->OnPointerClick(e);
        return true;
    }
    LogWarning("click: '" + name + "' has no button or toggle");
    return false;
}

} // namespace engine
