/*
 * Raises button and toggle events, ignoring clicks while the control cannot be interacted with.
 */
#include "platform/ui/Graphics.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UIRect.h"

namespace engine {

void Button::Click() {
    if (!interactable || !IsActiveAndEnabled() || !OpacityGroup::AllowsInteraction(object())) return;
    onClick.Raise();
}

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    // Stored before raising, so a listener that sets the same value again stops at the check
    // above.
    isOn_ = on;
    onValueChanged.Raise(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!interactable || !IsActiveAndEnabled() || !OpacityGroup::AllowsInteraction(object())) return;
    SetIsOn(!isOn_);
}

} // namespace engine
