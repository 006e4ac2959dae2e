/*
 * Pauses by changing the time scale and the panel together; IsPaused looks only at the panel, so
 * the two must stay in step.
 */
#include "game/PauseScreen.h"

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/engine/Wiring.h"

void PauseScreen::ListWiring(engine::Wiring& w) const {
    w.Need("panelPause", panelPause);
}

void PauseScreen::OnCreate() {
    // Unscaled, because scaled time stands still while the scale is 0.
    loadedAt_ = engine::Time::unscaledNow();
}

void PauseScreen::OnAppPause(bool paused) {
    if (engine::Time::unscaledNow() - loadedAt_ <= 1.0) return;
    Pause();
    engine::Log(std::string("application paused: ") + (paused ? "true" : "false"));
}

void PauseScreen::SetPlay() {
    engine::Time::SetScale(1);
    panelPause->SetActive(false);
}

void PauseScreen::Pause() {
    engine::Time::SetScale(0);
    panelPause->SetActive(true);
}

bool PauseScreen::IsPaused() const {
    return panelPause->IsActiveSelf();
}
