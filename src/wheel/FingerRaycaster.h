#pragma once
// FingerRaycaster: the touch input of the play area (a full-screen, invisible raycast target behind
// the menu's buttons). The first press starts the run; a drag steers the wheel: a movement of more
// than 2 pixels in one event sets the wheel's lastDeltaPos to dx * 30 / screen width, clamped to
// -0.8..0.8 (2 pixels or less stop the target); the end of a drag stops it.
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Pointer.h"

class CirlceMover;
class MainController;
class CircleStack;

class FingerRaycaster : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IBeginDragHandler,
                        public engine::IDragHandler,
                        public engine::IEndDragHandler {
public:
    engine::Ref<CirlceMover> crclMover;
    engine::Ref<MainController> cntrl; // set in the scene
    bool isWasStarted = false;
    engine::Ref<CircleStack> crclStack;

    // The controller is set by the scene; the wheel and the ring are found on creation.
    void ListWiring(engine::Wiring& wiring) const override;
    void OnCreate() override;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData& e) override;
    void OnEndDrag(const engine::PointerEventData& e) override;

    // The steering change for a movement of dx pixels on a screen `screenWidth` pixels wide.
    static float DeltaFor(float dx, float screenWidth);
    // Movements of at most this many pixels in one event stop the target.
    static constexpr float kStillPixels = 2.0f;
    // A drag across the whole screen's width moves the target this far a physics step, up to the limit.
    static constexpr float kScreenWidthDelta = 30.0f;
    static constexpr float kMaxDelta = 0.8f;
};
