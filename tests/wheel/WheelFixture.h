#pragma once
// The game scene with handles on the wheel's parts and a way to give the ring a chosen number of new
// members.
#include <vector>

#include "content/MemberTemplate.h"
#include "game/MainController.h"
#include "platform/engine/Template.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/data/Render.h"
#include "support/GameFixture.h"
#include "wheel/CircleRotator.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"
#include "wheel/ParticleController.h"

class WheelFixture : public GameFixture {
protected:
    CircleStack& ring() { return Get<CircleStack>(); }
    CirlceMover& mover() { return Get<CirlceMover>(); }
    MainController& mc() { return Get<MainController>(); }
    CircleRotator& spinner() { return Get<CircleRotator>(); }
    static ParticleController& person(engine::SceneObject* m) {
        return *m->GetComponent<ParticleController>();
    }

    // Replaces the ring's members by `n` new people (in the start formation or in ring mode). The
    // wheel stops keeping the layout up to date, so a test may place members itself.
    std::vector<engine::SceneObject*> Rebuild(int n, bool formation) {
        auto& r = ring();
        for (auto& m : r.myParticles)
            if (m) engine::SceneObject::DestroyNow(*m);
        r.myParticles.clear();
        r.isFirst = formation;
        std::vector<engine::SceneObject*> out;
        for (int i = 0; i < n; ++i) {
            engine::SceneObject* m =
                engine::Spawn(content::MemberTemplate(), nullptr, r.transform().position());
            r.AddMeOnCircle(*m);
            out.push_back(m);
        }
        r.CalculateRadius();
        mover().isRecalculate = false;
        return out;
    }
};
