/*
 * Draws a test's variant by weight and remembers it in the settings, and averages the frame rate
 * over a few seconds. OnCreate decides which copy lives; a copy it marks as a duplicate stays idle
 * in Start. GetCurrentABVariant reads the settings before it draws, so a stored name decides every
 * later ask. For the frame rate, Update counts frames into _frameCountCrit while the
 * CheckForFPSCount routine divides that counter by real time and zeroes it, so the two depend on
 * each other.
 */
#include "abtest/ABManager.h"

#include <algorithm>

#include "game/SettingsKeys.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/storage/Settings.h"

using namespace engine;

ABManager::ABManager() {
    RegisterRoutine("CheckForFPSCount", [this] { return CheckForFPSCount(); });
}

void ABManager::OnCreate() {
    if (Instance && Instance.get() != this) {
        duplicate_ = true;
        SetEnabled(false);
        SceneObject::Destroy(object());
        return;
    }
    Instance = this;
    Time::SetTargetFps(60);
    if (!object().transform.parent()) SceneObject::KeepAcrossScenes(object());
}

void ABManager::Start() {
    if (duplicate_) return;
    // A missing key reads as the same marker value, so "never stored" and "not yet measured" both
    // start the routine.
    if (Settings::GetFloat(keys::kFPSCount, kFpsNotMeasured) == kFpsNotMeasured)
        StartRoutine(CheckForFPSCount());
}

void ABManager::Update() {
    if (!isFPSCalculated) _frameCountCrit += 1;
}

std::optional<ABVariant> ABManager::GetCurrentABVariant(const std::string& abTestName) {
    auto group = std::find_if(abGroups.begin(), abGroups.end(),
                              [&](const ABGroup& g) { return g.ABGroupName == abTestName; });
    if (group == abGroups.end()) return std::nullopt;

    // Weights play no part once a name is stored, so changing them affects only players who have
    // not been drawn yet.
    const std::string key = keys::AssignedGroup(group->ABGroupName);
    if (Settings::HasKey(key)) {
        const std::string stored = Settings::GetString(key, "");
        for (const ABVariant& v : group->abVariants)
            if (v.variantName == stored) return v;
        return std::nullopt;
    }

    // One ticket per unit of weight; weights that would need more than kMaxTickets are scaled down in
    // proportion (logged), so a weight of 2^31 - 1 costs no gigabytes.
    long long total = 0;
    for (const ABVariant& v : group->abVariants)
        total += std::max(0, v.variantProbability);
    // Weights 30000 and 10000 add up to 40000, so the scale is 0.25 and they get 7500 and 2500
    // tickets. The cast below drops fractions, so a weight of 1 would get none at that scale.
    const double scale =
        total > kMaxTickets ? static_cast<double>(kMaxTickets) / static_cast<double>(total) : 1.0;
    if (scale < 1.0)
        LogError("A/B test '" + abTestName + "' has weights adding up to " + std::to_string(total) +
                 "; they are scaled down to " + std::to_string(kMaxTickets) + " tickets");
    // Each ticket is an index into abVariants: weights 3 and 1 give 0, 0, 0, 1, so the first
    // variant wins three draws in four.
    std::vector<int> tickets;
    for (int i = 0; i < static_cast<int>(group->abVariants.size()); ++i) {
        const int weight = std::max(0, group->abVariants[i].variantProbability);
        const long long count = scale < 1.0 ? static_cast<long long>(weight * scale) : weight;
        for (long long k = 0; k < count; ++k)
            tickets.push_back(i);
    }
    if (tickets.empty()) {
        // Nothing is stored here, so each ask comes back to this point; the list keeps the error
        // to one per test.
        if (std::find(warnedAllZero_.begin(), warnedAllZero_.end(), abTestName) == warnedAllZero_.end()) {
            warnedAllZero_.push_back(abTestName);
            LogError("A/B test '" + abTestName + "' has no variant with a positive weight; nothing assigned");
        }
        return std::nullopt;
    }
    Shuffle(tickets);
    // The upper bound is exclusive, so p is a valid index as long as the empty case has returned
    // above.
    const int p = Random::Range(0, static_cast<int>(tickets.size()));
    const ABVariant& chosen = group->abVariants[tickets[p]];
    Settings::SetString(key, chosen.variantName);
    return chosen;
}

void ABManager::Shuffle(std::vector<int>& list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count - 1; ++i) {
        const int r = Random::Range(i, count);
        std::swap(list[i], list[r]);
    }
}

Routine ABManager::CheckForFPSCount() {
    double lastSample = 0;
    int samples = 0;
    float sum = 0;
    float progress = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            // Progress reaches 1 after three seconds of game time, while the samples below are
            // timed in unscaled time.
            progress += Time::delta() / 3.0f;
            if (progress >= 1.0f) {
                // Without a sample (game time ran faster than real time) nothing is stored, so the
                // next launch measures again.
                if (samples == 0) co_return;
                const float average = sum / static_cast<float>(samples);
                if (Application::isDebugBuild()) Log("FPS = " + std::to_string(average));
                Settings::SetFloat(keys::kFPSCount, average);
                co_return;
            }
        }
        const double e = Time::unscaledNow() - lastSample;
        if (e >= 0.5) {
            // 30 frames in 0.5 s add 60 to the sum; dividing by the real e keeps a late sample
            // correct.
            sum += static_cast<float>(_frameCountCrit / e);
            lastSample = Time::unscaledNow();
            _frameCountCrit = 0;
            samples += 1;
        }
        co_await NextFrame();
    }
}
