#pragma once
// One variant of a test of the older A/B manager (ABGroupManager_Old); the same fields as ABVariant.
#include <string>

struct ABVariant_Old {
    std::string variantName;
    int variantProbability = 0;
    int variantValue = 0;
};
