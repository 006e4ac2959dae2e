#pragma once
// Hierarchy and list helpers. ClearAllChild destroys every direct child's object with the deferred
// destroy (they vanish at the end of the frame; the child count stays until then); grandchildren go
// with their parents. The same overloads stand in Quorvex::Utils::ObjectUtils.
#include <chrono>
#include <utility>
#include <vector>

#include "platform/engine/Random.h"

namespace engine {
class SceneObject;
class Transform;
class UIRect;
} // namespace engine

namespace Quorvex {

class Extensions {
public:
    static void ClearAllChild(engine::SceneObject& object);
    static void ClearAllChild(engine::Transform& transform);
    static void ClearAllChild(engine::UIRect& rect);

    // Backward Fisher-Yates with a new generator seeded from the millisecond tick count (two calls in
    // the same millisecond shuffle alike). Lists of 0 or 1 elements draw no number.
    template <class List> static void Shuffle(List& list) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        engine::SplitMix64 rng(static_cast<std::uint64_t>(ms));
        ShuffleWith(list, rng);
    }
    template <class List> static void ShuffleWith(List& list, engine::SplitMix64& rng) {
        int n = static_cast<int>(list.size());
        while (n > 1) {
            const int k = rng.Below(n);
            n -= 1;
            using std::swap;
            swap(list[k], list[n]);
        }
    }
};

namespace Utils {
class ObjectUtils {
public:
    static void ClearAllChild(engine::SceneObject& object) { Extensions::ClearAllChild(object); }
    static void ClearAllChild(engine::Transform& transform) { Extensions::ClearAllChild(transform); }
    static void ClearAllChild(engine::UIRect& rect) { Extensions::ClearAllChild(rect); }
};
} // namespace Utils

} // namespace Quorvex
