#include "wheel/Punch.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/data/Render.h"

using namespace engine;

namespace {
// The object's one DrawOffset, made once and then kept (a component added during another's hooks
// may not be found by a look-up until later).
DrawOffset& OffsetOf(SceneObject& o, Ref<DrawOffset>& kept) {
    if (!kept) {
        auto* d = o.GetComponent<DrawOffset>();
        kept = d ? d : &o.AddComponent<DrawOffset>();
    }
    return *kept;
}
} // namespace

void Punch::On(SceneObject& target, float amount, float seconds) {
    auto* p = target.GetComponent<Punch>();
    if (!p) p = &target.AddComponent<Punch>();
    p->amount = amount;
    p->seconds = std::max(seconds, 0.05f);
    p->age_ = 0;
    p->SetEnabled(true);
}

void Punch::Update() {
    age_ += Time::unscaledDelta();
    const float u = std::min(1.0f, age_ / seconds);
    // A damped wobble: starts at +amount, crosses below, settles at 1.
    const float s = 1.0f + amount * std::cos(u * 3.14159265f * 2.5f) * (1.0f - u) * (1.0f - u);
    OffsetOf(object(), offset_).scale = Vec3(s);
    if (u >= 1.0f) {
        OffsetOf(object(), offset_).scale = Vec3(1);
        SetEnabled(false);
    }
}

Emerge::Emerge() : madeInFrame_(Time::frame()) {}

void Emerge::OnEnable() {
    age_ = 0;
    if (Time::frame() <= madeInFrame_) {
        SetEnabled(false);
        return;
    }
    OffsetOf(object(), offset_).scale = Vec3(0.001f);
}

void Emerge::Update() {
    age_ += Time::unscaledDelta();
    const float u = std::min(1.0f, age_ / seconds);
    // Ease out, with a touch of overshoot.
    const float s = 1.0f - (1.0f - u) * (1.0f - u) + 0.12f * std::sin(u * 3.14159265f);
    OffsetOf(object(), offset_).scale = Vec3(std::max(s, 0.001f));
    if (u >= 1.0f) {
        OffsetOf(object(), offset_).scale = Vec3(1);
        SetEnabled(false);
    }
}
