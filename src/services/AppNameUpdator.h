#pragma once
// AppNameUpdator: puts the app's name into a consent text. On creation, every "THIS APP" in the label
// on its own object becomes the product name in upper case; a label without "THIS APP" has every
// "This App" replaced instead. Only one of the two forms is replaced in one text.
#include <string>

#include "platform/engine/Component.h"

namespace Quorvex::GDPR {

class AppNameUpdator : public engine::Component {
public:
    void OnCreate() override;
    // The replacement itself, for a text and a product name.
    static std::string WithAppName(const std::string& text, const std::string& productName);
};

} // namespace Quorvex::GDPR
