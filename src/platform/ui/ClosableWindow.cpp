/*
 * Lists the panel on enable and withdraws it on disable; a token_ of 0 means not listed, so a
 * repeated OnEnable adds no second entry.
 */
#include "platform/ui/ClosableWindow.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/ClosableWindows.h"
#include "platform/ui/Graphics.h"

namespace engine {

void ClosableWindow::OnEnable() {
    if (token_) return;
    // The list keeps this callback, so it tests a Ref before calling Close.
    Ref<ClosableWindow> self(*this);
    token_ = ClosableWindows::Opened(object().name, [self] {
        if (self) self.get()->Close();
    });
}

void ClosableWindow::OnDisable() {
    ClosableWindows::Closed(token_);
    token_ = 0;
}

void ClosableWindow::Close() {
    if (onClose)
        onClose();
    else if (closeButton && closeButton->IsActiveAndEnabled())
        closeButton->Click();
    else
        object().SetActive(false);
}

} // namespace engine
