#include "platform/services/AdMediation.h"

#include "platform/engine/Log.h"

namespace engine {
namespace {
bool gReady = false;
bool gOnScreen = false;
std::string gShownUnit;
int gShows = 0;
int gLoads = 0;
} // namespace

Event<const std::string&>& AdMediation::OnInterstitialDisplayed() {
    static Event<const std::string&> e;
    return e;
}
Event<const std::string&, int>& AdMediation::OnInterstitialDisplayFailed() {
    static Event<const std::string&, int> e;
    return e;
}
Event<const std::string&>& AdMediation::OnInterstitialHidden() {
    static Event<const std::string&> e;
    return e;
}
Event<const AdImpression&>& AdMediation::OnAdRevenuePaid() {
    static Event<const AdImpression&> e;
    return e;
}

Event<const SdkConfiguration&>& AdMediation::OnSdkInitialized() {
    static Event<const SdkConfiguration&> e;
    return e;
}

void AdMediation::ShowMediationDebugger() {
    Log("ads: the mediation debugger is not available");
}

void AdMediation::LoadInterstitial(const std::string& adUnitId) {
    ++gLoads;
    Log("ads: interstitial load requested for " + adUnitId);
}

bool AdMediation::IsInterstitialReady(const std::string&) {
    return gReady && !gOnScreen;
}

void AdMediation::ShowInterstitial(const std::string& adUnitId) {
    if (!IsInterstitialReady(adUnitId)) {
        LogWarning("ads: interstitial " + adUnitId + " is not ready");
        return;
    }
    gReady = false;
    gOnScreen = true;
    gShownUnit = adUnitId;
    ++gShows;
    OnInterstitialDisplayed().Raise(adUnitId);
    OnAdRevenuePaid().Raise(AdImpression{adUnitId, "INTER", "Local", "interstitial", 0.0});
}

void AdMediation::SetInterstitialReady(bool ready) {
    gReady = ready;
}
bool AdMediation::IsInterstitialOnScreen() {
    return gOnScreen;
}

void AdMediation::CloseInterstitial() {
    if (!gOnScreen) return;
    gOnScreen = false;
    const std::string unit = gShownUnit;
    OnInterstitialHidden().Raise(unit);
}

void AdMediation::FailInterstitialDisplay(int errorCode) {
    if (!gOnScreen) return;
    gOnScreen = false;
    OnInterstitialDisplayFailed().Raise(gShownUnit, errorCode);
}

int AdMediation::interstitialShowCount() {
    return gShows;
}
int AdMediation::interstitialLoadCount() {
    return gLoads;
}

void AdMediation::Reset() {
    gReady = false;
    gOnScreen = false;
    gShownUnit.clear();
    gShows = 0;
    gLoads = 0;
}

} // namespace engine
