#pragma once
// AudioChecker: applies the sound setting to the global volume (1 when "audio", default 1, is 1, else
// 0), before the first frame and whenever the sound toggle changes.
#include "platform/engine/SceneObject.h"

class AudioChecker : public engine::Component {
public:
    void Start() override;
    void SetAudio();
};
