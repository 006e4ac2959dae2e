#pragma once
// The haptics library: light, soft and rigid impact pulses. The local implementation counts them and
// hands each to `rumble` when the windowed program has set it (a game controller's rumble). Whether a
// pulse is wanted at all ("vibro") is the caller's test. Safe from any thread.
#include <functional>

namespace engine {

enum class HapticPulse { Light, Soft, Rigid };

class Haptics {
public:
    static void LightImpact();
    static void SoftImpact();
    static void RigidImpact();

    static int lightCount();
    static int softCount();
    static int rigidCount();
    static int Count(HapticPulse pulse);
    static void ResetCounts();

    static inline std::function<void(HapticPulse)> rumble;
};

} // namespace engine
