/*
 * Keeps process-wide state behind static methods: a start counter, the configuration of the first
 * start and the latest push token. The counter doubles as the started flag, so a Reset is what
 * lets a later Start take effect again. No lock guards this state, and lastConfig and deviceToken
 * return references to the globals themselves, so their contents change with a later call.
 */
#include "platform/services/Attribution.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace engine {
namespace {
int gStarts = 0;
AttributionConfig gConfig;
std::string gToken;

// Enough of a token to tell which one is configured, never the whole of it.
std::string Masked(const std::string& token) {
    if (token.empty()) return "(empty)";
    // A 12-character token beginning with "ab" is logged as "ab... (12 characters)".
    return token.substr(0, std::min<std::size_t>(2, token.size())) + "..." + " (" +
           std::to_string(token.size()) + " characters)";
}
} // namespace

const char* Attribution::Name(AttributionEnvironment e) {
    return e == AttributionEnvironment::Sandbox ? "sandbox" : "production";
}

void Attribution::Start(const AttributionConfig& config, const std::string& serviceObjectName) {
    // Counted before the test, so startCount includes ignored calls while gConfig keeps the first
    // configuration.
    if (++gStarts > 1) {
        LogWarning("attribution: already started; a second start is ignored");
        return;
    }
    gConfig = config;
    Log(std::string("attribution: configured app token ") + Masked(config.appToken) + ", environment " +
        Name(config.environment) + ", send in background " + (config.sendInBackground ? "on" : "off") +
        ", pre-install tracking " + (config.preinstallTracking ? "on" : "off"));
    Log("attribution: started on " + serviceObjectName);
}

bool Attribution::IsStarted() {
    return gStarts > 0;
}

void Attribution::SetDeviceToken(const std::string& pushToken) {
    // Accepted before Start too; a later token replaces the earlier one.
    gToken = pushToken;
    Log("attribution: device push token set");
}

int Attribution::startCount() {
    return gStarts;
}
const AttributionConfig& Attribution::lastConfig() {
    return gConfig;
}
const std::string& Attribution::deviceToken() {
    return gToken;
}

void Attribution::Reset() {
    gStarts = 0;
    gConfig = AttributionConfig{};
    gToken.clear();
}

} // namespace engine
