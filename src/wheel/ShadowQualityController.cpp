/*
 * Chooses the shadow quality once, at start, from a stored frame rate and a threshold, and writes
 * it to the shared render settings.
 */
#include "wheel/ShadowQualityController.h"

#include "abtest/ABManager.h"
#include "game/SettingsKeys.h"
#include "platform/storage/Settings.h"

using engine::ShadowQuality;

ShadowQuality ShadowQualityController::For(float fpsCount, int minFpsCount, ShadowQuality best) {
    const float threshold = static_cast<float>(minFpsCount);
    if (fpsCount > threshold) return best;
    // With a threshold of 30, 31 gives `best`, 30 and 16 give Low, and 15 gives Off. A `best` of
    // Off is not raised to Low.
    if (fpsCount > threshold * 0.5f) return best == ShadowQuality::Off ? best : ShadowQuality::Low;
    return ShadowQuality::Off;
}

void ShadowQualityController::Start() {
    engine::RenderSettings::shadows = ABManager::Instance
                                          ? For(engine::Settings::GetFloat(keys::kFPSCount, 1000.0f),
                                                ABManager::Instance->MinFPSCount, quality)
                                          : quality;
}
