#pragma once
// PauseScreen: when the application is paused or resumed more than 1 second after the scene was
// loaded, the game freezes (time scale 0) behind the pause panel until the player taps (SetPlay).
// Within the first second nothing happens.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class PauseScreen : public engine::Component {
public:
    engine::Ref<engine::SceneObject> panelPause;

    // The panel is set by the game scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;
    void OnAppPause(bool paused) override;
    // Freezes the game behind the pause panel (time scale 0), as a pause of the application does but
    // at any time (the Esc key).
    void Pause();
    bool IsPaused() const;
    // Resumes the game: time scale 1, panel hidden.
    void SetPlay();

private:
    double loadedAt_ = 0; // unscaled time at which the scene was loaded
};
