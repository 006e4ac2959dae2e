/*
 * Each impact method goes through Pulse, which counts the pulse and then calls the rumble hook if
 * one is set.
 */
#include "platform/services/Haptics.h"

#include <atomic>

namespace engine {
namespace {
// Indexed by the enum's value, so a new pulse kind needs a larger array.
std::atomic<int> gCounts[3];

void Pulse(HapticPulse p) {
    ++gCounts[static_cast<int>(p)];
    if (Haptics::rumble) Haptics::rumble(p);
}
} // namespace

void Haptics::LightImpact() {
    Pulse(HapticPulse::Light);
}
void Haptics::SoftImpact() {
    Pulse(HapticPulse::Soft);
}
void Haptics::RigidImpact() {
    Pulse(HapticPulse::Rigid);
}
int Haptics::Count(HapticPulse p) {
    return gCounts[static_cast<int>(p)].load();
}
int Haptics::lightCount() {
    return Count(HapticPulse::Light);
}
int Haptics::softCount() {
    return Count(HapticPulse::Soft);
}
int Haptics::rigidCount() {
    return Count(HapticPulse::Rigid);
}
void Haptics::ResetCounts() {
    // Clears the counts and leaves the rumble hook in place.
    for (auto& c : gCounts)
        c = 0;
}

} // namespace engine
