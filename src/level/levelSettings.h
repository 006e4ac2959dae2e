#pragma once
// The hand-made level templates, one per level number from 0.
#include <vector>

#include "platform/engine/Template.h"

struct levelSettings {
    std::vector<engine::TemplateRef> levels;
};
