/*
 * Keeps the shared clip table and turns each play into a record and, when audible, an event. A
 * source's play goes through PlayOneShot, which scales it by the global volume held in
 * AudioListener. Music takes a separate path: SetMusic stores the clip and volume and raises its
 * event on a change.
 */
#include "platform/audio/Audio.h"

#include <algorithm>
#include <map>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace engine {
namespace {
std::map<std::string, AudioClipRef>& Clips() {
    // Allocated once and not deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static auto* m = new std::map<std::string, AudioClipRef>();
    return *m;
}
} // namespace

AudioClipRef AudioClips::Get(const std::string& name) {
    auto& m = Clips();
    auto it = m.find(name);
    if (it != m.end()) return it->second;
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    m[name] = c;
    return c;
}

std::vector<AudioClipRef> AudioClips::All() {
    std::vector<AudioClipRef> out;
    for (auto& [n, c] : Clips())
        out.push_back(c);
    return out;
}

void AudioListener::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

int AudioListener::PlayCount(const std::string& clip) {
    return static_cast<int>(
        std::count_if(plays_.begin(), plays_.end(), [&](auto& p) { return p.clip == clip; }));
}

Event<const AudioClipRef&, float>& AudioListener::OnPlay() {
    static auto* e = new Event<const AudioClipRef&, float>();
    return *e;
}

Event<const AudioClipRef&, float>& AudioListener::OnMusic() {
    static auto* e = new Event<const AudioClipRef&, float>();
    return *e;
}

void AudioListener::SetMusic(const AudioClipRef& clip, float volume) {
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (clip == music_ && volume == musicVolume_) return;
    music_ = clip;
    musicVolume_ = volume;
    OnMusic().Raise(clip, volume);
}

void AudioSource::OnCreate() {
    if (playOnCreate) Play();
}

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) return;
    const float v = volume * volumeScale * AudioListener::volume_;
    // Bounds the record: at 10001 entries the oldest 5000 go and 5001 stay, so PlayCount covers
    // just the plays still kept.
    if (AudioListener::plays_.size() > 10000)
        AudioListener::plays_.erase(AudioListener::plays_.begin(), AudioListener::plays_.begin() + 5000);
    AudioListener::plays_.push_back({c->name, object().name, v, Time::unscaledNow()});
    // A muted play is recorded above but raises no event.
    if (v > 0) AudioListener::OnPlay().Raise(c, v);
}

} // namespace engine
