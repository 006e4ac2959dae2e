#pragma once
// The game scene with handles on the wheel's parts, a way to give the ring a chosen number of new
// members, and a way to replace the level's track by pieces of a test's own.
#include <string>
#include <vector>

#include "content/LevelPieces.h"
#include "content/MemberTemplate.h"
#include "game/MainController.h"
#include "level/BrickController.h"
#include "level/LevelController.h"
#include "level/NewMapGenerator.h"
#include "level/PieceActivator.h"
#include "platform/engine/Template.h"
#include "platform/physics/BoxCollider.h"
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

    // Removes every person waiting on the track, those still asleep in pieces far ahead included.
    void ClearAllPeople() {
        for (PieceActivator* a : engine::SceneObject::FindAll<PieceActivator>())
            a->Wake();
        ClearPeople();
    }

    // Removes the level's track (its pieces with their people and money, and the finish), so a test
    // can lay its own.
    void ClearTrack() {
        std::vector<engine::SceneObject*> doomed;
        for (LevelController* l : engine::SceneObject::FindAll<LevelController>())
            doomed.push_back(&l->object());
        if (auto* gen = engine::SceneObject::FindFirst<NewMapGenerator>())
            if (gen->floorParent)
                for (engine::Transform* t : gen->floorParent->transform.children())
                    doomed.push_back(&t->object());
        for (engine::SceneObject* o : doomed)
            engine::SceneObject::DestroyNow(*o);
    }

    // Lays the catalogue piece `name` with its start at `z` (on the surface y = 0) and wakes what it
    // carries; `z` moves on to its end.
    engine::SceneObject* Lay(const std::string& name, float& z) {
        const content::PieceDef* pieceDef = content::Pieces().Find(name);
        if (!pieceDef) {
            ADD_FAILURE() << "no piece " << name;
            return nullptr;
        }
        engine::SceneObject* piece = engine::Spawn(content::PieceTemplate(name), nullptr,
                                                   {0, 0, z + static_cast<float>(pieceDef->length / 2)});
        if (auto* a = piece->GetComponent<PieceActivator>()) a->Wake();
        z += static_cast<float>(pieceDef->length);
        return piece;
    }

    // A solid box of the track: a tagged object with a box collider (and a brick for "wall" and
    // "fall"), placed by its centre.
    static engine::SceneObject& Box(const std::string& tag, engine::Vec3 center, engine::Vec3 scale) {
        auto& o = engine::SceneObject::Create(tag == "FinishWin" ? "FinishWin" : "Test" + tag);
        o.tag = tag;
        o.transform.SetPosition(center);
        o.transform.SetLocalScale(scale);
        o.AddComponent<engine::BoxCollider>();
        if (tag == "wall" || tag == "fall") o.AddComponent<BrickController>();
        return o;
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

    // A ring of `n` new members laid out as during a run (the wheel keeps the layout up to date).
    std::vector<engine::SceneObject*> RunningRing(int n) {
        auto out = Rebuild(n, false);
        mover().isRecalculate = true;
        ring().UpdateParticlePositions();
        return out;
    }
};
