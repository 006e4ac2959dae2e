#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/engine/Assets.h"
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
std::vector<pid_t> gOpeners;
} // namespace

std::string Application::productName() {
    return kProductName;
}
std::string Application::version() {
    return kVersion;
}
bool Application::isDebugBuild() {
    return gDebug;
}
void Application::SetDebugBuild(bool debug) {
    gDebug = debug;
}
NetworkReachability Application::internetReachability() {
    return gReach;
}
void Application::SetInternetReachability(NetworkReachability r) {
    gReach = r;
}

namespace {
// A file address of a page the game ships: an existing .html file inside the assets folder.
bool IsBundledPage(const std::string& url) {
    constexpr std::string_view kFile = "file://";
    if (url.rfind(kFile, 0) != 0) return false;
    std::error_code ec;
    const auto page = std::filesystem::weakly_canonical(std::filesystem::path(url.substr(kFile.size())), ec);
    if (ec || page.extension() != ".html" || !std::filesystem::is_regular_file(page, ec)) return false;
    const auto root = std::filesystem::weakly_canonical(Assets::Root(), ec);
    if (ec) return false;
    const auto rel = page.lexically_relative(root);
    return !rel.empty() && *rel.begin() != "..";
}
} // namespace

void Application::OpenURL(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web && !IsBundledPage(url)) {
        LogWarning("OpenURL: only http and https addresses and the game's own pages are opened: " + url);
        return;
    }
    gOpened.push_back(url);
    if (urlOpener)
        urlOpener(url);
    else
        Log("OpenURL: " + url);
}

void Application::OpenWithDesktop(const std::string& url) {
    // The opener is started directly (no shell sees the address) and left to run on its own.
    char opener[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        LogError("OpenURL: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return;
    }
    // Reaped later by ReapOpeners so that no finished opener lingers.
    gOpeners.push_back(pid);
    ReapOpeners();
}

void Application::ReapOpeners() {
    std::erase_if(gOpeners, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
}

const std::vector<std::string>& Application::openedUrls() {
    return gOpened;
}
const std::filesystem::path& Application::dataPath() {
    return gDataPath;
}
void Application::SetDataPath(const std::filesystem::path& p) {
    gDataPath = p;
}

} // namespace engine
