#include "platform/render/data/Render.h"

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace engine {

MaterialRef MakeMaterial(const std::string& name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    return m;
}

Camera* Camera::Main() {
    for (SceneObject* o : SceneObject::FindAllByTag("MainCamera"))
        if (auto* c = o->GetComponent<Camera>(); c && c->IsActiveAndEnabled()) return c;
    return nullptr;
}

void Animator::OnCreate() {
    if (state_.empty()) {
        state_ = defaultState;
        stateStart_ = Time::now();
    }
}

void Animator::SetTrigger(const std::string& trigger) {
    if (triggers_.size() > 256) triggers_.erase(triggers_.begin(), triggers_.begin() + 128);
    triggers_.push_back(trigger);
    std::string target = trigger;
    for (auto& [t, s] : transitions)
        if (t == trigger) target = s;
    Play(target);
}

void Animator::Play(const std::string& state) {
    previous_ = state_;
    state_ = state;
    stateStart_ = Time::now();
}

} // namespace engine
