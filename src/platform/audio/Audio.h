#pragma once
// Sound, as data: clips (named, with samples that the audio output may fill), sources that play
// them, the global volume, and a record of every play (for tests and the headless program).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples; // mono, -1..1; may stay empty where nothing is heard
    float length() const { return samples.empty() ? 0.0f : static_cast<float>(samples.size()) / sampleRate; }
};
using AudioClipRef = std::shared_ptr<AudioClip>;

// Clips by name: the content code asks for the clips it uses; the windowed program synthesises their
// samples at start-up.
class AudioClips {
public:
    // The clip of that name, made (empty) on first use.
    static AudioClipRef Get(const std::string& name);
    static std::vector<AudioClipRef> All();
};

struct AudioPlay {
    std::string clip;
    std::string source; // name of the source's object
    float volume;
    double time; // game time (unscaled)
};

class AudioListener {
public:
    // Global volume, 0..1; 0 silences everything.
    static float volume() { return volume_; }
    static void SetVolume(float v);
    static const std::vector<AudioPlay>& Plays() { return plays_; }
    static void ClearPlays() { plays_.clear(); }
    static int PlayCount(const std::string& clip);
    // Raised for each play (after the global volume is applied): the audio output mixes it in.
    static Event<const AudioClipRef&, float>& OnPlay();

    // The music: one clip looped under the effects at a volume (the global volume is the caller's to
    // apply); none or 0 is silence. A change raises OnMusic; setting the same again raises nothing.
    static void SetMusic(const AudioClipRef& clip, float volume);
    static const AudioClipRef& music() { return music_; }
    static float musicVolume() { return musicVolume_; }
    static Event<const AudioClipRef&, float>& OnMusic();

private:
    friend class AudioSource;
    static inline float volume_ = 1.0f;
    static inline std::vector<AudioPlay> plays_;
    static inline AudioClipRef music_;
    static inline float musicVolume_ = 0;
};

class AudioSource : public Component {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    bool playOnCreate = false;
    void OnCreate() override;
    // Plays `c` once, mixed with whatever else plays.
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    void Play() { PlayOneShot(clip); }
};

} // namespace engine
