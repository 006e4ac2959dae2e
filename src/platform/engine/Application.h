#pragma once
// What the game may ask of the application: its name and version, whether it is a debug build, the
// network's reachability, opening a web address, and the data folder.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class NetworkReachability { NotReachable = 0, ViaCarrier = 1, ViaLocalArea = 2 };

class Application {
public:
    static std::string productName();
    static std::string version();
    static bool isDebugBuild();
    static void SetDebugBuild(bool debug);
    static NetworkReachability internetReachability();
    static void SetInternetReachability(NetworkReachability r);
    // Opens the address with the platform's handler (logged headless). Only http(s) addresses and file
    // addresses of .html pages inside the assets folder (the game's own pages) are opened; anything
    // else is refused with a logged warning.
    static void OpenURL(const std::string& url);
    // The desktop's handler: starts xdg-open with the address as its one argument, without a shell,
    // and logs what it opens (or that it cannot start). The windowed program sets it as urlOpener.
    static void OpenWithDesktop(const std::string& url);
    // Collects openers that have finished, logging whether each opened its address. The window calls
    // it every frame.
    static void ReapOpeners();
    static const std::vector<std::string>& openedUrls();
    // Where settings, logs and service files live.
    static const std::filesystem::path& dataPath();
    static void SetDataPath(const std::filesystem::path& p);
    // Set by the windowed program to open a URL for real.
    static inline std::function<void(const std::string&)> urlOpener;
};

} // namespace engine
