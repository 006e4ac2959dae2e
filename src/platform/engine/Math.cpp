#include "platform/engine/Math.h"

namespace engine {

Quat AngleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat EulerToQuat(const Vec3& e) {
    // qy * qx * qz. A zero angle turns about its axis by the identity exactly, so it is left out of
    // the product (the figures' poses are mostly zeros): the result is the same, down to the last bit
    // of every non-zero component. The axes are unit already, so they are not normalised.
    Quat q(1, 0, 0, 0);
    bool any = false;
    auto turn = [&](float degrees, const Vec3& axis) {
        if (degrees == 0.0f) return;
        const Quat t = glm::angleAxis(glm::radians(degrees), axis);
        q = any ? q * t : t;
        any = true;
    };
    turn(e.y, Vec3(0, 1, 0));
    turn(e.x, Vec3(1, 0, 0));
    turn(e.z, Vec3(0, 0, 1));
    return q;
}

float NormalizeAngle(float d) {
    if (!std::isfinite(d)) return 0.0f;
    float r = std::fmod(d, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f; // fmod of a tiny negative can round up to 360
    return r;
}

Vec3 NormalizeAngles(const Vec3& d) {
    return {NormalizeAngle(d.x), NormalizeAngle(d.y), NormalizeAngle(d.z)};
}

Vec3 QuatToEuler(const Quat& qIn) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn)); // m[col][row]
    auto R = [&](int row, int col) { return m[col][row]; };
    const float s = Clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(s), y, z;
    if (std::abs(s) < 0.9999999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0;
    }
    return NormalizeAngles({glm::degrees(x), glm::degrees(y), glm::degrees(z)});
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return Quat(1, 0, 0, 0);
    Vec3 z = glm::normalize(forward);
    Vec3 x = glm::cross(up, z);
    if (glm::dot(x, x) < 1e-12f) x = glm::cross(std::abs(z.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
    x = glm::normalize(x);
    Vec3 y = glm::cross(z, x);
    return glm::quat_cast(glm::mat3(x, y, z));
}

} // namespace engine
