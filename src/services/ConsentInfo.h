#pragma once
// The player's data-protection consent decision, as the consent manager records it and hands it to
// every listener of its consent event.
#include <cstdint>

namespace Quorvex {

// Whether consent rules apply to the player; stored as a 32-bit int under "consentState".
enum class ConsentState : std::int32_t { Unknown = 0, Applies = 1, DoesNotApply = 2 };

struct ConsentInfo {
    Quorvex::ConsentState ConsentState = Quorvex::ConsentState::Unknown;
    bool ConsentVerified = false;
    bool AnalyticsConsentGiven = true;
    bool AdvertiseConsentGiven = true;

    // State Unknown, not verified, both consents given.
    ConsentInfo() = default;
    explicit ConsentInfo(Quorvex::ConsentState state) : ConsentState(state) {}
    ConsentInfo(Quorvex::ConsentState state, bool verified, bool analytics, bool advertise)
        : ConsentState(state), ConsentVerified(verified), AnalyticsConsentGiven(analytics),
          AdvertiseConsentGiven(advertise) {}
};

} // namespace Quorvex
