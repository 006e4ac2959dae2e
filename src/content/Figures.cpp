#include "content/Figures.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

namespace content {

engine::SceneObject& BuildFigure(engine::SceneObject& parent, int model, const engine::MaterialRef& body) {
    using namespace engine;
    model = std::clamp(model, 0, kFigureModelCount - 1);
    auto& root = SceneObject::Create("Figure" + std::to_string(model), parent);
    auto& anim = root.AddComponent<Animator>();
    anim.defaultState = "idle";
    auto& spine = SceneObject::Create("spine.001", root);
    spine.transform.SetLocalPosition({0, 0.5f, 0});
    spine.transform.SetLocalScale({0.35f, 0.5f, 0.25f});
    auto& r = spine.AddComponent<MeshRenderer>();
    r.mesh = "capsule";
    r.material = body ? body : MakeMaterial("figure", Color::FromHex(0x3A7BD5));
    return root;
}

} // namespace content
