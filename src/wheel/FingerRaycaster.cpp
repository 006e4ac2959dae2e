/*
 * Turns pointer events into the start of the run and into steering. A drag overwrites the wheel's
 * lastDeltaPos, which CirlceMover::FixedUpdate adds to its target at each physics step while
 * steering is on, so one event can act for several steps.
 */
#include "wheel/FingerRaycaster.h"

#include <cmath>

#include "game/MainController.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Wiring.h"
#include "wheel/CircleStack.h"
#include "wheel/CirlceMover.h"

void FingerRaycaster::OnCreate() {
    crclMover = engine::SceneObject::FindFirst<CirlceMover>();
    crclStack = engine::SceneObject::FindFirst<CircleStack>();
}

float FingerRaycaster::DeltaFor(float dx, float screenWidth) {
    // Both tests are negated so that a NaN also gives 0. On a 1080 pixel screen, 27 pixels give
    // 0.75; 54 would give 1.5 and are clamped to 0.8.
    if (!(std::abs(dx) > kStillPixels) || !(screenWidth > 0)) return 0.0f;
    return engine::Clamp(dx * kScreenWidthDelta / screenWidth, -kMaxDelta, kMaxDelta);
}

void FingerRaycaster::ListWiring(engine::Wiring& w) const {
    w.Need("cntrl", cntrl);
}

void FingerRaycaster::OnPointerDown(const engine::PointerEventData&) {
    if (isWasStarted) return;
    if (crclStack) crclStack->UpdateParticlePositions();
    cntrl->StartGame();
    isWasStarted = true;
}

void FingerRaycaster::OnBeginDrag(const engine::PointerEventData&) {}

void FingerRaycaster::OnDrag(const engine::PointerEventData& e) {
    if (crclMover) crclMover->lastDeltaPos = DeltaFor(e.delta.x, static_cast<float>(engine::Screen::width()));
}

void FingerRaycaster::OnEndDrag(const engine::PointerEventData&) {
    if (crclMover) crclMover->lastDeltaPos = 0;
}
