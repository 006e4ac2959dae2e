/*
 * Turns a component's own list of needed references into "Type.field" names for the unset ones,
 * and raises an assertion for each. The component fills a fresh Wiring through ListWiring, and its
 * class name is looked up only if something is unset.
 */
#include "platform/engine/Wiring.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine/Assert.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace engine {

std::string ComponentTypeName(const Component& c) {
    const char* mangled = typeid(c).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it must be released with free; if
    // demangling fails, the raw type name is returned.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    return status == 0 && plain ? std::string(plain.get()) : std::string(mangled);
}

std::vector<std::string> UnsetReferences(const Component& c) {
    Wiring w;
    c.ListWiring(w);
    std::vector<std::string> out;
    if (w.unset().empty()) return out;
    const std::string type = ComponentTypeName(c);
    for (const std::string& field : w.unset())
        out.push_back(type + "." + field);
    return out;
}

void AssertWired([[maybe_unused]] const Component& c) {
#if PW_ASSERTIONS_ON
    for (const std::string& missing : UnsetReferences(c)) {
        const std::string reason = "the scene that made '" + c.object().name + "' sets " + missing;
        AssertFailed("reference set", reason.c_str(), __FILE__, __LINE__);
    }
#endif
}

} // namespace engine
