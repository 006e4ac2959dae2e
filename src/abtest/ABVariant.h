#pragma once
// One variant of an A/B test: its name (stored as the assignment), its whole-number draw weight and the
// value the test hands to its user (for "UpdateLevel6_9", the round-table index).
#include <string>

struct ABVariant {
    std::string variantName;
    int variantProbability = 0;
    int variantValue = 0;
};
