#pragma once
// Sparks: small pieces thrown out of a point that fly, spin, shrink and are gone in well under a
// second: the burst of a person joining, the sparkle of a coin taken, the confetti of a win. A pool of
// objects made once (no object is made or removed while it plays); what is drawn only, with a random
// source of its own. One per scene; Emit picks the pool's oldest pieces when all are flying. The
// pieces are children of the component's object, which is meant to stay at the world's origin,
// unturned and unscaled: they fly in its space.
#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/render/data/Render.h"

class Sparks : public engine::Component {
public:
    struct Style {
        std::vector<engine::MaterialRef> materials; // one drawn per piece, in turn
        float speed = 6;                            // units per second, outward
        float lift = 4;                             // extra upward speed
        float gravity = 14;                         // units per second squared, downward
        float life = 0.5f;                          // seconds
        float size = 0.25f;                         // start size
        std::string mesh = "box";
    };
    int poolSize = 48;

    void Emit(const engine::Vec3& at, int count, const Style& style);
    int flying() const;

    void Start() override; // makes the pool
    void Update() override;

private:
    struct Piece {
        engine::Ref<engine::SceneObject> object;
        engine::Ref<engine::MeshRenderer> renderer;
        engine::Vec3 velocity{0}, spin{0};
        engine::Quat spinStep{1, 0, 0, 0}; // the turn of one frame of spinDt seconds
        float spinDt = -1;
        float age = 0, life = 0, size = 0, gravity = 0;
        bool flying = false;
    };
    std::vector<Piece> pieces_;
    // One bit per piece, set while it flies: a frame visits the flying pieces only, in the pool's order.
    std::vector<std::uint64_t> flyingBits_;
    size_t next_ = 0;
    engine::SplitMix64 random_{0x5a7c5ull};
    float Unit();                      // -1 .. 1
    void Step(size_t index, float dt); // one flying piece, one frame on
};
