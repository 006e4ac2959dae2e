#include "common/Extensions.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace Quorvex {

void Extensions::ClearAllChild(engine::Transform& transform) {
    if (transform.childCount() == 0) return;
    // A snapshot, not a reference: destroying a child may change the list.
    // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
    const std::vector<engine::Transform*> kids = transform.children();
    for (engine::Transform* k : kids)
        engine::SceneObject::Destroy(k->object());
}

void Extensions::ClearAllChild(engine::SceneObject& object) {
    ClearAllChild(object.transform);
}
void Extensions::ClearAllChild(engine::UIRect& rect) {
    ClearAllChild(rect.transform());
}

} // namespace Quorvex
