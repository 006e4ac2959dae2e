/*
 * A routine does the waiting; the whole object goes, not just this component.
 */
#include "level/ExplosionScript.h"

#include "platform/engine/SceneObject.h"

void ExplosionScript::Start() {
    StartRoutine(despawn());
}

engine::Routine ExplosionScript::despawn() {
    co_await engine::WaitSeconds(despawnTime);
    engine::SceneObject::Destroy(object());
}
