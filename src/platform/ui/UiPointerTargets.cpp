/*
 * Finds the object under the pointer and turns a click on an object into a press of its Button or
 * Toggle. HitTest makes one walk over the roots of the loaded scenes, and Collect keeps the best
 * candidate in variables shared by the whole walk.
 */
#include "platform/ui/UiPointerTargets.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"

namespace engine {
namespace {

void Collect(SceneObject& o, int sortOrder, Vec2 refPos, int& order, SceneObject*& best, int& bestSort,
             int& bestOrder) {
    if (!o.IsActive()) return;
    // A nested canvas replaces the inherited sort order for its own subtree; it does not add to
    // it.
    if (auto* cv = o.GetComponent<Canvas>()) sortOrder = cv->sortOrder;
    ++order;
    for (auto* g : o.GetComponents<Graphic>()) {
        if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
        auto* rect = o.GetComponent<UIRect>();
        if (!rect || !rect->ReferenceRect().Contains(refPos)) continue;
        if (!OpacityGroup::AllowsRaycast(o)) continue;
        // A higher sort order wins, and on a tie the object visited later, so children beat their
        // parent.
        if (!best || sortOrder > bestSort || (sortOrder == bestSort && order > bestOrder)) {
            best = &o;
            bestSort = sortOrder;
            bestOrder = order;
        }
        // One catching graphic settles this object.
        break;
    }
    for (Transform* k : o.transform.children())
        Collect(k->object(), sortOrder, refPos, order, best, bestSort, bestOrder);
}

} // namespace

SceneObject* UiPointerTargets::HitTest(Vec2 referencePos) {
    SceneObject* best = nullptr;
    int bestSort = 0, bestOrder = 0, order = 0;
    for (Scene* s : Scene::Loaded())
        for (SceneObject* r : s->roots())
            Collect(*r, 0, referencePos, order, best, bestSort, bestOrder);
    return best;
}

bool UiPointerTargets::Click(SceneObject& object) {
    if (auto* b = object.GetComponent<Button>()) {
        b->Click();
        return true;
    }
    if (auto* t = object.GetComponent<Toggle>()) {
        t->OnPointerClick(PointerEventData{});
        return true;
    }
    return false;
}

} // namespace engine
