#include "platform/engine/Application.h"

#include "platform/engine/Log.h"
#include "platform/engine/Version.h"

namespace engine {
namespace {
bool gDebug =
#ifdef NDEBUG
    false;
#else
    true;
#endif
NetworkReachability gReach = NetworkReachability::ViaLocalArea;
std::vector<std::string> gOpened;
std::filesystem::path gDataPath = ".";
} // namespace

std::string Application::productName() { return kProductName; }
std::string Application::version() { return kVersion; }
bool Application::isDebugBuild() { return gDebug; }
void Application::SetDebugBuild(bool debug) { gDebug = debug; }
NetworkReachability Application::internetReachability() { return gReach; }
void Application::SetInternetReachability(NetworkReachability r) { gReach = r; }

void Application::OpenURL(const std::string& url) {
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        LogWarning("OpenURL: only http and https addresses are opened: " + url);
        return;
    }
    gOpened.push_back(url);
    if (urlOpener) urlOpener(url);
    else Log("OpenURL: " + url);
}

const std::vector<std::string>& Application::openedUrls() { return gOpened; }
const std::filesystem::path& Application::dataPath() { return gDataPath; }
void Application::SetDataPath(const std::filesystem::path& p) { gDataPath = p; }

} // namespace engine
