/*
 * Turns a type's mangled name into readable dotted text, which Singleton<T>::Instance uses to name
 * the object it creates.
 */
#include "common/Singleton.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Quorvex {

std::string FullTypeName(const char* mangled) {
    int status = 0;
    // The demangler's buffer comes from malloc, hence the std::free deleter; if demangling fails,
    // the mangled name goes on.
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                             std::free);
    const std::string name = status == 0 && d ? d.get() : mangled;
    // Namespaces are written with dots, as the studio's type names are.
    std::string dotted;
    dotted.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            dotted += '.';
            ++i;
        } else {
            dotted += name[i];
        }
    }
    return dotted;
}

} // namespace Quorvex
