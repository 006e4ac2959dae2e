#pragma once
// MoneyEmitter: the win coin burst. When the wheel reaches the finish platform, SetAnimation opens the
// emitter (trigger "open" on `myAnim`) and runs `spawnMoney`: it starts the ring's "SetWinAnimation",
// waits 0.4 s, then 50 times adds one to the run's money label (CirlceMover::plusTextMoney), plays a
// rigid haptic pulse when "vibro" is 1, waits 0.015 s (a frame) and throws one money piece out of
// `spawnPoint`; 2 s after the last piece it stops the run and fades to "Win" (the fade takes only the
// first request of a scene, so the ring's own report may come first). All waits count scaled time.
// The money pieces stay in the scene until it is unloaded.
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"

namespace engine {
class Animator;
}

class MoneyEmitter : public engine::Component {
public:
    MoneyEmitter();

    // One money piece: a MoneyPrefab and a collider, no rigid body (it gets one when thrown).
    engine::TemplateRef moneyPrefab;
    // Parent and origin of the money pieces.
    engine::Ref<engine::SceneObject> spawnPoint;
    engine::Ref<engine::Animator> myAnim;

    static constexpr int kPieces = 50;

    // The template, the spawn point and the animator are set by the game scene.
    void ListWiring(engine::Wiring& wiring) const override;
    // Opens the emitter and starts the burst (once per win, by the finish platform's contact rule).
    void SetAnimation();

private:
    engine::Routine spawnMoney();
    // One piece, a child of spawnPoint, at its position + (0, 1, r) with r in -0.75..0.75.
    void ThrowOne();
};
