/*
 * Connects a button's click to opening the trimmed text of the label on the same object. The label
 * is read at each press, so a changed text takes effect without subscribing again.
 */
#include "services/URLButton.h"

#include "platform/engine/Application.h"
#include "platform/engine/SceneObject.h"

namespace Quorvex::GDPR {

void URLButton::OnCreate() {
    thisButton = GetComponent<engine::Button>();
    if (auto* b = thisButton.get()) {
        engine::Ref<URLButton> self(*this);
        // Subscribed once, on creation: showing the window again adds no second opening.
        clickSubscription_ = b->onClick.Subscribe([self] {
            if (self) self->OpenAddress();
        });
    }
}

void URLButton::OnDestroy() {
    if (auto* b = thisButton.get()) b->onClick.Unsubscribe(clickSubscription_);
}

std::string URLButton::Address() const {
    const auto* label = GetComponent<engine::Text>();
    if (!label) return {};
    const std::string& s = label->text;
    const char* space = " \t\r\n\f\v";
    const auto from = s.find_first_not_of(space);
    // Text of white space alone ends here; otherwise npos would reach substr as a start position
    // and throw.
    if (from == std::string::npos) return {};
    // For "  a b " the first kept index is 2 and the last is 4, so the length is 4 - 2 + 1 = 3.
    return s.substr(from, s.find_last_not_of(space) - from + 1);
}

void URLButton::OpenAddress() {
    engine::Application::OpenURL(Address());
}

} // namespace Quorvex::GDPR
