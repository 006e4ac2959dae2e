#pragma once
// The game's sound effects, synthesised at start-up (no audio files ship with the game): short,
// soft-edged tones, bells, glides and noise sweeps with a touch of room reverb.
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace present {

// The clip names the game plays: "coin", "part", "tramp1", "tramp2", "superWin", "basicFinish",
// "start", "lose1", "lose2", "finishStack", "click", "person".
const std::vector<std::string>& GameClipNames();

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
