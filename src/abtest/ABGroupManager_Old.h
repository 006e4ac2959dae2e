#pragma once
// ABGroupManager_Old: an earlier copy of ABManager's weighted assignment, without the frame-rate
// measurement. GetCurrentABVariant behaves as ABManager's, step for step: the same key
// "AssignedGroup_<test name>", the same ticket list (variant i appears variantProbability times), the
// same forward shuffle and draw on the engine's random source. A test whose weights are all 0 or
// negative, or add up to more than kMaxTickets, assigns nothing (logged).
//
// The first manager created becomes Instance and survives scene loads; a later one destroys its
// object at once. No other part of the game calls it.
#include <optional>
#include <string>
#include <vector>

#include "abtest/ABGroup_Old.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class ABGroupManager_Old : public engine::Component {
public:
    static inline engine::Ref<ABGroupManager_Old> Instance;

    std::vector<ABGroup_Old> abGroups;

    static constexpr long long kMaxTickets = 1000000;

    void OnCreate() override;

    std::optional<ABVariant_Old> GetCurrentABVariant(const std::string& abTestName);
};
