/*
 * Locates the game's data folder and reads files below it as whole texts. The first use of the
 * root runs the search and keeps its result, which SetRoot can replace. Reading and the existence
 * test put the relative path through the same check before they touch the disk.
 */
#include "platform/engine/Assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/engine/Log.h"

namespace engine {
namespace {
std::filesystem::path FindRoot() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("PEOPLEWHEEL_ASSETS"); env && *env) return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
#ifdef PW_INSTALLED_ASSETS
        // An installed game: the data folder of its install prefix, found from the program's folder.
        auto installed = (exe.parent_path() / PW_INSTALLED_ASSETS).lexically_normal();
        // The config folder inside is what marks a folder as the assets; a bare folder of the
        // right name does not end the search.
        if (std::filesystem::is_directory(installed / "config", ec)) return installed;
#endif
        // A build: the build folder's link to the assets, or the assets of the tree it lies in.
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets" / "config", ec)) return dir / "assets";
        }
    }
#ifdef PW_ASSET_DIR
    return PW_ASSET_DIR;
#else
    return "assets";
#endif
}
std::filesystem::path& RootRef() {
    static std::filesystem::path root = FindRoot();
    return root;
}
bool Inside(const std::filesystem::path& root, const std::string& rel) {
    // The check works on the text of the path alone: "a/../b.csv" becomes "b.csv" and passes,
    // while "../b.csv" keeps its ".." and is refused.
    auto p = std::filesystem::path(rel).lexically_normal();
    if (p.is_absolute() || p.empty()) return false;
    for (auto& part : p)
        if (part == "..") return false;
    (void)root;
    return true;
}
} // namespace

const std::filesystem::path& Assets::Root() {
    return RootRef();
}
void Assets::SetRoot(const std::filesystem::path& root) {
    RootRef() = root;
}

std::optional<std::string> Assets::ReadText(const std::string& relative) {
    if (!Inside(Root(), relative)) {
        LogError("asset path outside the assets folder: " + relative);
        return std::nullopt;
    }
    // Binary mode hands the bytes over unchanged, line ends included.
    std::ifstream in(Root() / relative, std::ios::binary);
    if (!in) {
        LogError("missing asset: " + (Root() / relative).string());
        return std::nullopt;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool Assets::Exists(const std::string& relative) {
    std::error_code ec;
    return Inside(Root(), relative) && std::filesystem::exists(Root() / relative, ec);
}

} // namespace engine
