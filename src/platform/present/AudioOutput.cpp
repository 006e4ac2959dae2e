/*
 * Turns the engine's sound events into one mono float stream that an SDL device pulls on its own
 * thread. Subscriptions made when the device opens pass a play through Voicing, which picks a clip
 * and a pitch, and on to the Mixer; music goes to the Mixer directly. The device callback asks the
 * same Mixer for its next block, so voices, music and the limiter's gain are shared under one
 * mutex. Opening subscribes before it starts the device; closing unsubscribes and stops the device
 * before it empties the mixer.
 */
#include "platform/present/AudioOutput.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace present {

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool kBrowser = true;
#else
constexpr bool kBrowser = false;
#endif
} // namespace

void Mixer::Play(const engine::AudioClipRef& clip, float volume, float pitch) {
    // An empty clip has to stop here: Mix computes size() - 1 on an unsigned size, which would
    // wrap round to a huge last position.
    if (!clip || clip->samples.empty() || volume <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) voices_.erase(voices_.begin());
    voices_.push_back({clip, 0.0, volume, std::clamp(pitch, 0.25f, 4.0f)});
}

void Mixer::SetMusic(const engine::AudioClipRef& clip, float volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool playable = clip && !clip->samples.empty();
    if (!playable) {
        // The clip stays in place so that Mix can fade it out; asking for the same clip later goes
        // on from where it stopped.
        musicTarget_ = 0;
        return;
    }
    if (clip != music_) {
        // Another clip starts from its first sample at volume 0 and fades in, while the old one is
        // cut off at once.
        music_ = clip;
        musicPosition_ = 0;
        musicVolume_ = 0;
    }
    musicTarget_ = std::max(0.0f, volume);
}

void Mixer::Mix(float* out, int frames) {
    std::fill(out, out + frames, 0.0f);
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& v : voices_) {
        const auto& s = v.clip->samples;
        const double last = static_cast<double>(s.size() - 1);
        for (int i = 0; i < frames && v.position <= last; ++i) {
            // Linear interpolation between the two samples around the (fractional) position.
            const size_t k = static_cast<size_t>(v.position);
            const float f = static_cast<float>(v.position - static_cast<double>(k));
            const float a = s[k], b = k + 1 < s.size() ? s[k + 1] : 0.0f;
            out[i] += (a + (b - a) * f) * v.volume;
            v.position += v.pitch;
        }
    }
    std::erase_if(
        voices_, [](const Voice& v) { return v.position > static_cast<double>(v.clip->samples.size() - 1); });
    if (music_ && (musicVolume_ > 0 || musicTarget_ > 0)) {
        const auto& s = music_->samples;
        // The largest change per sample: going from 0 to 1 takes 11025 samples, a quarter second
        // at 44.1 kHz, and a smaller change proportionally less.
        const float glide = 1.0f / (0.25f * 44100.0f);
        for (int i = 0; i < frames; ++i) {
            musicVolume_ += std::clamp(musicTarget_ - musicVolume_, -glide, glide);
            out[i] += s[static_cast<size_t>(musicPosition_)] * musicVolume_;
            musicPosition_ += 1;
            if (musicPosition_ >= static_cast<double>(s.size())) musicPosition_ = 0;
        }
    }
    // Headroom, then the limiter: its gain drops at once to what keeps a sample within the ceiling
    // and recovers over the release time, so it never lets a peak through and does not pump.
    const float release = 1.0f - std::exp(-1.0f / (kReleaseSeconds * 44100.0f));
    for (int i = 0; i < frames; ++i) {
        const float x = out[i] * kHeadroom, a = std::abs(x);
        // A voice sum of 2 becomes 1.2 after the headroom, so the wanted gain is 0.89 / 1.2, about
        // 0.74, and the sample comes out at the ceiling.
        const float wanted = a > kCeiling ? kCeiling / a : 1.0f;
        gain_ = wanted < gain_ ? wanted : gain_ + (wanted - gain_) * release;
        out[i] = std::clamp(x * gain_, -kCeiling, kCeiling);
    }
}

int Mixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    voices_.clear();
    music_.reset();
    musicVolume_ = musicTarget_ = 0;
    gain_ = 1;
}

Voicing::Choice Voicing::For(const engine::AudioClipRef& clip, double now) {
    if (!clip) return {clip, 1.0f};
    const std::string& name = clip->name;
    if (name == "part") {
        // Joins at 0, 0.5 and 1.0 seconds get steps 0, 1 and 2, and the third plays at 2^(2/12),
        // about 1.12 times its pitch. The start value of lastJoin_ lies so far back that the first
        // join begins at step 0.
        joinStep_ = now - lastJoin_ <= kJoinRun ? std::min(joinStep_ + 1, kJoinSteps) : 0;
        lastJoin_ = now;
        return {clip, std::pow(2.0f, static_cast<float>(joinStep_) / 12.0f)};
    }
    // A little spread of pitch: up to 3 % either way.
    const float spread = 1.0f + (static_cast<float>(random_.Below(61)) - 30.0f) * 0.001f;
    if (name == "coin" || name == "person" || name == "thud") {
        std::vector<engine::AudioClipRef> variants{clip};
        for (const char* suffix : {".2", ".3"}) {
            auto v = engine::AudioClips::Get(name + suffix);
            // An empty clip counts as a variant that does not exist; with none found the choice is
            // the clip itself.
            if (!v->samples.empty()) variants.push_back(v);
        }
        return {variants[static_cast<size_t>(random_.Below(static_cast<int>(variants.size())))], spread};
    }
    if (name == "music") return {clip, 1.0f};
    return {clip, spread};
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    // The stream is mono, so one float is one frame: 2048 bytes make 512.
    const int frames = bytes / static_cast<int>(sizeof(float));
    out->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
    out->framesMixed_ += frames;
}

bool AudioOutput::Open() {
    if (device_) return true;
    // Without a sound card (no /dev/snd) the ALSA library only prints its own errors on the terminal:
    // ask the sound servers alone, unless the player chose a driver. Running silent is then expected.
    // (A browser has no /dev/snd and one driver of its own.)
    std::error_code ec;
    const bool noCard =
        !kBrowser && !std::getenv("SDL_AUDIODRIVER") && !std::filesystem::exists("/dev/snd", ec);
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
    // Passing 0 for the allowed changes makes SDL convert to the device's own format, so the
    // callback can count on mono floats at 44.1 kHz. The device opens paused.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        engine::LogWarning(std::string("audio: no audio device (") + SDL_GetError() +
                           "); the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    playToken_ =
        engine::AudioListener::OnPlay().Subscribe([this](const engine::AudioClipRef& clip, float volume) {
            const Voicing::Choice c = voicing_.For(clip, engine::Time::unscaledNow());
            mixer_.Play(c.clip, volume, c.pitch);
        });
    musicToken_ = engine::AudioListener::OnMusic().Subscribe(
        [this](const engine::AudioClipRef& clip, float volume) { mixer_.SetMusic(clip, volume); });
    // Music set before the subscription raised its event unheard, so its current state is fetched
    // here.
    mixer_.SetMusic(engine::AudioListener::music(), engine::AudioListener::musicVolume());
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    if (device_) {
        engine::AudioListener::OnPlay().Unsubscribe(playToken_);
        engine::AudioListener::OnMusic().Unsubscribe(musicToken_);
        // Once the device is closed SDL makes no further callback, so nothing mixes while the rest
        // is taken down.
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
