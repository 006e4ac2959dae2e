// Sound: the synthesised effects, the mixer, and the SDL output (the dummy driver in tests).
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/present/AudioOutput.h"
#include "platform/present/Synth.h"
#include "support/HeadlessGame.h"

using namespace engine;
using present::Mixer;

namespace {

// The tests follow a sound from synthesised samples through the mixer and the choice of pitch and
// variant to the SDL device. All but the last two run without a device: they call Mix directly,
// which moves the voices on by the number of frames asked for. This helper wraps hand-made samples
// in a named clip, so expected output can be worked out by hand, with Mixer::kHeadroom as a factor
// on every mix the limiter leaves alone. The last two tests open a real output, whose driver comes
// from SDL_AUDIODRIVER.
AudioClipRef Clip(const std::string& name, std::vector<float> samples) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples = std::move(samples);
    return c;
}

TEST(Synth, EveryGameClipIsAShortSoftEdgedSound) {
    // Pins the number of clips, so adding or dropping one fails here until the count is updated.
    ASSERT_EQ(present::GameClipNames().size(), 18u);
    for (const std::string& name : present::GameClipNames()) {
        SCOPED_TRACE(name);
        const auto s = present::SynthesizeClip(name, 44100);
        ASSERT_FALSE(s.empty());
        const double seconds = s.size() / 44100.0;
        EXPECT_GT(seconds, 0.03);
        EXPECT_LT(seconds, 2.5);
        float peak = 0;
        // Sums of squared samples for the first and second half; a sound that dies away has less
        // in the second.
        double energyHead = 0, energyTail = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            ASSERT_TRUE(std::isfinite(s[i]));
            peak = std::max(peak, std::abs(s[i]));
            (i < s.size() / 2 ? energyHead : energyTail) += double(s[i]) * s[i];
        }
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.6f); // headroom for several at once
        EXPECT_LT(std::abs(s.front()), 0.02f) << "starts without a click";
        EXPECT_LT(std::abs(s.back()), 0.02f) << "ends without a click";
        EXPECT_LT(energyTail, energyHead) << "dies away";
    }
}

TEST(Synth, FillsTheGameClipsAndAnyOtherEmptyClip) {
    // Get hands out shared clips, so both are emptied first; samples left by an earlier test would
    // let the checks pass with nothing synthesised.
    auto other = AudioClips::Get("synthTestOther");
    other->samples.clear();
    auto coin = AudioClips::Get("coin");
    coin->samples.clear();
    present::SynthesizeClips();
    EXPECT_FALSE(coin->samples.empty());
    EXPECT_FALSE(other->samples.empty());
    // A clip that already has samples keeps them.
    other->samples = {0.1f};
    // One sample is far shorter than any synthesised sound, so a size still at 1 proves the clip
    // was not refilled.
    present::SynthesizeClips();
    EXPECT_EQ(other->samples.size(), 1u);
}

TEST(Mixer, SumsVoicesAtTheirVolumeAndDropsFinishedOnes) {
    Mixer m;
    m.Play(Clip("a", {0.2f, 0.2f, 0.2f}), 1.0f);
    m.Play(Clip("b", {0.1f}), 0.5f);
    m.Play(Clip("silent", {0.3f}), 0.0f);
    m.Play(Clip("empty", {}), 1.0f);
    // Four plays give two voices: a zero volume or an empty clip never takes one.
    EXPECT_EQ(m.voiceCount(), 2);
    float out[4];
    m.Mix(out, 4);
    // The first frame has both voices, 0.2 * 1.0 + 0.1 * 0.5 = 0.25. The second clip is then used
    // up, the first lasts two more frames, and the fourth frame is silent.
    EXPECT_FLOAT_EQ(out[0], 0.25f * Mixer::kHeadroom);
    EXPECT_FLOAT_EQ(out[1], 0.2f * Mixer::kHeadroom);
    EXPECT_FLOAT_EQ(out[2], 0.2f * Mixer::kHeadroom);
    EXPECT_FLOAT_EQ(out[3], 0.0f);
    EXPECT_EQ(m.voiceCount(), 0);
}

TEST(Mixer, LimitsLoudMixesAndVoices) {
    Mixer m;
    // Five plays more than the cap, each at 0.9, so the raw sum lies far above the ceiling.
    for (int i = 0; i < Mixer::kMaxVoices + 5; ++i)
        m.Play(Clip("loud", std::vector<float>(8, 0.9f)), 1.0f);
    EXPECT_EQ(m.voiceCount(), Mixer::kMaxVoices);
    float out[8];
    m.Mix(out, 8);
    for (float v : out) {
        // The limit has to hold from the very first sample, with no overshoot while the limiter
        // reacts, yet stay within 0.01 of the ceiling so loud mixes are not pushed down too far.
        EXPECT_LE(v, Mixer::kCeiling);
        EXPECT_GT(v, Mixer::kCeiling - 0.01f);
    }
    // The limiter lets go again over its release time; a quiet mix then passes with headroom only.
    std::vector<float> rest(44100);
    // One second of silence at 44100 frames a second; the loud clips, eight samples long, ended in
    // the mix before.
    m.Mix(rest.data(), static_cast<int>(rest.size()));
    m.Play(Clip("quiet", {0.4f, -0.4f}), 1.0f);
    m.Mix(out, 2);
    EXPECT_NEAR(out[0], 0.4f * Mixer::kHeadroom, 1e-4f) << "quiet mixes pass unchanged but for the headroom";
    EXPECT_NEAR(out[1], -0.4f * Mixer::kHeadroom, 1e-4f);
}

// The loudest overlap the game can make: every effect at once at full volume, a second coin and join
// a frame later, over the music. The mix stays under the ceiling, well short of full scale.
TEST(Mixer, TheLoudestOverlapNeverClips) {
    Mixer m;
    std::vector<AudioClipRef> clips;
    for (const std::string& name : present::GameClipNames())
        clips.push_back(Clip(name, present::SynthesizeClip(name, 44100)));
    m.SetMusic(Clip("music", present::SynthesizeClip(present::kMusicClip, 44100)), 1.0f);
    std::vector<float> out(44100 * 3);
    float peak = 0;
    int fullScale = 0;
    // Mixes in blocks of 512 frames as a device would ask for them; the 132300 frames make 258
    // full blocks and a last one of 204, hence the min.
    for (size_t at = 0; at < out.size(); at += 512) {
        // Every clip starts at frame 0 and again at frame 1024, about 23 ms later. The second set
        // is pitched up to 1.06, so the copies do not simply line up with the first.
        if (at == 0 || at == 512 * 2)
            for (const auto& c : clips)
                m.Play(c, 1.0f, at == 0 ? 1.0f : 1.06f);
        m.Mix(out.data() + at, static_cast<int>(std::min<size_t>(512, out.size() - at)));
    }
    for (float v : out) {
        peak = std::max(peak, std::abs(v));
        fullScale += std::abs(v) >= 0.999f;
    }
    EXPECT_LE(peak, Mixer::kCeiling);
    EXPECT_GT(peak, 0.5f) << "loud is still loud";
    EXPECT_EQ(fullScale, 0);
}

TEST(Mixer, PitchPlaysFasterAndMusicLoops) {
    Mixer m;
    // At pitch 2 every second sample is read: 0.0, 0.2 and 0.4, so five samples are spent in three
    // frames.
    m.Play(Clip("ramp", {0.0f, 0.1f, 0.2f, 0.3f, 0.4f}), 1.0f, 2.0f);
    float out[4];
    m.Mix(out, 4);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.2f * Mixer::kHeadroom, 1e-5f);
    EXPECT_NEAR(out[2], 0.4f * Mixer::kHeadroom, 1e-5f);
    EXPECT_EQ(m.voiceCount(), 0) << "twice as fast, done in half the time";
    // The music loops its clip and glides in from silence.
    m.SetMusic(Clip("loop", std::vector<float>(100, 0.5f)), 0.5f);
    std::vector<float> music(44100);
    // The 100-sample clip has to repeat 441 times to fill this second. By its end the glide has
    // reached 0.5 * 0.5 = 0.25 before headroom.
    m.Mix(music.data(), static_cast<int>(music.size()));
    EXPECT_LT(music[10], 0.01f);
    EXPECT_NEAR(music.back(), 0.25f * Mixer::kHeadroom, 1e-3f);
    // A null clip stops the music. The buffer still holds the earlier mix, so a last sample near
    // zero also shows that Mix overwrites its output and does not add to it.
    m.SetMusic(nullptr, 0);
    m.Mix(music.data(), static_cast<int>(music.size()));
    EXPECT_NEAR(music.back(), 0.0f, 1e-4f);
}

TEST(Voicing, QuickJoinsRiseAndOtherEffectsVary) {
    present::Voicing v;
    auto part = AudioClips::Get("part");
    std::vector<float> pitches;
    pitches.reserve(10);
    // Ten joins 0.3 s apart, from 1.0 to 3.7 s, close enough together to count as one run.
    for (int i = 0; i < 10; ++i)
        pitches.push_back(v.For(part, 1.0 + 0.3 * i).pitch);
    EXPECT_FLOAT_EQ(pitches[0], 1.0f);
    // Each quick join is a semitone above the one before, a factor of about 1.0595, up to
    // kJoinSteps semitones.
    for (int i = 1; i <= present::Voicing::kJoinSteps; ++i)
        EXPECT_NEAR(pitches[i], std::pow(2.0f, i / 12.0f), 1e-5f);
    EXPECT_FLOAT_EQ(pitches[9], pitches[present::Voicing::kJoinSteps]) << "rises no further";
    // The last join was at 3.7 s, so this one follows a gap of 6.3 s.
    EXPECT_FLOAT_EQ(v.For(part, 10.0).pitch, 1.0f) << "after a pause, back to its own pitch";
    // Coins choose among their variants, each a little off pitch.
    for (const char* name : {"coin", "coin.2", "coin.3"})
        AudioClips::Get(name)->samples = {0.1f};
    std::set<std::string> chosen;
    std::set<float> spread;
    // Sixty picks give each of the three variants ample chance to turn up.
    for (int i = 0; i < 60; ++i) {
        const auto c = v.For(AudioClips::Get("coin"), 20.0 + i);
        chosen.insert(c.clip->name);
        spread.insert(c.pitch);
        EXPECT_NEAR(c.pitch, 1.0f, 0.031f);
    }
    EXPECT_EQ(chosen.size(), 3u);
    EXPECT_GT(spread.size(), 5u);
}

class AudioOutputTest : public HeadlessGame {};

TEST_F(AudioOutputTest, DummyDeviceMixesTheGamesPlays) {
    present::AudioOutput out;
    ASSERT_TRUE(out.Open()) << "SDL_AUDIODRIVER=dummy opens a device";
    SceneManager::ClearRegistry();
    SceneManager::Register("Sound",
                           [](Scene&) { SceneObject::Create("speaker").AddComponent<AudioSource>(); });
    LoadScene("Sound");
    Frames(1);
    // Five seconds long, so the device, which is already pulling frames, cannot finish the voice
    // before it is counted.
    auto clip = Clip("long", std::vector<float>(44100 * 5, 0.1f));
    SceneObject::FindByName("speaker")->GetComponent<AudioSource>()->PlayOneShot(clip);
    EXPECT_EQ(out.mixer().voiceCount(), 1);
    // The device mixes in its own time, so the test polls; the deadline turns a device that never
    // pulls into a failure, not a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (out.framesMixed() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(out.framesMixed(), 0) << "the device pulls the mix";
    out.Close();
    EXPECT_FALSE(out.isOpen());
    // Plays after closing reach nobody.
    SceneObject::FindByName("speaker")->GetComponent<AudioSource>()->PlayOneShot(clip);
    // The five-second clip was still playing at Close, so zero also shows that closing left no
    // voice behind.
    EXPECT_EQ(out.mixer().voiceCount(), 0);
}

TEST_F(AudioOutputTest, NoDeviceMeansSilenceAndOneLogLine) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards that pointer is
    // only compared with null.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    // The log count runs on across tests, so only the difference is checked.
    const int warnings = LogCount(LogLevel::Warning);
    present::AudioOutput out;
    EXPECT_FALSE(out.Open());
    EXPECT_FALSE(out.isOpen());
    EXPECT_EQ(LogCount(LogLevel::Warning), warnings + 1);
    // Puts the driver back for later tests in this process; a variable that was unset is removed
    // again, not left as an empty string.
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

} // namespace
