#pragma once
// LoadSceneScript: a button component of the result scenes that loads the game scene "Main" and plays
// a click sound (when "audio" is 1).
#include "platform/audio/Audio.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class LoadSceneScript : public engine::Component {
public:
    engine::Ref<engine::AudioSource> auSource;
    engine::AudioClipRef auClip;

    // The source and the clip are set by the scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void SetScene();
    void ClickOnButtonSound();
};
