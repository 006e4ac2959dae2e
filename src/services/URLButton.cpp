/*
 * Opens the address named by the label on the button's own object. The click subscription made in
 * OnCreate leads to OpenAddress, which has Address read the label again at each press, so a text
 * changed in between takes effect. OnDestroy gives the subscription back by the id kept from
 * OnCreate.
 */
#include "services/URLButton.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/Assets.h"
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

namespace {
// "https:", "mailto:": letters, then letters, digits, "+", "-" or ".", then a colon.
bool HasScheme(const std::string& s) {
    const auto colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(s[0])))
        return false;
    return std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}
} // namespace

std::string URLButton::Address() const {
    const auto* label = GetComponent<engine::Text>();
    if (!label) return {};
    const std::string& s = label->text;
    const char* space = " \t\r\n\f\v";
    const auto from = s.find_first_not_of(space);
    if (from == std::string::npos) return {};
    // The check above guarantees a character that is not white space, so address is never empty
    // here and front() below is valid.
    std::string address = s.substr(from, s.find_last_not_of(space) - from + 1);
    if (HasScheme(address) || address.front() == '/') return address;
    std::error_code ec;
    // Dot segments are folded, so "docs/../a.html" becomes "a.html" under the assets folder. If no
    // absolute path can be formed, the trimmed label is returned.
    const auto page = std::filesystem::absolute(engine::Assets::Root() / address, ec).lexically_normal();
    return ec ? address : "file://" + page.string();
}

void URLButton::OpenAddress() {
    engine::Application::OpenURL(Address());
}

} // namespace Quorvex::GDPR
