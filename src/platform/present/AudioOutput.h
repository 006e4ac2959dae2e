#pragma once
// Sound output: every play the engine raises (engine::AudioListener::OnPlay, the global volume
// already applied) becomes a voice of the mixer, and an SDL audio device pulls the mix. Without a
// device the game runs silent after one log line.
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/audio/Audio.h"

namespace present {

// Mono voices summed with a soft limit; safe to feed from the main thread while the device's thread
// mixes.
class Mixer {
public:
    static constexpr int kMaxVoices = 24; // a further play replaces the oldest voice

    void Play(const engine::AudioClipRef& clip, float volume);
    // Writes `frames` samples; voices at their end are dropped.
    void Mix(float* out, int frames);
    int voiceCount() const;
    void Clear();

private:
    struct Voice {
        engine::AudioClipRef clip;
        size_t position = 0;
        float volume = 1;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
};

class AudioOutput {
public:
    ~AudioOutput() { Close(); }
    // Starts SDL audio and opens the default device at 44.1 kHz mono (SDL converts for the device).
    bool Open();
    void Close();
    bool isOpen() const { return device_ != 0; }
    Mixer& mixer() { return mixer_; }
    // Samples the device has pulled since it opened.
    long long framesMixed() const { return framesMixed_.load(); }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);
    Mixer mixer_;
    unsigned device_ = 0;
    int playToken_ = 0;
    bool subsystem_ = false;
    std::atomic<long long> framesMixed_{0};
};

} // namespace present
