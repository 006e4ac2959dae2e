#include "game/LoadSceneScript.h"

#include "game/SettingsKeys.h"
#include "platform/engine/Scene.h"
#include "platform/storage/Settings.h"

void LoadSceneScript::SetScene() {
    engine::SceneManager::LoadScene("Main");
}

void LoadSceneScript::ClickOnButtonSound() {
    if (engine::Settings::GetInt(keys::kAudio, 1) == 1 && auSource) auSource->PlayOneShot(auClip);
}
