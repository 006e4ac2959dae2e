#pragma once
// WheelFeel: how the run answers what happens in it, watched and never touched. Once a frame it
// reads the ring, the wheel and its body and responds with what is drawn and heard only:
//   - a person joining pops (Punch) with a small burst of sparks (the rising pitch of quick joins is
//     the audio output's, see present/AudioOutput.h);
//   - a coin taken sparkles at the wheel and the run's money label punches;
//   - a member left on a wall or a bridge gives a short thud ("audio" 1 only);
//   - each multiplier block lit flashes (its lit material glows and fades, the block pops);
//   - a trampoline's launch stretches the ring and a landing squashes it (the ring holder's
//     DrawOffset, about the ring's lowest point); a wall hit and a hard landing shake the camera
//     (the camera's DrawOffset, after the follow step has placed it);
//   - a win throws confetti;
//   - while running, the member count floats above the ring (a WorldText of its own object).
// Its randomness is its own; the game's random source, physics and state are left as they were.
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"
#include "platform/ui/Graphics.h"
#include "wheel/Sparks.h"

class CirlceMover;
class CircleStack;

class WheelFeel : public engine::Component {
public:
    engine::Ref<CirlceMover> mover;
    engine::Ref<CircleStack> ring;
    engine::Ref<engine::SceneObject> holder; // the ring holder, squashed and stretched
    engine::Ref<engine::SceneObject> camera; // shaken
    engine::Ref<Sparks> sparks;
    engine::Ref<engine::Text> runMoney;     // punched on a coin
    engine::Ref<engine::AudioSource> sound; // the thud's
    engine::Ref<engine::WorldText> countLabel;
    engine::AudioClipRef thud;
    Sparks::Style joinStyle, coinStyle, confettiStyle;

    // Thresholds on the body's vertical speed (units per second).
    static constexpr float kLaunchJump = 8;    // a rise of this much in a frame is a launch
    static constexpr float kLanding = -6;      // falling faster than this, then stopped: a landing
    static constexpr float kHardLanding = -13; // ... and this fast: the camera shakes too

    // Every reference above is set by the game scene.
    void ListWiring(engine::Wiring& wiring) const override;
    void Start() override;
    void Update() override;
    // The state of the effects, for tests.
    float squash() const { return squash_; }
    float shake() const { return shake_; }
    int thuds() const { return thuds_; }

private:
    void Shake(float amount) { shake_ = std::max(shake_, amount); }
    void StepBody(float dt);
    void StepBlocks(float dt);
    void StepLabel();
    float Unit();

    std::vector<engine::Ref<engine::SceneObject>> known_; // the ring's members last frame
    engine::Ref<engine::DrawOffset> holderOffset_, cameraOffset_;
    static engine::DrawOffset* OffsetOn(engine::SceneObject& o, engine::Ref<engine::DrawOffset>& kept);
    int money_ = 0, stack_ = 0, finish_ = 0;
    bool climbing_ = false, shedding_ = false, won_ = false, running_ = false;
    float lastVy_ = 0;
    float squash_ = 0, squashSpeed_ = 0; // > 0 stretched tall, < 0 squashed flat
    float shake_ = 0, shakeTime_ = 0;
    float labelPunch_ = 0, moneyFont_ = 0;
    int thuds_ = 0;
    struct Flash {
        engine::MaterialRef material;
        engine::Color emission;
        float age = 0;
    };
    std::vector<Flash> flashes_;
    engine::SplitMix64 random_{0xfee1ull};
};
