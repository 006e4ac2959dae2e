/*
 * Keeps named build functions in one static map and turns them into live object trees.
 * Registration stores a shared, constant record that callers may hold on to; spawning creates the
 * root, places it, then runs the build function, all between the engine's begin and end build
 * calls.
 */
#include "platform/engine/Template.h"

#include <map>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"

namespace engine {
namespace {
std::map<std::string, TemplateRef>& Registry() {
    static auto* r = new std::map<std::string, TemplateRef>();
    return *r;
}
} // namespace

TemplateRef Templates::Register(const std::string& name, std::function<void(SceneObject&)> build) {
    auto t = std::make_shared<Template>(Template{name, std::move(build)});
    // Registering a name again replaces the map entry, but a TemplateRef taken earlier still holds
    // the old template.
    Registry()[name] = t;
    return t;
}

TemplateRef Templates::Get(const std::string& name) {
    auto it = Registry().find(name);
    if (it == Registry().end()) {
        LogError("no template named '" + name + "'");
        return nullptr;
    }
    return it->second;
}

bool Templates::Has(const std::string& name) {
    return Registry().count(name) > 0;
}
void Templates::Clear() {
    Registry().clear();
}

SceneObject* Spawn(const TemplateRef& t, Transform* parent, const Vec3& worldPosition,
                   const Quat& worldRotation) {
    if (!t) {
        LogError("Spawn: no template");
        return nullptr;
    }
    Engine::Get().BeginBuild();
    SceneObject& root = SceneObject::Create(t->name, parent);
    // Placing the root first lets the build function set children by world position against the
    // root's final placement.
    root.transform.SetPosition(worldPosition);
    root.transform.SetRotation(worldRotation);
    if (t->build) t->build(root);
    Engine::Get().EndBuild();
    return &root;
}

SceneObject* Spawn(const TemplateRef& t, const Vec3& worldPosition) {
    return Spawn(t, nullptr, worldPosition);
}

} // namespace engine
