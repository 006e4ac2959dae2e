#pragma once
// One test of the older A/B manager (ABGroupManager_Old); the same fields as ABGroup.
#include <string>
#include <vector>

#include "abtest/ABVariant_Old.h"

struct ABGroup_Old {
    std::string ABGroupName;
    std::vector<ABVariant_Old> abVariants;
};
