#include "content/LevelContent.h"

#include "platform/engine/SceneObject.h"

namespace content {

// Until the level builder lands: nothing; the game scene lays a straight floor itself.
void AddLevelObjects(engine::SceneObject&) {}

} // namespace content
