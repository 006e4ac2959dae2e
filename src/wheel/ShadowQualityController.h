#pragma once
// ShadowQualityController: the scene's shadows follow the same low-end switch as the figures' level
// of detail (CharacterProgressiveMeshController). Before the first frame it reads the stored
// "FPSCount" (float, default 1000: not measured yet) and sets RenderSettings::shadows:
//   above the A/B manager's MinFPSCount                 -> `quality` (High: the fine map);
//   at most MinFPSCount, above half of it               -> Low (the coarse map);
//   at most half of MinFPSCount                         -> Off.
// Without an A/B manager there is no threshold: `quality` holds. Only the drawing changes.
#include "platform/engine/Component.h"
#include "platform/render/data/Render.h"

class ShadowQualityController : public engine::Component {
public:
    engine::ShadowQuality quality = engine::ShadowQuality::High; // set in the scene

    void Start() override;
    // The quality for a measured frame rate and threshold.
    static engine::ShadowQuality For(float fpsCount, int minFpsCount, engine::ShadowQuality best);
};
