// The service configuration file (config/services.json in the assets): any text is read, and every
// look-up the services make gives a value or an empty one, never a failure.
#include "FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/engine/Assets.h"
#include "platform/services/ServiceConfig.h"

using namespace engine;

namespace {
const std::filesystem::path& Root() {
    static const std::filesystem::path root = [] {
        auto dir = std::filesystem::temp_directory_path() / ("pw-fuzz-assets-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir / "config");
        Assets::SetRoot(dir);
        return dir;
    }();
    return root;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream f(Root() / "config" / "services.json", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ServiceConfig::Reload();
    fuzz::Check(ServiceConfig::Document().is_object(), "the document is an object");
    for (const char* path :
         {"analytics/gameKey", "analytics/secretKey", "ads/bannerAdUnitId", "ads/interstitialAdUnitId",
          "ads/networkName", "ads/rewardedAdUnitId", "social/appId", "", "/", "a//b"})
        (void)ServiceConfig::String(path);
    for (const char* path : {"components/mediation", "components/sdk", "components", "analytics"})
        (void)ServiceConfig::Strings(path);
    return 0;
}
