#pragma once
// On effect objects: the object removes itself `despawnTime` seconds (scaled time) after its first
// frame, so a slowed game keeps it longer.
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

class ExplosionScript : public engine::Component {
public:
    float despawnTime = 10.0f;

    void Start() override;

private:
    engine::Routine despawn();
};
