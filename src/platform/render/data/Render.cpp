#include "platform/render/data/Render.h"

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

namespace engine {

Mat4 DrawOffset::Matrix() const {
    return glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1.0f), scale);
}

MaterialRef MakeMaterial(const std::string& name, Color color) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    return m;
}

namespace {
// Enabled cameras on active objects, in no particular order.
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*>* cameras = new std::vector<Camera*>();
    return *cameras;
}
} // namespace

void Camera::OnEnable() {
    LiveCameras().push_back(this);
}

void Camera::OnDisable() {
    std::erase(LiveCameras(), this);
}

Camera* Camera::Main() {
    // Per frame, this used to walk every object of the scene. The one live candidate is the answer;
    // with several, the scene order decides, as it always did.
    Camera* only = nullptr;
    int candidates = 0;
    for (Camera* c : LiveCameras()) {
        if (c->IsActiveAndEnabled() && c->object().tag == "MainCamera" &&
            c->object().GetComponent<Camera>() == c) {
            only = c;
            ++candidates;
        }
    }
    if (candidates <= 1) return only;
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
