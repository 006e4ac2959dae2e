#include "game/MoneyPrefab.h"

#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/physics/RigidBody.h"

using engine::Random;
using engine::Vec3;

void MoneyPrefab::OnCreate() {
    isMoveInDirection = false;
}

void MoneyPrefab::Start() {
    myTransform = &object();
}

void MoneyPrefab::Update() {
    if (isMoveInDirection) return;
    engine::Transform& t = myTransform ? myTransform->transform : transform();
    // A turn about the world vertical is the world Euler angle y growing (q = qy * qx * qz), without
    // the way through Euler angles and back: the physics turns the piece too, so the angles are
    // never the remembered ones.
    // Every piece turns by the same step in a frame: it is made once a frame, as Rotate would make it.
    static float stepDelta = -1;
    static engine::Quat step{1, 0, 0, 0};
    if (engine::Time::delta() != stepDelta) {
        stepDelta = engine::Time::delta();
        step = engine::AngleAxis(stepDelta * 200.0f, Vec3(0, 1, 0));
    }
    t.SetRotation(glm::normalize(step * t.rotation()));
}

void MoneyPrefab::SetDirection() {
    auto* body = GetComponent<engine::RigidBody>();
    if (!body) body = &object().AddComponent<engine::RigidBody>();
    const float x = static_cast<float>(Random::Range(-7, 7));
    const float z = static_cast<float>(Random::Range(-7, 7));
    body->AddImpulse({x, 23, z});
    const float a = static_cast<float>(Random::Range(-10, 10));
    const float b = static_cast<float>(Random::Range(-10, 10));
    const float c = static_cast<float>(Random::Range(-10, 10));
    body->SetAngularVelocity({a, b, c});
}
