#pragma once
// ManageDataButton: the game settings' button that reopens the consent settings window. Its look
// follows the stored decision: before any decision it is present but invisible (scale 0); after one it
// shows (scale 1) where consent rules apply, and its object is deactivated where they do not or where
// that is unknown. The look is refreshed on each consent event and 0.1 s (real time) after the button
// is enabled: the game's settings panel stops game time while it is open.
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Graphics.h"

namespace Quorvex::GDPR {

class ManageDataButton : public engine::Component {
public:
    engine::Ref<engine::Button> thisButton;

    void OnCreate() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void UpdateConsentInfo();

private:
    engine::Routine UpdateSoon();
    int consentSubscription_ = 0;
};

} // namespace Quorvex::GDPR
