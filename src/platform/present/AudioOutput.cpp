/*
 * Turns play requests into voices and sums them for the sound device. Open starts SDL audio and
 * subscribes to the engine's play event; from then on Play appends voices on the raising thread,
 * while the device's thread enters through Callback and has Mix advance them. The voice list is
 * what both threads share, and mutex_ guards every access to it. Close takes Open's steps back and
 * can be called repeatedly.
 */
#include "platform/present/AudioOutput.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Log.h"

namespace present {

void Mixer::Play(const engine::AudioClipRef& clip, float volume) {
    if (!clip || clip->samples.empty() || volume <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // New voices go to the back and Mix keeps the order, so the front is the oldest: a 25th play
    // cuts off the first.
    if (static_cast<int>(voices_.size()) >= kMaxVoices) voices_.erase(voices_.begin());
    voices_.push_back({clip, 0, volume});
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        const auto& s = v.clip->samples;
        // Mixes no more than the clip has left: 1000 samples at 512 frames give 512, then 488. The
        // unsigned subtraction cannot wrap, because finished voices are erased below and Play
        // refuses empty clips.
        const size_t n = std::min(static_cast<size_t>(frames), s.size() - v.position);
        for (size_t i = 0; i < n; ++i)
            out[i] += s[v.position + i] * v.volume;
        v.position += n;
    }
    std::erase_if(voices_, [](const Voice& v) { return v.position >= v.clip->samples.size(); });
    // Soft limit: transparent below 0.5, never beyond 1.
    for (int i = 0; i < frames; ++i) {
        const float x = out[i], a = std::abs(x);
        // The curve meets the straight part at 0.5 with the same slope, so there is no audible
        // corner. A sum of 1.0 becomes 0.5 + 0.5 * tanh(1), about 0.88.
        if (a > 0.5f) out[i] = std::copysign(0.5f + 0.5f * std::tanh((a - 0.5f) * 2.0f), x);
    }
}

int Mixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float));
    out->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
    out->framesMixed_ += frames;
}

bool AudioOutput::Open() {
    // A second call must not subscribe again, or each play would start two voices.
    if (device_) return true;
    // Without a sound card (no /dev/snd) the ALSA library only prints its own errors on the terminal:
    // ask the sound servers alone, unless the player chose a driver. Running silent is then expected.
    std::error_code ec;
    const bool noCard = !std::getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd", ec);
    if (noCard) SDL_SetHint(SDL_HINT_AUDIODRIVER, "pipewire,pulseaudio");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::LogAt(noCard ? engine::LogLevel::Info : engine::LogLevel::Warning,
                      std::string("audio: no audio system (") + (noCard ? "no sound card" : SDL_GetError()) +
                          "); the game runs silent");
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    // The final 0 allows no format changes, so SDL converts and Callback can count on mono floats
    // whatever the hardware uses.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        engine::LogWarning(std::string("audio: no audio device (") + SDL_GetError() +
                           "); the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    playToken_ = engine::AudioListener::OnPlay().Subscribe(
        [this](const engine::AudioClipRef& clip, float volume) { mixer_.Play(clip, volume); });
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    if (device_) {
        // Stop new plays first, then close the device, which ends the callbacks before the voices
        // are cleared.
        engine::AudioListener::OnPlay().Unsubscribe(playToken_);
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    mixer_.Clear();
}

} // namespace present
