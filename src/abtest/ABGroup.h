#pragma once
// One configured A/B test: its name and its variants, in draw order.
#include <string>
#include <vector>

#include "abtest/ABVariant.h"

struct ABGroup {
    std::string ABGroupName;
    std::vector<ABVariant> abVariants;
};
