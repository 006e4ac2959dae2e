/*
 * Resolves anchored rectangles into reference units and window pixels, and combines the opacity
 * groups found above an object. ReferenceRect recurses through the nearest ancestor that has a
 * UIRect and caches nothing, so a changed parent shows in the next call; ScreenRect only scales
 * that result. The three group queries walk from the object itself up to its root and skip
 * disabled groups.
 */
#include "platform/ui/UIRect.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace engine {

UIRect& UIRect::Place(Vec2 center, Vec2 size) {
    anchorMin = anchorMax = {0, 0};
    pivot = {0.5f, 0.5f};
    anchoredPosition = center;
    sizeDelta = size;
    return *this;
}

UIRect& UIRect::Stretch(float margin) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0.5f, 0.5f};
    anchoredPosition = {0, 0};
    // Negative because sizeDelta is added to the anchors' span: in a 720 wide parent a margin of
    // 10 gives a width of 700 starting at x = 10.
    sizeDelta = {-2 * margin, -2 * margin};
    return *this;
}

Rect UIRect::ReferenceRect() const {
    Rect parent{0, 0, static_cast<float>(Screen::kReferenceWidth),
                static_cast<float>(Screen::kReferenceHeight)};
    if (!object().GetComponent<Canvas>()) {
        for (Transform* t = transform().parent(); t; t = t->parent()) {
            // The UIRect is looked for before the Canvas, so a canvas that has its own UIRect
            // still bounds its children.
            if (auto* r = t->object().GetComponent<UIRect>()) {
                parent = r->ReferenceRect();
                break;
            }
            if (t->object().GetComponent<Canvas>()) break;
        }
    }
    const float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
    const float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
    const float w = ax1 - ax0 + sizeDelta.x, h = ay1 - ay0 + sizeDelta.y;
    // The pivot picks the point in the anchors' span and also the point of the rectangle laid on
    // it.
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    return {px - w * pivot.x, py - h * pivot.y, w, h};
}

Rect UIRect::ScreenRect() const {
    const Rect r = ReferenceRect();
    const float sx = static_cast<float>(Screen::width()) / Screen::kReferenceWidth;
    const float sy = static_cast<float>(Screen::height()) / Screen::kReferenceHeight;
    return {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
}

float OpacityGroup::EffectiveAlpha(const SceneObject& o) {
    float a = 1.0f;
    for (const Transform* t = &o.transform; t; t = t->parent())
        for (auto* g : t->object().GetComponents<OpacityGroup>())
            if (g->IsEnabled()) a *= g->alpha;
    return a;
}

bool OpacityGroup::AllowsRaycast(const SceneObject& o) {
    for (const Transform* t = &o.transform; t; t = t->parent())
        for (auto* g : t->object().GetComponents<OpacityGroup>())
            if (g->IsEnabled() && !g->blocksRaycasts) return false;
    return true;
}

bool OpacityGroup::AllowsInteraction(const SceneObject& o) {
    for (const Transform* t = &o.transform; t; t = t->parent())
        for (auto* g : t->object().GetComponents<OpacityGroup>())
            if (g->IsEnabled() && !g->interactable) return false;
    return true;
}

} // namespace engine
