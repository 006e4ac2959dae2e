#include "level/FloorConfig.h"

#include "level/TrackStreamer.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {
// The wheel, shared by every piece of the scene: one look-up per scene instead of one per piece.
Ref<SceneObject>& CachedWheel() {
    static Ref<SceneObject> wheel;
    return wheel;
}
} // namespace

void FloorConfig::Start() {
    myTransform = &object();
    if (!circleTransform) {
        Ref<SceneObject>& cached = CachedWheel();
        if (!cached) {
            if (auto* mover = SceneObject::FindFirst<CirlceMover>()) cached = &mover->object();
        }
        circleTransform = cached;
    }
    TrackStreamer::Ensure().AddPiece(*this);
}
