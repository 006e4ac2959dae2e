#include "platform/engine/Application.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
// Openers started and not reaped yet, with the address each opens.
struct Opener {
    pid_t pid;
    std::string url;
};
std::vector<Opener> gOpeners;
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
    // Links and dot segments are resolved before the comparison with the root, so the test sees
    // the file's real place.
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
#ifdef __EMSCRIPTEN__
    // A page has no desktop to hand the address to; the browser's runner sets its own opener.
    LogError("OpenURL: no desktop opener in a browser: " + url);
#else
    // The opener is started directly (no shell sees the address) and left to run on its own.
    char opener[] = "xdg-open";
    std::string arg = url;
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ);
    if (rc != 0) {
        LogError("OpenURL: cannot start xdg-open to open " + url + ": " + std::strerror(rc));
        return;
    }
    Log("OpenURL: opening " + url + " with xdg-open");
    // Reaped by ReapOpeners, which the window calls every frame, so that no finished opener lingers.
    gOpeners.push_back({pid, url});
#endif
}

void Application::ReapOpeners() {
    std::erase_if(gOpeners, [](const Opener& o) {
        int status = 0;
        const pid_t done = waitpid(o.pid, &status, WNOHANG);
        if (done == 0) return false; // still running
        if (done < 0)
            LogWarning("OpenURL: lost the opener of " + o.url + ": " + std::strerror(errno));
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            Log("OpenURL: xdg-open opened " + o.url);
        else if (WIFEXITED(status))
            LogWarning("OpenURL: xdg-open failed to open " + o.url + " (exit code " +
                       std::to_string(WEXITSTATUS(status)) + ")");
        else
            LogWarning("OpenURL: xdg-open ended by signal " + std::to_string(WTERMSIG(status)) + " opening " +
                       o.url);
        return true;
    });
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
