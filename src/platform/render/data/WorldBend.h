#pragma once
// World bending: the renderer bends the world ahead of the camera into a curve, sideways for the
// horizontal amount and up or down for the vertical amount (0 and 0 is a straight world). The pivot
// motions change the amounts step by step; the renderer reads them every frame.
//
// A point at world position p, seen from a camera at world position c, is drawn at
//   p + (horizontal, vertical, 0) * kScale * d^2,   d = max(0, p.z - c.z - startDistance)
// so the bend grows with the square of the distance ahead along the track. With kScale = 1e-4 an
// amount of 15 shifts the track 15 units sideways 100 units ahead, and 33.75 units at 150.
// A positive horizontal amount bends toward +x (the player's right), a negative vertical one down.
//
// The amounts live on a component placed in the scene, so a scene load straightens the world; the
// static readers give the amounts of the first active, enabled one (0 without one). The vertical
// amount is drawn times verticalScale; `vertical` in the formula below is that product.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

class WorldBend : public Component {
public:
    float horizontal = 0;
    float vertical = 0;
    float startDistance = 0; // straight for this many units ahead of the camera
    // The vertical amount bends this many times as far as the horizontal one: a wave's few units
    // then read as clearly as a curve's fifteen.
    float verticalScale = 1;
    static constexpr float kScale = 1e-4f;

    // The first active, enabled WorldBend of the loaded scenes, or nullptr.
    static WorldBend* Current();
    static float Horizontal();
    static float Vertical();
    // Where the renderer draws world point `p` for a camera at `cameraPosition` (the vertex shader
    // applies the same formula), with the current amounts (the vertical one scaled) or the given ones.
    static Vec3 Apply(const Vec3& p, const Vec3& cameraPosition);
    static Vec3 Apply(const Vec3& p, const Vec3& cameraPosition, float horizontal, float vertical,
                      float startDistance = 0);
};

} // namespace engine
