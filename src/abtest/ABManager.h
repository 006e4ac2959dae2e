#pragma once
// Assigns the player, once and for good, to one variant of each A/B test it is asked about, by a
// weighted draw, and keeps the assignment in the settings store under "AssignedGroup_<test name>"
// (the variant's name, a string). Also measures the frame rate once per installation and stores the
// average under "FPSCount" (float; 1000 means not yet measured).
//
// One manager lives per process: the first one created becomes `Instance` and survives scene loads;
// a later copy destroys its own object on creation and does nothing else.
#include <optional>
#include <string>
#include <vector>

#include "abtest/ABGroup.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

class ABManager : public engine::Component {
public:
    static inline engine::Ref<ABManager> Instance;

    std::vector<ABGroup> abGroups;
    bool isFPSCalculated = false;
    int MinFPSCount = 30;
    int _frameCountCrit = 0;

    static constexpr float kFpsNotMeasured = 1000.0f;
    // The draw holds one ticket per unit of weight; weights adding up to more are scaled down to this
    // many in proportion, with a logged error. Negative weights count as 0.
    static constexpr long long kMaxTickets = 10000;

    ABManager();
    void OnCreate() override;
    void Start() override;
    void Update() override;

    // The player's variant of test `abTestName`, drawn and stored on the first ask. Nothing when the
    // test is not configured, when the stored name matches no variant (the stored value stays), or
    // when every weight of the test is 0 (logged; nothing is stored, so a fixed configuration still
    // draws later).
    std::optional<ABVariant> GetCurrentABVariant(const std::string& abTestName);

    engine::Routine CheckForFPSCount();

private:
    // Fisher-Yates on the engine's random source: entry i swaps with one drawn from i to count - 1.
    static void Shuffle(std::vector<int>& list);
    bool duplicate_ = false;
    std::vector<std::string> warnedAllZero_;
};
