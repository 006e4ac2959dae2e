/*
 * Two independent handlers, one for the click sound and one for the scene change; a caller wanting
 * both plays the sound first, as LoseLevelUI does.
 */
#include "game/LoadSceneScript.h"

#include "game/SettingsKeys.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Wiring.h"
#include "platform/storage/Settings.h"

void LoadSceneScript::ListWiring(engine::Wiring& w) const {
    w.Need("auSource", auSource);
    w.Need("auClip", auClip);
}

void LoadSceneScript::SetScene() {
    engine::SceneManager::LoadScene("Main");
}

void LoadSceneScript::ClickOnButtonSound() {
    if (engine::Settings::GetInt(keys::kAudio, 1) == 1) auSource->PlayOneShot(auClip);
}
