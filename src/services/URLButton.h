#pragma once
// URLButton: a button that opens the web address written on it (the text of the label on its own
// object, without surrounding white space). One press opens the address once. A label that names no
// scheme ("docs/privacy.html") names a page the game ships, by its path in the assets folder: it opens
// as that file's address wherever the game is installed, and the player reads a short label instead
// of a path of this machine.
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
    // The address the label names (trimmed; a page of the game resolved to its file address); empty
    // without a label.
    std::string Address() const;
    void OpenAddress();

private:
    int clickSubscription_ = 0;
};

} // namespace Quorvex::GDPR
