/*
 * Raises the ad mediation service's initialised event with the chosen consent state, unless it has
 * been raised already. The constructor subscribes to that same event, so raised_ records a raise
 * from elsewhere too; BeforeFrame checks the flag and the game time on each call.
 */
#include "app/MediationStartup.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace app {
namespace {
constexpr double kRaiseAt = 1.5; // game seconds: after the ad manager's one-second start
}

engine::ConsentDialogState ConsentRegion(const std::string& option) {
    if (option == "not-applies") return engine::ConsentDialogState::DoesNotApply;
    if (option == "unknown") return engine::ConsentDialogState::Unknown;
    return engine::ConsentDialogState::Applies;
}

MediationStartup::MediationStartup(engine::ConsentDialogState state) : state_(state) {
    subscription_ = engine::AdMediation::OnSdkInitialized().Subscribe(
        [this](const engine::SdkConfiguration&) { raised_ = true; });
}

// The handler captures `this`, so the subscription has to end with the object.
MediationStartup::~MediationStartup() {
    engine::AdMediation::OnSdkInitialized().Unsubscribe(subscription_);
}

void MediationStartup::BeforeFrame() {
    if (raised_ || engine::Time::now() < kRaiseAt) return;
    engine::SdkConfiguration configuration;
    configuration.consentDialogState = state_;
    engine::Log("ads: mediation service initialised");
    engine::AdMediation::OnSdkInitialized().Raise(configuration);
    raised_ = true;
}

} // namespace app
