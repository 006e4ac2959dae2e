#pragma once
// Rectangle of a UI element in the 720 x 1280 reference layout (origin top-left, y down), placed by
// anchors within its parent's rectangle (or the whole reference screen for a root / a canvas):
// anchors (0..1) mark a point or a stretch of the parent, `anchoredPosition` moves the pivot from the
// anchors' reference point, `sizeDelta` is the size beyond the anchors' stretch.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Convenience: a fixed-size rectangle centred at `center` (reference units) of its parent's box
    // measured from the parent's top-left.
    UIRect& Place(Vec2 center, Vec2 size);
    // Convenience: stretch over the whole parent, with a margin.
    UIRect& Stretch(float margin = 0);

    // The rectangle in reference units (walks up the UIRect parents).
    Rect ReferenceRect() const;
    // The rectangle in window pixels (reference scaled to the Screen).
    Rect ScreenRect() const;
};

// The root of a UI tree; trees with a higher sortOrder are drawn on top and hit-tested first.
class Canvas : public Component {
public:
    int sortOrder = 0;
};

// Alpha for a subtree; a group with blocksRaycasts false lets the pointer through, interactable false
// disables its buttons and toggles.
class OpacityGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    // Product of the alphas of this object's groups and its ancestors'.
    static float EffectiveAlpha(const SceneObject& o);
    static bool AllowsRaycast(const SceneObject& o);
    static bool AllowsInteraction(const SceneObject& o);
};

} // namespace engine
