#pragma once
// URLButton: a button that opens the web address written on it (the text of the label on its own
// object, without surrounding white space). One press opens the address once.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace Quorvex::GDPR {

class URLButton : public engine::Component {
public:
    engine::Ref<engine::Button> thisButton;

    void OnCreate() override;
    void OnDestroy() override;
    // The address the label names (trimmed); empty without a label.
    std::string Address() const;
    void OpenAddress();

private:
    int clickSubscription_ = 0;
};

} // namespace Quorvex::GDPR
