#pragma once
// Templates: named factories that build an object hierarchy (components and data included). The
// content code registers them; game code keeps them in fields (TemplateRef) where it spawns copies.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Math.h"

namespace engine {

class SceneObject;
class Transform;

struct Template {
    std::string name;
    // Fills the new root object (already named and placed) with children and components.
    std::function<void(SceneObject& root)> build;
};
using TemplateRef = std::shared_ptr<const Template>;

class Templates {
public:
    static TemplateRef Register(const std::string& name, std::function<void(SceneObject&)> build);
    // The registered template, or nullptr with a logged error.
    static TemplateRef Get(const std::string& name);
    static bool Has(const std::string& name);
    static void Clear();
};

// Builds a copy of the template under `parent` (or at the scene root) at a world position and
// rotation; its components are woken once the whole copy is built. A null template is a logged error
// and gives nullptr.
SceneObject* Spawn(const TemplateRef& t, Transform* parent, const Vec3& worldPosition,
                   const Quat& worldRotation = Quat(1, 0, 0, 0));
SceneObject* Spawn(const TemplateRef& t, const Vec3& worldPosition = Vec3(0));

} // namespace engine
