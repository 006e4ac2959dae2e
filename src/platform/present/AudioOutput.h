#pragma once
// Sound output: every play the engine raises (engine::AudioListener::OnPlay, the global volume
// already applied) becomes a voice of the mixer, and an SDL audio device pulls the mix. Without a
// device the game runs silent after one log line.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Random.h"

namespace present {

// Mono voices at their own rate (pitch), a looping music voice beneath them, then headroom and a
// peak limiter: the output never passes kCeiling, however many effects overlap. Safe to feed from
// the main thread while the device's thread mixes.
class Mixer {
public:
    static constexpr int kMaxVoices = 24;    // a further play replaces the oldest voice
    static constexpr float kHeadroom = 0.6f; // the sum's gain before the limiter
    static constexpr float kCeiling = 0.89f; // about -1 dB of full scale
    static constexpr float kReleaseSeconds = 0.08f;

    // `pitch` plays the clip that much faster (and higher).
    void Play(const engine::AudioClipRef& clip, float volume, float pitch = 1.0f);
    // The music voice loops `clip` at `volume` (none, or volume 0, for silence); the same clip again
    // only changes the volume, which glides there over a quarter second.
    void SetMusic(const engine::AudioClipRef& clip, float volume);
    // Writes `frames` samples; voices at their end are dropped.
    void Mix(float* out, int frames);
    int voiceCount() const;
    void Clear();

private:
    struct Voice {
        engine::AudioClipRef clip;
        double position = 0;
        float volume = 1;
        float pitch = 1;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    engine::AudioClipRef music_;
    double musicPosition_ = 0;
    float musicVolume_ = 0, musicTarget_ = 0;
    float gain_ = 1; // the limiter's
};

// How the game's plays are voiced: a person joining soon after the last rises a semitone each time
// (back to its own pitch after a pause); coins, people and thuds pick one of their variants
// ("coin", "coin.2", ...); every other effect varies its pitch a little. A random source of its own.
class Voicing {
public:
    struct Choice {
        engine::AudioClipRef clip;
        float pitch;
    };
    Choice For(const engine::AudioClipRef& clip, double now);

    static constexpr double kJoinRun = 0.6; // seconds between joins that still count as a run
    static constexpr int kJoinSteps = 7;    // semitones at most

private:
    engine::SplitMix64 random_{0x5011dull};
    double lastJoin_ = -1e9;
    int joinStep_ = 0;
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
    Voicing voicing_;
    unsigned device_ = 0;
    int playToken_ = 0, musicToken_ = 0;
    bool subsystem_ = false;
    std::atomic<long long> framesMixed_{0};
};

} // namespace present
