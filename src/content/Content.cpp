#include "content/Content.h"

#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"

namespace content {

void RegisterContent() {
    // The game scene until the game's own content lands: an empty "Main".
    engine::SceneManager::Register("Main", [](engine::Scene&) { engine::SceneObject::Create("Main"); });
}

} // namespace content
