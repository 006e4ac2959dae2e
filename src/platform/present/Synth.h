#pragma once
// The game's sound effects, synthesised at start-up (no audio files ship with the game): short,
// soft-edged tones, bells, glides and noise sweeps with a touch of room reverb.
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace present {

// The effects the game plays: "coin", "part", "tramp1", "tramp2", "superWin", "basicFinish",
// "start", "lose1", "lose2", "finishStack", "click", "person", "thud", and the variants the output
// chooses among ("coin.2", "coin.3", "person.2", "person.3", "thud.2").
const std::vector<std::string>& GameClipNames();
// The music loop (eight seconds), made with the effects.
inline constexpr const char* kMusicClip = "music";

// Mono samples (-1..1) of the named effect at `sampleRate`; an unknown name gives a soft pop.
std::vector<float> SynthesizeClip(const std::string& name, int sampleRate = 44100);

// Fills engine::AudioClips::Get(name)->samples for every game clip and for any other clip already
// asked for that is still empty.
void SynthesizeClips();

// The same in two halves, so the work can run on another thread: the clips to make (main thread),
// their samples (any thread), and handing them over (main thread; clips filled meanwhile keep theirs).
struct ClipJob {
    engine::AudioClipRef clip;
    std::string name;
    int sampleRate;
    std::vector<float> samples;
};
std::vector<ClipJob> ClipsToSynthesize();
void Synthesize(std::vector<ClipJob>& jobs);
void Deliver(std::vector<ClipJob>& jobs);

} // namespace present
