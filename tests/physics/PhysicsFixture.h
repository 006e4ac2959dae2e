#pragma once
// Shared set-up for the physics tests: the engine with physics installed, builders for floor pieces,
// walls, triggers and the wheel, and a component that records the contact events it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Contact.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CylinderCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/SphereCollider.h"
#include "support/HeadlessGame.h"

namespace pwtest {

using engine::Vec3;

// Records every contact and trigger event as "begin NAME", "end NAME", "trigger NAME", where NAME is
// the other object (contacts) or the other collider's object (triggers).
struct Recorder : engine::Component {
    std::vector<std::string> events;
    std::vector<engine::Contact> begins;
    void OnContactBegin(const engine::Contact& c) override {
        events.push_back("begin " + c.other->name);
        begins.push_back(c);
    }
    void OnContactEnd(const engine::Contact& c) override { events.push_back("end " + c.other->name); }
    void OnTriggerBegin(engine::Collider& other) override {
        events.push_back("trigger " + other.object().name);
    }
    int Count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

// Drives a body like the game's wheel: forward speed set every physics step, sideways position moved
// toward a target with a move-to-position.
struct Driver : engine::Component {
    engine::RigidBody* rb = nullptr;
    float speed = 17.0f;
    float targetX = 0.0f;
    void FixedUpdate() override {
        const Vec3 v = rb->velocity();
        rb->SetVelocity(Vec3(v.x, v.y, speed));
        const Vec3 p = rb->position();
        rb->MoveTo(Vec3(engine::Lerp(p.x, targetX, 7 * 0.02f), p.y, p.z));
    }
};

class PhysicsTest : public HeadlessGame {
public:
    // The wheel: a body with frozen rotation and a cylinder (axis x) on a child object scaled
    // (2, r, r), as the game scales it with the ring's radius. Resting on a floor at y = 0 its
    // origin is at y = r.
    struct Wheel {
        engine::SceneObject* object;
        engine::SceneObject* colliderObject;
        engine::RigidBody* rb;
        engine::CylinderCollider* collider;
        Recorder* recorder;
    };

protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        engine::PhysicsWorld::Install();
    }
    engine::PhysicsWorld& world() { return engine::PhysicsWorld::Get(); }

    bool Contains(const Vec3& p, const engine::Collider* c) {
        auto hits = world().OverlapPoint(p);
        return std::find(hits.begin(), hits.end(), c) != hits.end();
    }

    // Runs engine frames until `n` more physics steps have happened.
    void Steps(int n) {
        const long long end = world().stepCount() + n;
        while (world().stepCount() < end)
            Frames(1);
    }

    // A static box with its top face at `top`, spanning z0..z1 and x -halfWidth..halfWidth, tagged.
    engine::SceneObject& Floor(const std::string& name, float z0, float z1, float top = 0.0f,
                               const std::string& tag = "floor", float halfWidth = 5.0f) {
        auto& o = engine::SceneObject::Create(name);
        o.tag = tag;
        o.transform.SetPosition(Vec3(0, top - 0.5f, (z0 + z1) * 0.5f));
        o.transform.SetLocalScale(Vec3(2 * halfWidth, 1, z1 - z0));
        o.AddComponent<engine::BoxCollider>();
        return o;
    }

    engine::SceneObject& Box(const std::string& name, const Vec3& center, const Vec3& size,
                             const std::string& tag = "Untagged") {
        auto& o = engine::SceneObject::Create(name);
        o.tag = tag;
        o.transform.SetPosition(center);
        o.AddComponent<engine::BoxCollider>().SetSize(size);
        return o;
    }

    engine::SceneObject& Trigger(const std::string& name, const Vec3& center, float radius,
                                 const std::string& tag = "money") {
        auto& o = engine::SceneObject::Create(name);
        o.tag = tag;
        o.transform.SetPosition(center);
        auto& s = o.AddComponent<engine::SphereCollider>();
        s.SetRadius(radius);
        s.SetTrigger(true);
        return o;
    }

    Wheel MakeWheel(const Vec3& position, float radius, bool driven = false) {
        auto& o = engine::SceneObject::Create("Wheel");
        o.transform.SetPosition(position);
        auto& rb = o.AddComponent<engine::RigidBody>();
        rb.SetFreezeRotation(true, true, true);
        auto& rec = o.AddComponent<Recorder>();
        auto& co = engine::SceneObject::Create("WheelCollider", o);
        co.transform.SetLocalScale(Vec3(2, radius, radius));
        auto& cyl = co.AddComponent<engine::CylinderCollider>();
        cyl.SetRadius(1.0f);
        cyl.SetWidth(1.0f);
        if (driven) o.AddComponent<Driver>().rb = &rb;
        return {&o, &co, &rb, &cyl, &rec};
    }
};

} // namespace pwtest
