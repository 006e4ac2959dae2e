#pragma once
// Punch: a short scale pop of what is drawn of an object (its DrawOffset), easing back to its own
// size: 1 + amount at once, then a damped wobble over `seconds`. Emerge: what is drawn grows from
// nothing to its size over a moment when the object is switched on during play (people and coins
// waking on the track come out of the haze instead of appearing). Neither touches the transform.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render/data/Render.h"

class Punch : public engine::Component {
public:
    // Starts (or restarts) a pop on `target`, adding this component there when it has none.
    static void On(engine::SceneObject& target, float amount, float seconds = 0.35f);
    float amount = 0.3f;
    float seconds = 0.35f;
    void Update() override;

private:
    float age_ = 0;
    engine::Ref<engine::DrawOffset> offset_;
};

// Only a later switch-on emerges: an object switched on in the frame it was made is simply there.
class Emerge : public engine::Component {
public:
    Emerge();
    float seconds = 0.35f;
    void OnEnable() override;
    void Update() override;

private:
    float age_ = 0;
    long long madeInFrame_ = 0;
    engine::Ref<engine::DrawOffset> offset_;
};
