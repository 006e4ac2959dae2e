#pragma once
// The install-attribution service: a configuration, one start, and the device's push token. The local
// implementation logs the configuration (the app token masked) and the start, and keeps them for tests.
// A second start is logged as a warning, counted, and otherwise ignored. Main thread.
#include <string>

namespace engine {

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
    std::string appToken;
    AttributionEnvironment environment = AttributionEnvironment::Production;
    bool allowSuppressLogLevel = false;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
    bool preinstallTracking = false;
};

class Attribution {
public:
    // Starts the service with `config`. The service runs on a scene object of its own, which the caller
    // creates; `serviceObjectName` is that object's name, for the log.
    static void Start(const AttributionConfig& config, const std::string& serviceObjectName);
    static bool IsStarted();
    static void SetDeviceToken(const std::string& pushToken);

    static const char* Name(AttributionEnvironment e);

    // ---- what the local service keeps, for tests ----
    // Every call of Start, the ignored ones too.
    static int startCount();
    static const AttributionConfig& lastConfig();
    static const std::string& deviceToken();
    // Not started, nothing kept.
    static void Reset();
};

} // namespace engine
