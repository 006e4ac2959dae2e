#pragma once
// Read-only game data (round tables, pieces, levels, palettes, service configuration) from the assets
// folder: $PEOPLEWHEEL_ASSETS when set, else assets/ beside the executable, else the source tree's.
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
