#pragma once
// ClosableWindow: makes the panel it sits on one of the ClosableWindows while its object is active,
// so Esc closes it. Closing runs `onClose` when it is set, else clicks `closeButton` when one is set
// (the panel closes exactly as with its own button), else deactivates the object.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace engine {

class Button;

class ClosableWindow : public Component {
public:
    Ref<Button> closeButton;
    std::function<void()> onClose;

    void OnEnable() override;
    void OnDisable() override;
    void Close();

private:
    int token_ = 0;
};

} // namespace engine
