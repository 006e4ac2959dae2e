#pragma once
// Surface properties of a collider, shared by every collider that holds the same pointer. A contact
// takes the combined friction and bounciness of its two colliders when its contact points are made,
// so a material set, swapped, cleared or edited at run time acts from the next step's contact points
// on (an impact already resolved in a step keeps the values it had).
#include <memory>

namespace engine {

struct PhysicsMaterial {
    // How the values of the two colliders of a contact are combined. When the two colliders ask for
    // different rules, the later one in this list wins (Average < Minimum < Multiply < Maximum).
    enum class Combine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

    float friction = 0.6f;   // Coulomb coefficient, >= 0
    float bounciness = 0.0f; // 0 (no bounce) .. 1 (elastic)
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;

    // The values every collider without a material uses.
    static const PhysicsMaterial& Default();
    // Combines two values under the rule that wins between `a` and `b`. Negative and non-finite inputs
    // count as 0; the result is never negative.
    static float CombineValues(float x, Combine a, float y, Combine b);
};

using PhysicsMaterialRef = std::shared_ptr<PhysicsMaterial>;

} // namespace engine
