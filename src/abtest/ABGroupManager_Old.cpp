/*
 * Assigns a named test's variant by weighted draw and stores the winner's name in Settings, which
 * later calls look up before any drawing. OnCreate keeps a single manager reachable through
 * Instance.
 */
#include "abtest/ABGroupManager_Old.h"

#include <algorithm>
#include <utility>

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"

using namespace engine;

void ABGroupManager_Old::OnCreate() {
    if (Instance && Instance.get() != this) {
        SetEnabled(false);
        SceneObject::Destroy(object());
        return;
    }
    Instance = this;
    if (!object().transform.parent()) SceneObject::KeepAcrossScenes(object());
}

std::optional<ABVariant_Old> ABGroupManager_Old::GetCurrentABVariant(const std::string& abTestName) {
    const ABGroup_Old* test = nullptr;
    for (const ABGroup_Old& g : abGroups) {
        if (g.ABGroupName == abTestName) {
            test = &g;
            break;
        }
    }
    if (!test) return std::nullopt;

    const std::string key = keys::AssignedGroup(test->ABGroupName);
    // A stored assignment wins over the current weights. If its name has left the variant list,
    // the result is empty and the key stays, so nothing is redrawn.
    if (Settings::HasKey(key)) {
        const std::string name = Settings::GetString(key, "");
        auto v = std::find_if(test->abVariants.begin(), test->abVariants.end(),
                              [&](const ABVariant_Old& x) { return x.variantName == name; });
        if (v == test->abVariants.end()) return std::nullopt;
        return *v;
    }

    // Summed in 64 bits so large int weights can't overflow before the limit check.
    long long total = 0;
    for (const ABVariant_Old& v : test->abVariants)
        total += std::max(0, v.variantProbability);
    if (total <= 0 || total > kMaxTickets) {
        LogError("A/B test '" + abTestName + "': the weights add up to " + std::to_string(total) +
                 ", which cannot be drawn from; nothing assigned");
        return std::nullopt;
    }
    std::vector<int> ticket;
    ticket.reserve(static_cast<size_t>(total));
    // Weights 2, 0, 1 give tickets 0, 0, 2.
    for (size_t i = 0; i < test->abVariants.size(); ++i)
        ticket.insert(ticket.end(), static_cast<size_t>(std::max(0, test->abVariants[i].variantProbability)),
                      static_cast<int>(i));
    const int n = static_cast<int>(ticket.size());
    // Takes n - 1 random draws, and the pick below one more; dropping the shuffle would shift
    // later results from the same seed.
    for (int i = 0; i + 1 < n; ++i)
        std::swap(ticket[i], ticket[Random::Range(i, n)]);
    const ABVariant_Old& won = test->abVariants[ticket[Random::Range(0, n)]];
    Settings::SetString(key, won.variantName);
    return won;
}
