/*
 * Makes the game's sound effects and music by calculation. A recipe for each known name adds tones
 * and noise to a mono Track, may pass it through a simulated room, and ends with Finish, which
 * sets the level and hands over the samples. Filling the engine's clips takes three steps in
 * order: collect the clips that have no samples, synthesise into the jobs, then move the results
 * into the clips. The middle step works on the jobs and leaves the clips alone, so it can be run
 * apart from the other two.
 */
#include "platform/present/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "platform/audio/Audio.h"

namespace present {
namespace {

constexpr double kTau = 6.283185307179586;

// A buffer being written, with helpers that add voices at a start time.
class Track {
public:
    // The length is fixed here: whatever a voice or the room's echo would add beyond it is
    // dropped. Recipes therefore ask for more time than their notes need when an echo should ring
    // out.
    Track(int rate, double seconds) : rate_(rate), s_(static_cast<size_t>(rate * seconds), 0.0f) {}

    // Additive tone: frequency over time f(t), partials (ratio, gain, decay rate), an attack and an
    // exponential decay of the whole note.
    void Tone(double start, double length, const std::function<double(double)>& freq,
              const std::vector<std::array<double, 3>>& partials, double gain, double attack, double decay) {
        const size_t i0 = Index(start), n = static_cast<size_t>(length * rate_);
        // One running phase for each partial. Adding a step per sample, rather than computing
        // sin(f * t), keeps the wave continuous while the frequency glides; otherwise a changing f
        // would make the phase jump.
        std::vector<double> phase(partials.size(), 0.0);
        for (size_t k = 0; k < n && i0 + k < s_.size(); ++k) {
            const double t = static_cast<double>(k) / rate_;
            const double env = std::min(1.0, t / attack) * std::exp(-decay * t) * Release(t, length);
            const double f = freq(t);
            double v = 0;
            for (size_t p = 0; p < partials.size(); ++p) {
                const double pf = f * partials[p][0];
                // Partials near or above half the sample rate would fold back as false low tones.
                // At 44100 Hz the limit is 19845 Hz; a gliding partial falls silent while it is
                // above it.
                if (pf > rate_ * 0.45) continue;
                phase[p] += kTau * pf / rate_;
                v += std::sin(phase[p]) * partials[p][1] * std::exp(-partials[p][2] * t);
            }
            // Added to what is there, so overlapping notes mix. The sum may pass 1.0 at this
            // stage, because Finish scales the whole track.
            s_[i0 + k] += static_cast<float>(v * env * gain);
        }
    }
    void Note(double start, double length, double freq, const std::vector<std::array<double, 3>>& partials,
              double gain, double attack, double decay, double vibrato = 0, double vibratoRate = 5.5) {
        Tone(
            start, length,
            [=](double t) {
                // The vibrato grows from nothing to full depth over the first quarter second. A
                // depth of 0.02 swings the pitch by up to 2% either way.
                return freq * (1.0 + vibrato * std::sin(kTau * vibratoRate * t) * std::min(1.0, t * 4));
            },
            partials, gain, attack, decay);
    }
    // Filtered noise whose one-pole low-pass cut-off moves from c0 to c1 (Hz).
    void Noise(double start, double length, double c0, double c1, double gain, double attack, unsigned seed) {
        const size_t i0 = Index(start), n = static_cast<size_t>(length * rate_);
        double lp = 0, lp2 = 0;
        unsigned x = seed;
        for (size_t k = 0; k < n && i0 + k < s_.size(); ++k) {
            const double t = static_cast<double>(k) / rate_, u = t / length;
            // A fixed generator that relies on unsigned wrap-around: the same seed gives the same
            // noise, so a clip sounds alike on each run.
            x = x * 1664525u + 1013904223u;
            // Dropping the low 8 bits leaves 24, so the division gives 0 up to just under 2, and
            // the subtraction centres it on zero.
            const double white = (static_cast<double>(x >> 8) / 8388608.0) - 1.0;
            const double cut = c0 + (c1 - c0) * u;
            const double a = 1.0 - std::exp(-kTau * cut / rate_);
            // Two equal low-pass steps in a row cut the highs more steeply than one. The factor a
            // is worked out again for each sample because the cut-off moves.
            lp += a * (white - lp);
            lp2 += a * (lp - lp2);
            // Half a sine over the length: it rises from zero, peaks in the middle and returns to
            // zero, so the noise needs no separate release. A short attack has little effect,
            // since the sine is already slow to rise.
            const double env = std::min(1.0, t / attack) * std::sin(std::min(1.0, u) * kTau / 2);
            s_[i0 + k] += static_cast<float>(lp2 * env * gain);
        }
    }
    // A small room: four feedback combs and two all-passes, mixed in at `wet`.
    void Room(double wet) {
        const int combs[] = {1116, 1188, 1277, 1356}, passes[] = {556, 441};
        std::vector<float> out(s_.size(), 0.0f);
        for (int d : combs) {
            // Delays are given in samples at 44100 Hz and scaled, so the room keeps its size at
            // other rates; at 22050 Hz, 1116 becomes 558. The rate must be at least 100, or the
            // shortest delay becomes zero and the modulo below divides by it.
            const size_t delay = static_cast<size_t>(d * rate_ / 44100.0);
            std::vector<float> buf(delay, 0.0f);
            float lp = 0;
            for (size_t i = 0; i < s_.size(); ++i) {
                // This slot was last written exactly one delay ago, so reading it before
                // overwriting it gives the echo.
                const float y = buf[i % delay];
                lp = y * 0.6f + lp * 0.4f;
                // The feedback must stay below 1 for the echo to die away. The low-passed value is
                // what goes round, so each pass is duller as well as quieter.
                buf[i % delay] = s_[i] + lp * 0.72f;
                out[i] += y * 0.25f;
            }
        }
        // These run one after the other on the summed combs, each reworking the last one's output
        // in place, to blur the separate echoes together.
        for (int d : passes) {
            const size_t delay = static_cast<size_t>(d * rate_ / 44100.0);
            std::vector<float> buf(delay, 0.0f);
            for (size_t i = 0; i < out.size(); ++i) {
                const float b = buf[i % delay];
                const float y = -out[i] * 0.5f + b;
                buf[i % delay] = out[i] + b * 0.5f;
                out[i] = y;
            }
        }
        for (size_t i = 0; i < s_.size(); ++i)
            s_[i] += out[i] * static_cast<float>(wet);
    }
    // Peak to `peak`, short fades at both ends, a trimmed silent tail.
    std::vector<float> Finish(double peak) {
        // Scaling to the loudest sample means that the gains in a recipe set the balance between
        // its voices, while `peak` sets the clip's loudness. A silent track is left alone, as m
        // would be a zero divisor.
        float m = 0;
        for (float v : s_)
            m = std::max(m, std::abs(v));
        if (m > 0)
            for (float& v : s_)
                v *= static_cast<float>(peak / m);
        size_t end = s_.size();
        while (end > 0 && std::abs(s_[end - 1]) < 1e-4f)
            --end;
        s_.resize(end);
        // The fades come after the trim, so they act on the ends that will be heard. Both are
        // capped at the track's length, and an empty track skips both loops. The first and last
        // samples become exactly zero, which avoids a click.
        const size_t fadeIn = std::min(s_.size(), static_cast<size_t>(rate_ * 0.002));
        const size_t fadeOut = std::min(s_.size(), static_cast<size_t>(rate_ * 0.02));
        for (size_t i = 0; i < fadeIn; ++i)
            s_[i] *= static_cast<float>(i) / fadeIn;
        for (size_t i = 0; i < fadeOut; ++i)
            s_[s_.size() - 1 - i] *= static_cast<float>(i) / fadeOut;
        // Moves the samples out, so this must be the last call on a track.
        return std::move(s_);
    }

private:
    // A negative start counts as zero; casting a negative number to size_t would not give a usable
    // index.
    size_t Index(double t) const { return static_cast<size_t>(std::max(0.0, t) * rate_); }
    // A soft end over the last 15 ms of a note.
    static double Release(double t, double length) { return std::clamp((length - t) / 0.015, 0.0, 1.0); }

    int rate_;
    std::vector<float> s_;
};

using Partials = std::vector<std::array<double, 3>>;
// Each entry is frequency ratio, gain and extra decay per second on top of the note's own. Here
// the overtones die faster than the fundamental, whose extra decay is 0: after 0.1 s the third has
// fallen to about 37% from its own decay. The 4.2 ratio is off the harmonic series, which gives a
// metallic edge.
const Partials kBell = {{1, 1, 0}, {2, 0.35, 6}, {3, 0.12, 10}, {4.2, 0.08, 16}};
const Partials kSoft = {{1, 1, 0}, {2, 0.18, 4}, {3, 0.06, 6}};
const Partials kMarimba = {{1, 1, 0}, {4, 0.35, 30}, {10, 0.08, 60}};
const Partials kBrass = {{1, 1, 0}, {2, 0.5, 1}, {3, 0.33, 2}, {4, 0.2, 3}, {5, 0.12, 4}, {6, 0.07, 5}};
const Partials kReed = {{1, 1, 0}, {3, 0.3, 1}, {5, 0.12, 2}, {7, 0.05, 3}};

double Hz(int midi) {
    // Note 69 is 440 Hz and 12 steps double the frequency, so 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A voice-like "hup" from `base` Hz: harmonics weighted by two vowel formants, the first at `formant`.
std::vector<float> Voice(int rate, double base, double formant) {
    Track t(rate, 0.5);
    Partials voice;
    for (int k = 1; k <= 12; ++k) {
        // The weights use one fixed pitch near the start of the glide and do not follow it. For
        // base 250 and formant 750, the third harmonic is at 810 Hz, close to the first formant,
        // and weighs about 1.02. The second formant lies 500 Hz higher, and the fundamental gets
        // 0.4 extra so that the pitch stays audible.
        const double f = (base + 20) * k;
        const double w = std::exp(-std::pow((f - formant) / 260, 2)) +
                         0.6 * std::exp(-std::pow((f - formant - 500) / 300, 2)) + (k == 1 ? 0.4 : 0.0);
        voice.push_back({static_cast<double>(k), w, 0});
    }
    t.Tone(
        0.0, 0.2, [base](double x) { return base + 90 * std::min(1.0, x / 0.12); }, voice, 0.8, 0.012, 9);
    t.Room(0.1);
    return t.Finish(0.5);
}

using Recipe = std::function<std::vector<float>(int)>;

const std::map<std::string, Recipe>& Recipes() {
    static const std::map<std::string, Recipe> r = {
        {"coin",
         [](int rate) {
             Track t(rate, 0.8);
             t.Note(0.0, 0.09, Hz(83), kBell, 0.6, 0.002, 8);
             // Starts 20 ms before the first note ends, so the two overlap without a gap. The last
             // note ends at 0.52 s, which leaves 0.28 s of the track for the room.
             t.Note(0.07, 0.45, Hz(88), kBell, 0.8, 0.002, 7);
             t.Room(0.18);
             return t.Finish(0.55);
         }},
        {"coin.2",
         [](int rate) {
             Track t(rate, 0.8);
             t.Note(0.0, 0.08, Hz(84), kBell, 0.6, 0.002, 8);
             t.Note(0.065, 0.45, Hz(91), kBell, 0.75, 0.002, 7);
             t.Room(0.18);
             return t.Finish(0.5);
         }},
        {"coin.3",
         [](int rate) {
             Track t(rate, 0.8);
             t.Note(0.0, 0.07, Hz(86), kBell, 0.55, 0.002, 9);
             t.Note(0.06, 0.4, Hz(90), kBell, 0.7, 0.002, 8);
             t.Note(0.12, 0.35, Hz(95), kBell, 0.3, 0.002, 10);
             t.Room(0.18);
             return t.Finish(0.5);
         }},
        {"thud",
         [](int rate) {
             // A member set down on a wall or a bridge: a short, soft knock low down.
             Track t(rate, 0.35);
             // The pitch falls from 150 Hz to 67.5 Hz over the note, with a brief burst of noise
             // as the impact. No room is added, so the knock stays dry.
             t.Tone(
                 0.0, 0.18, [](double x) { return 150 * std::pow(0.45, x / 0.18); }, kSoft, 1.0, 0.002, 16);
             t.Noise(0.0, 0.05, 900, 300, 0.35, 0.001, 11);
             return t.Finish(0.45);
         }},
        {"thud.2",
         [](int rate) {
             Track t(rate, 0.35);
             t.Tone(
                 0.0, 0.16, [](double x) { return 125 * std::pow(0.5, x / 0.16); }, kSoft, 1.0, 0.002, 18);
             t.Noise(0.0, 0.04, 700, 250, 0.3, 0.001, 13);
             return t.Finish(0.45);
         }},
        {"music",
         [](int rate) {
             // A soft loop of eight seconds: four chords on a warm pad, a marimba walking through
             // each, and a round bass; it ends where it began, so it loops without a seam.
             const double bar = 2.0;
             Track t(rate, 4 * bar);
             const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
             // Each bass note is the lowest note of its chord an octave down: 60 becomes 48.
             // Changing a chord means changing its bass too.
             const int bass[4] = {48, 45, 41, 43};
             for (int c = 0; c < 4; ++c) {
                 const double at = c * bar;
                 for (int n : chords[c])
                     t.Note(at, bar, Hz(n), kSoft, 0.16, 0.35, 0.4, 0.004);
                 t.Note(at, bar * 0.9, Hz(bass[c]), kSoft, 0.35, 0.02, 1.2);
                 // Indexes into the current chord, a quarter second apart and an octave up. The
                 // fourth note of the first bar is 64 + 12 = 76, at 0.75 s. Notes last 0.3 s and
                 // so overlap by 50 ms; the very last would run to 8.05 s and is cut at the
                 // track's end.
                 const int walk[8] = {0, 1, 2, 1, 0, 2, 1, 2};
                 for (int k = 0; k < 8; ++k)
                     t.Note(at + k * bar / 8, 0.3, Hz(chords[c][walk[k]] + 12), kMarimba, 0.28, 0.002, 9);
             }
             return t.Finish(0.5);
         }},
        {"part",
         [](int rate) {
             Track t(rate, 0.5);
             t.Tone(
                 0.0, 0.14, [](double x) { return 420 + 900 * std::min(1.0, x / 0.07); }, kSoft, 0.9, 0.003,
                 18);
             t.Note(0.05, 0.25, Hz(93), kBell, 0.18, 0.002, 14);
             t.Room(0.12);
             return t.Finish(0.5);
         }},
        {"tramp1",
         [](int rate) {
             Track t(rate, 0.9);
             t.Tone(
                 0.0, 0.55,
                 [](double x) {
                     // The base pitch climbs steadily while an 11 Hz wobble fades. At 0.5 s the
                     // base is 246.5 Hz and the wobble has shrunk from 70 Hz to under 6.
                     return 170 * (1 + 0.9 * x) + 70 * std::sin(kTau * 11 * x) * std::exp(-5 * x);
                 },
                 kSoft, 1.0, 0.004, 4.5);
             t.Room(0.15);
             return t.Finish(0.6);
         }},
        {"tramp2",
         [](int rate) {
             Track t(rate, 0.9);
             t.Tone(
                 0.0, 0.5,
                 [](double x) {
                     return 240 * (1 + 1.1 * x) + 90 * std::sin(kTau * 14 * x) * std::exp(-6 * x);
                 },
                 kSoft, 1.0, 0.004, 5);
             t.Room(0.15);
             return t.Finish(0.6);
         }},
        {"superWin",
         [](int rate) {
             Track t(rate, 2.2);
             const int arp[] = {72, 76, 79, 84};
             for (int i = 0; i < 4; ++i)
                 t.Note(i * 0.1, 0.18, Hz(arp[i]), kBrass, 0.5, 0.01, 6);
             // The held chord enters at 0.42 s, while the last run note is still sounding until
             // 0.48 s, and it repeats the notes of the run.
             for (int n : {72, 76, 79, 84})
                 t.Note(0.42, 1.1, Hz(n), kBrass, 0.35, 0.02, 2.2, 0.006);
             const int sparkle[] = {96, 100, 103, 98, 101, 108};
             for (int i = 0; i < 6; ++i)
                 t.Note(0.45 + i * 0.09, 0.3, Hz(sparkle[i]), kBell, 0.12, 0.002, 10);
             t.Room(0.2);
             return t.Finish(0.6);
         }},
        {"basicFinish",
         [](int rate) {
             Track t(rate, 1.3);
             t.Note(0.0, 0.5, Hz(79), kBell, 0.7, 0.003, 4);
             t.Note(0.14, 0.8, Hz(84), kBell, 0.8, 0.003, 3.5);
             t.Room(0.2);
             return t.Finish(0.55);
         }},
        {"start",
         [](int rate) {
             Track t(rate, 1.0);
             t.Noise(0.0, 0.35, 300, 4000, 0.9, 0.05, 7);
             // The three notes enter at 0.12, 0.20 and 0.28 s, over the rushing noise, which
             // brightens from 300 to 4000 Hz.
             const int up[] = {72, 79, 84};
             for (int i = 0; i < 3; ++i)
                 t.Note(0.12 + i * 0.08, 0.3, Hz(up[i]), kMarimba, 0.7, 0.002, 9);
             t.Room(0.15);
             return t.Finish(0.55);
         }},
        {"lose1",
         [](int rate) {
             Track t(rate, 1.6);
             t.Note(0.0, 0.28, Hz(67), kReed, 0.7, 0.02, 1.5);
             t.Note(0.3, 0.28, Hz(66), kReed, 0.7, 0.02, 1.5);
             // Three falling semitones; the last is held longer, and its 2% vibrato at 6 Hz makes
             // it waver.
             t.Note(0.6, 0.7, Hz(65), kReed, 0.75, 0.02, 1.6, 0.02, 6);
             t.Room(0.15);
             return t.Finish(0.5);
         }},
        {"lose2",
         [](int rate) {
             Track t(rate, 1.2);
             t.Tone(
                 0.0, 0.75, [](double x) { return 560 * std::pow(0.35, x / 0.75); }, kSoft, 1.0, 0.01, 2.5);
             t.Room(0.18);
             return t.Finish(0.5);
         }},
        {"finishStack",
         [](int rate) {
             Track t(rate, 0.6);
             t.Note(0.0, 0.3, Hz(81), kMarimba, 1.0, 0.002, 12);
             t.Room(0.12);
             return t.Finish(0.5);
         }},
        {"click",
         [](int rate) {
             Track t(rate, 0.12);
             // The pitch is given directly in Hz here, not as a note number. The decay of 90
             // leaves under 3% of the level after 40 ms.
             t.Note(0.0, 0.04, 1500, kSoft, 0.6, 0.0008, 90);
             t.Noise(0.0, 0.02, 2500, 1500, 0.6, 0.001, 3);
             return t.Finish(0.4);
         }},
        {"person", [](int rate) { return Voice(rate, 250, 750); }},
        {"person.2", [](int rate) { return Voice(rate, 290, 820); }},
        {"person.3", [](int rate) { return Voice(rate, 215, 680); }},
    };
    return r;
}

std::vector<float> Pop(int rate) {
    Track t(rate, 0.3);
    t.Tone(
        0.0, 0.12, [](double x) { return 500 + 500 * std::min(1.0, x / 0.05); }, kSoft, 1.0, 0.003, 20);
    return t.Finish(0.4);
}

} // namespace

const std::vector<std::string>& GameClipNames() {
    // Names are looked up in Recipes; one added here without a recipe would sound as Pop. The
    // music is left out and requested separately in ClipsToSynthesize.
    static const std::vector<std::string> names = {
        "coin",        "part",  "tramp1", "tramp2", "superWin", "basicFinish", "start",    "lose1", "lose2",
        "finishStack", "click", "person", "coin.2", "coin.3",   "person.2",    "person.3", "thud",  "thud.2"};
    return names;
}

std::vector<float> SynthesizeClip(const std::string& name, int sampleRate) {
    auto it = Recipes().find(name);
    return it == Recipes().end() ? Pop(sampleRate) : it->second(sampleRate);
}

std::vector<ClipJob> ClipsToSynthesize() {
    std::vector<ClipJob> jobs;
    // Get is called for its effect, not its result: the clips must exist before All is walked
    // below.
    for (const std::string& name : GameClipNames())
        engine::AudioClips::Get(name);
    engine::AudioClips::Get(kMusicClip);
    // All may also hold clips with other names. Those with samples already are passed over, so
    // existing sound is not replaced.
    for (auto& clip : engine::AudioClips::All())
        if (clip->samples.empty()) jobs.push_back({clip, clip->name, clip->sampleRate, {}});
    return jobs;
}

void Synthesize(std::vector<ClipJob>& jobs) {
    for (ClipJob& j : jobs)
        j.samples = SynthesizeClip(j.name, j.sampleRate);
}

void Deliver(std::vector<ClipJob>& jobs) {
    // Checked again because a clip may have been filled since the jobs were collected; the result
    // is then left in the job. Otherwise the samples are moved, which leaves the job's own empty.
    for (ClipJob& j : jobs)
        if (j.clip->samples.empty()) j.clip->samples = std::move(j.samples);
}

void SynthesizeClips() {
    auto jobs = ClipsToSynthesize();
    Synthesize(jobs);
    Deliver(jobs);
}

} // namespace present
