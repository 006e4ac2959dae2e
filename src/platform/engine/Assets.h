#pragma once
// Read-only game data (round tables, pieces, levels, palettes, service configuration) from the assets
// folder: $PEOPLEWHEEL_ASSETS when set; else, for an installed game, its install prefix's data folder
// (share/games/peoplewheel beside the program's games/); else the first assets/ found from the program's
// folder upwards (a build folder links its tree's assets); else assets/ in the working folder.
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

class Assets {
public:
    static const std::filesystem::path& Root();
    static void SetRoot(const std::filesystem::path& root);
    // The whole file as text, or nullopt with a logged error. `relative` must stay inside the root.
    static std::optional<std::string> ReadText(const std::string& relative);
    static bool Exists(const std::string& relative);
};

} // namespace engine
