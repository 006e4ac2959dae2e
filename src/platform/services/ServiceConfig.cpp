/*
 * Loads one JSON document on first use and answers lookups by path. String and Strings go through
 * Find, which gets the document from Document and walks it one path part at a time. The mutex
 * covers loading, while the returned reference and Find's pointers lead into the shared document,
 * so they must not be kept across a Reload.
 */
#include "platform/services/ServiceConfig.h"

#include <mutex>

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

namespace engine {
namespace {
constexpr const char* kFile = "config/services.json";

std::mutex gMutex;
nlohmann::json gDoc;
bool gLoaded = false;

// The caller holds gMutex. The loaded flag is set before reading, so a failed load leaves an empty
// object and is not tried again until Reload.
void LoadLocked() {
    gLoaded = true;
    gDoc = nlohmann::json::object();
    auto text = Assets::ReadText(kFile);
    if (!text) return; // ReadText logged it
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        LogError(std::string("service configuration ") + kFile + " is not a JSON object");
        return;
    }
    gDoc = std::move(parsed);
}

// For "a/b" it looks up "a" in the root and then "b" in the result. Each step needs an object, so
// array elements cannot be addressed. An empty path looks for a key with an empty name.
const nlohmann::json* Find(const std::string& path) {
    const nlohmann::json* node = &ServiceConfig::Document();
    std::size_t from = 0;
    while (from <= path.size()) {
        const auto to = path.find('/', from);
        const std::string part = path.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (!node->is_object()) return nullptr;
        auto it = node->find(part);
        if (it == node->end()) return nullptr;
        node = &*it;
        if (to == std::string::npos) break;
        from = to + 1;
    }
    return node;
}
} // namespace

const nlohmann::json& ServiceConfig::Document() {
    std::lock_guard lock(gMutex);
    if (!gLoaded) LoadLocked();
    return gDoc;
}

std::string ServiceConfig::String(const std::string& path) {
    const nlohmann::json* v = Find(path);
    if (!v || !v->is_string()) {
        LogError(std::string("service configuration has no text at '") + path + "'");
        return {};
    }
    return v->get<std::string>();
}

std::vector<std::string> ServiceConfig::Strings(const std::string& path) {
    std::vector<std::string> out;
    const nlohmann::json* v = Find(path);
    if (!v || !v->is_array()) {
        LogError(std::string("service configuration has no list at '") + path + "'");
        return out;
    }
    // An empty array gives an empty list without an error.
    for (auto& e : *v)
        if (e.is_string()) out.push_back(e.get<std::string>());
    return out;
}

void ServiceConfig::Reload() {
    std::lock_guard lock(gMutex);
    LoadLocked();
}

} // namespace engine
