#pragma once
// CoinController: one coin of the offline-income animation, a UI object whose transform's local
// position is the coin's place (in its parent's local coordinates). Before the first frame it starts
// `moveOnMiddlePosition`: it waits k / 100 s (k a whole number from 0 to 49), eases toward
// middlePosition (a min(1, 8 x frame time) part of the way every 0.02 s) until within 10 units,
// pauses 1 s, plays a light haptic pulse (whatever "vibro" says), then eases toward targetPosition
// (a min(1, 5 x frame time) part, shrinking by frame time / 3 per step while its scale is above 0)
// until within 10 units, and destroys itself. The offline-income routine sets the three
// fields right after creating the coin. All waits count scaled time.
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"

class CoinController : public engine::Component {
public:
    CoinController();

    engine::Vec3 targetPosition{0, 0, 0};
    engine::Vec3 middlePosition{0, 0, 0};
    bool isUpdateTextMoney = false;

    static constexpr float kNear = 10.0f;

    void Start() override;

private:
    engine::Routine moveOnMiddlePosition();
};
