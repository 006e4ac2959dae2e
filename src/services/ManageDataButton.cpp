/*
 * A click opens the consent settings, while the button's own look is derived from the current
 * consent information. Enabling sets up two ways into UpdateConsentInfo, a subscription to the
 * consent event and a short delayed routine. Disabling drops the subscription, and its zeroed
 * handle lets the next enable subscribe again.
 */
#include "services/ManageDataButton.h"

#include "platform/engine/SceneObject.h"
#include "services/GdprConsentManager.h"

namespace Quorvex::GDPR {

void ManageDataButton::OnCreate() {
    thisButton = GetComponent<engine::Button>();
}

void ManageDataButton::Start() {
    if (auto* b = thisButton.get())
        b->onClick.Subscribe([] {
            if (GdprConsentManager::Instance) GdprConsentManager::Instance->OpenConsentSettings();
        });
}

void ManageDataButton::OnEnable() {
    if (!consentSubscription_) {
        engine::Ref<ManageDataButton> self(*this);
        consentSubscription_ =
            GdprConsentManager::OnGdprConsentVerified.Subscribe([self](const ConsentInfo&) {
                if (self) self->UpdateConsentInfo();
            });
    }
    StartRoutine(UpdateSoon());
}

void ManageDataButton::OnDisable() {
    if (!consentSubscription_) return;
    GdprConsentManager::OnGdprConsentVerified.Unsubscribe(consentSubscription_);
    consentSubscription_ = 0;
}

engine::Routine ManageDataButton::UpdateSoon() {
    co_await engine::WaitRealSeconds(0.1f);
    UpdateConsentInfo();
}

void ManageDataButton::UpdateConsentInfo() {
    // The event's argument is not used: the event and the delayed routine both read the manager's
    // current answer here, so they cannot apply different rules.
    const ConsentInfo info = GdprConsentManager::GetConsentInfo();
    if (info.ConsentVerified) {
        if (info.ConsentState == ConsentState::Applies)
            transform().SetLocalScale(engine::Vec3(1));
        else
            object().SetActive(false);
    } else {
        transform().SetLocalScale(engine::Vec3(0));
    }
}

} // namespace Quorvex::GDPR
