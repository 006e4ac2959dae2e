// include_check SRC_FOLDER: prints every include of the folder's files that goes against the layers
// (see IncludeCheck.h) and exits 1 when there is one.
#include <cstdio>

#include "IncludeCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: include_check SRC_FOLDER\n");
        return 2;
    }
    const auto findings = includecheck::Check(argv[1], includecheck::ProjectLayers());
    for (const auto& f : findings)
        std::printf("%s\n", f.ToString().c_str());
    if (!findings.empty()) {
        std::printf("include check: %zu include(s) against the layers\n", findings.size());
        return 1;
    }
    std::printf("include check: every include follows the layers\n");
    return 0;
}
