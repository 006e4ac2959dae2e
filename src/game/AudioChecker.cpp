/*
 * Turns the stored sound flag into listener volume, so the flag must be stored before SetAudio.
 */
#include "game/AudioChecker.h"

#include "game/SettingsKeys.h"
#include "platform/audio/Audio.h"
#include "platform/storage/Settings.h"

void AudioChecker::Start() {
    SetAudio();
}

void AudioChecker::SetAudio() {
    engine::AudioListener::SetVolume(engine::Settings::GetInt(keys::kAudio, 1) == 1 ? 1.0f : 0.0f);
}
