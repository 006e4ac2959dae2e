#pragma once
// Angles between directions, as the wheel's rules measure them.
#include "platform/engine/Math.h"

class AngleMath {
public:
    // The unsigned angle in degrees (0..180) between two directions; 0 when either is (nearly) zero.
    static float Angle(const engine::Vec3& from, const engine::Vec3& to);
};
