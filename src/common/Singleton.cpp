#include "common/Singleton.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Quorvex {

std::string FullTypeName(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && d ? d.get() : mangled;
    // Namespaces are written with dots, as the studio's type names are.
    for (size_t p; (p = name.find("::")) != std::string::npos;) name.replace(p, 2, ".");
    return name;
}

} // namespace Quorvex
