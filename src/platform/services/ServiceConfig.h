#pragma once
// The outside services' identifiers and keys (analytics keys, app tokens, ad unit ids, the mediation
// key, the build's component list), read once from assets/config/services.json. A missing or unreadable
// file, or a missing entry, gives an empty value with a logged error; nothing here fails loudly.
// Secrets read from it are handed to the services only and never written to the log.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class ServiceConfig {
public:
    // The whole document (an empty object when the file could not be read). Loaded on first use.
    static const nlohmann::json& Document();
    // The string at a '/'-separated path such as "analytics/gameKey", or "" with a logged error.
    static std::string String(const std::string& path);
    // The strings of the array at `path` (entries that are not strings are skipped).
    static std::vector<std::string> Strings(const std::string& path);
    // Reads the file again (tests that change the assets root).
    static void Reload();
};

} // namespace engine
