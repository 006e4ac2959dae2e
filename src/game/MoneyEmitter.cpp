/*
 * Runs the win burst as one coroutine: SetAnimation fires the animator trigger and starts the
 * routine that the constructor registered by name, and the routine paces label steps, haptics and
 * ThrowOne with its waits. The ring, mover, game controller and fade are looked up in the scene
 * and skipped when absent; the template, spawn point and animator come from the wiring.
 */
#include "game/MoneyEmitter.h"

#include "game/FadeController.h"
#include "game/MainController.h"
#include "game/MoneyPrefab.h"
#include "game/SettingsKeys.h"
#include "platform/engine/Random.h"
#include "platform/engine/Wiring.h"
#include "platform/physics/Collider.h"
#include "platform/render/data/Render.h"
#include "platform/services/Haptics.h"
#include "platform/storage/Settings.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

using engine::Ref;
using engine::SceneObject;
using engine::Vec3;

MoneyEmitter::MoneyEmitter() {
    RegisterRoutine("spawnMoney", [this] { return spawnMoney(); });
}

void MoneyEmitter::ListWiring(engine::Wiring& w) const {
    w.Need("moneyPrefab", moneyPrefab);
    w.Need("spawnPoint", spawnPoint);
    w.Need("myAnim", myAnim);
}

void MoneyEmitter::SetAnimation() {
    myAnim->SetTrigger("open");
    StartRoutine("spawnMoney");
}

engine::Routine MoneyEmitter::spawnMoney() {
    if (auto* ring = SceneObject::FindFirst<CircleStack>()) ring->StartRoutine("SetWinAnimation");
    // Looked up once, ahead of the loop, and tested on each pass because the coroutine is
    // suspended between passes.
    const Ref<CirlceMover> mover = SceneObject::FindFirst<CirlceMover>();
    co_await engine::WaitSeconds(0.4);
    for (int i = 0; i < kPieces; ++i) {
        if (mover) mover->plusTextMoney();
        if (engine::Settings::GetInt(keys::kVibro, 1) == 1) engine::Haptics::RigidImpact();
        co_await engine::WaitSeconds(0.015);
        ThrowOne();
    }
    co_await engine::WaitSeconds(2);
    if (auto* cntrl = SceneObject::FindFirst<MainController>()) cntrl->isGame = false;
    if (auto* fade = SceneObject::FindFirst<FadeController>()) fade->SetAnimOn("Win");
}

void MoneyEmitter::ThrowOne() {
    engine::Transform* parent = &spawnPoint->transform;
    const Vec3 origin = parent->position();
    SceneObject* piece = engine::Spawn(moneyPrefab, parent, origin);
    if (!piece) return;
    piece->transform.SetLocalScale(Vec3(0.001f));
    piece->transform.SetPosition(origin + Vec3(0, 1, engine::Random::Range(-0.75f, 0.75f)));
    // Switched off before SetDirection adds the rigid body and impulse, so the piece starts its
    // flight without contacts.
    if (auto* c = piece->GetComponent<engine::Collider>()) c->SetEnabled(false);
    if (auto* money = piece->GetComponent<MoneyPrefab>()) money->SetDirection();
}
