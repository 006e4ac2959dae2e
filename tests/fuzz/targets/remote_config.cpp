// The remote configuration document (remote_config.json in the data folder, at most kMaxFileBytes):
// any text is taken as an object nested at most kMaxDepth deep or refused with a reason, never with a
// crash, a hang or a blown stack; every value taken reads as a whole number or not, and describes
// itself for the log.
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/services/RemoteConfig.h"

using namespace engine;

namespace {
// Nesting of a value, counted without recursion.
int Depth(const nlohmann::json& root) {
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> open{{&root, 0}};
    while (!open.empty()) {
        const auto [v, d] = open.back();
        open.pop_back();
        deepest = std::max(deepest, d);
        if (v->is_structured())
            for (const auto& child : *v)
                open.emplace_back(&child, d + 1);
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > RemoteConfig::kMaxFileBytes) return 0; // refused by its size before it is parsed
    std::map<std::string, nlohmann::json> values{{"kept", 1}};
    std::string error;
    const bool ok = RemoteConfig::ParseDocument(fuzz::Text(data, size), values, error);
    fuzz::Check(ok == error.empty(), "a reason exactly when the document is refused");
    fuzz::Check(ok || (values.size() == 1 && values.count("kept")), "a refused document leaves the values");
    if (!ok) return 0;
    for (const auto& [key, value] : values) {
        // Values sit inside the top-level object, one level down.
        fuzz::Check(Depth(value) < RemoteConfig::kMaxDepth, "values nested at most as deep as allowed");
        ConfigValue c;
        c.source = ConfigValue::Source::Remote;
        c.value = value;
        long long n = 0;
        if (c.TryLong(n)) fuzz::Check(value.is_number_integer(), "only whole numbers read as numbers");
        fuzz::Check(!c.Describe().empty(), "every value describes itself");
    }
    return 0;
}
