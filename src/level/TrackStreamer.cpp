/*
 * Spreads the cost of a long track over the run by comparing pieces and buildings with the wheel's
 * z in each FixedUpdate. Pieces register through AddPiece and AddActivator, which share one record
 * per object, and far ones have their bodies put to sleep at once. Each step then destroys the
 * pieces left behind, wakes bodies and people that come near, and moves the range of active
 * buildings. Both lists are kept sorted by z, which lets the scans stop early. One registered
 * instance serves the scene.
 */
#include "level/TrackStreamer.h"

#include <algorithm>

#include "level/FloorConfig.h"
#include "level/PieceActivator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

using namespace engine;

namespace {
// A static inside a function is built on first use, so it does not depend on the order in which
// the program's globals are initialised.
Ref<TrackStreamer>& Instance() {
    static Ref<TrackStreamer> instance;
    return instance;
}
} // namespace

// The host matters only when there is no streamer yet; otherwise the present one is returned and
// the host ignored.
TrackStreamer& TrackStreamer::Ensure(SceneObject* host) {
    if (TrackStreamer* s = Current()) return *s;
    if (!host) host = &SceneObject::Create("TrackStreamer");
    return host->AddComponent<TrackStreamer>();
}

TrackStreamer* TrackStreamer::Current() {
    return Instance().get();
}

void TrackStreamer::OnCreate() {
    if (!Instance()) Instance() = this;
}

void TrackStreamer::OnDestroy() {
    // Only the registered streamer clears the entry, so destroying a second one does not
    // unregister the first.
    if (Instance() == this) Instance() = Ref<TrackStreamer>();
}

int TrackStreamer::sleepingPieceCount() const {
    return static_cast<int>(std::count_if(pieces_.begin(), pieces_.end(),
                                          [](const Piece& p) { return p.object && !p.bodyAwake; }));
}

TrackStreamer::Piece* TrackStreamer::Find(SceneObject& object) {
    // A piece's second registration follows its first closely: look from the back.
    for (auto it = pieces_.rbegin(); it != pieces_.rend(); ++it)
        if (it->object == &object) return &*it;
    return nullptr;
}

TrackStreamer::Piece& TrackStreamer::Insert(SceneObject& object) {
    // The activator and the config of one piece may register in either order; the second finds the
    // record the first made.
    if (Piece* p = Find(object)) return *p;
    Piece p;
    p.object = &object;
    // Read once, at registration: a piece moved later keeps its old place in the list. Pieces at
    // equal z stay in the order they came.
    p.z = object.transform.position().z;
    p.order = nextOrder_++;
    auto at = std::upper_bound(pieces_.begin(), pieces_.end(), p.z,
                               [](float z, const Piece& q) { return z < q.z; });
    return *pieces_.insert(at, std::move(p));
}

void TrackStreamer::AddPiece(FloorConfig& config) {
    Piece& p = Insert(config.object());
    p.config = &config;
    bool has = false;
    const float wheel = WheelZ(p, has);
    // Without a wheel there is no distance to judge by, so the piece stays awake.
    if (has && p.z - wheel >= bodyReach) SleepBody(p);
}

void TrackStreamer::AddActivator(PieceActivator& activator) {
    Piece& p = Insert(activator.object());
    p.activator = &activator;
}

void TrackStreamer::AddScenery(SceneObject& object, SceneObject* wheel) {
    if (wheel) sceneryWheel_ = wheel;
    Scenery s{&object, object.transform.position().z};
    auto at = std::upper_bound(scenery_.begin(), scenery_.end(), s.z,
                               [](float z, const Scenery& q) { return z < q.z; });
    scenery_.insert(at, s);
    // An insertion shifts the indices behind it, so the saved range no longer fits and the next
    // step settles the whole list. Until then the building is set by its own distance below.
    sceneryAdded_ = true;
    if (sceneryWheel_) {
        const float z = sceneryWheel_->transform.position().z;
        object.SetActive(s.z >= z - sceneryBehind && s.z < z + sceneryReach);
    }
}

float TrackStreamer::WheelZ(const Piece& p, bool& has) {
    SceneObject* wheel = p.config ? p.config->circleTransform.get() : nullptr;
    // Tells a missing wheel apart from one standing at z = 0.
    has = wheel != nullptr;
    return wheel ? wheel->transform.position().z : 0.0f;
}

void TrackStreamer::SleepBody(Piece& p) {
    if (!p.bodyAwake || !p.object) return;
    p.bodyAwake = false;
    SceneObject* carried = nullptr;
    // The activator's group is left out because it wakes at its own distance; as a sleeper it
    // would be switched on together with the body.
    if (auto* a = p.object->GetComponent<PieceActivator>()) carried = a->sleeping.get();
    for (Transform* child : std::vector<Transform*>(p.object->transform.children())) {
        SceneObject& o = child->object();
        // Parts that are already off are not recorded, so WakeBody does not switch on something
        // that was off before.
        if (&o == carried || !o.IsActiveSelf()) continue;
        // Solid parts are marked still: they stay in the physics world, as they stand, while they
        // sleep (the step does not look at them). A part holding a body stays awake: a body asleep
        // would leave the world.
        for (Collider* c : o.GetComponentsInChildren<Collider>(true)) {
            // Colliders that were still beforehand are passed over for the same reason: WakeBody
            // would clear the mark.
            if (c->IsStill() || c->attachedBody()) continue;
            c->SetStill(true);
            c->SetFarWhileAsleep(true); // no body comes within bodyReach of it before it wakes
            p.stills.emplace_back(*c);
        }
        if (!o.GetComponentsInChildren<RigidBody>(true).empty()) continue;
        p.sleepers.emplace_back(o);
        o.SetActive(false);
    }
}

void TrackStreamer::WakeBody(Piece& p) {
    if (p.bodyAwake) return;
    p.bodyAwake = true;
    // Undoes SleepBody in reverse: parts are switched on first, then the marks on their colliders
    // are lifted. Parts destroyed in the meantime are skipped.
    for (auto& o : p.sleepers)
        if (o) o->SetActive(true);
    p.sleepers.clear();
    for (auto& c : p.stills) {
        if (!c) continue;
        c->SetFarWhileAsleep(false);
        c->SetStill(false);
    }
    p.stills.clear();
}

void TrackStreamer::FixedUpdate() {
    // Drops only the destroyed entries at the front; those further in are passed over by the loops
    // until they get there.
    while (!pieces_.empty() && !pieces_.front().object)
        pieces_.pop_front();

    // Removal: the pieces whose centre the wheel has left more than kRemoveBehind behind are at the
    // front of the list.
    due_.clear();
    for (Piece& p : pieces_) {
        if (!p.object) continue;
        bool has = false;
        const float wheel = WheelZ(p, has);
        if (!has) continue;
        // Pieces further on have a larger z and are less far behind, so the scan can stop here.
        if (wheel - p.z <= FloorConfig::kRemoveBehind) break;
        if (p.config && p.config->IsActiveAndEnabled() && !p.object->IsDestroyPending()) due_.push_back(&p);
    }
    // Destroyed in the order they registered, which need not be their order by z.
    std::sort(due_.begin(), due_.end(), [](Piece* a, Piece* b) { return a->order < b->order; });
    for (Piece* p : due_)
        SceneObject::Destroy(*p->object);

    // Waking: bodies first (what a piece carries stands on them), then the people and money.
    due_.clear();
    for (Piece& p : pieces_) {
        if (!p.object || p.object->IsDestroyPending()) continue;
        bool has = false;
        const float wheel = WheelZ(p, has);
        if (!has) continue;
        const float ahead = p.z - wheel;
        const float wake = p.activator ? p.activator->wakeDistance : 0.0f;
        // Everything further on is further ahead. This counts on the pieces sharing one wheel and
        // one wakeDistance.
        if (ahead >= std::max(bodyReach, wake)) break;
        if (!p.bodyAwake && ahead < bodyReach) WakeBody(p);
        // Wake disables the activator, so this test lets it through once. With a wakeDistance of
        // 120 and the wheel at 185, a piece at z = 300 is 115 ahead and is due.
        if (p.activator && p.activator->IsActiveAndEnabled() && ahead < wake) due_.push_back(&p);
    }
    std::sort(due_.begin(), due_.end(), [](Piece* a, Piece* b) { return a->order < b->order; });
    for (Piece* p : due_)
        if (p->activator) p->activator->Wake();

    if (sceneryWheel_) StepScenery(sceneryWheel_->transform.position().z);
}

void TrackStreamer::StepScenery(float wheelZ) {
    auto bound = [&](float z) {
        return static_cast<size_t>(std::lower_bound(scenery_.begin(), scenery_.end(), z,
                                                    [](const Scenery& s, float v) { return s.z < v; }) -
                                   scenery_.begin());
    };
    // Indices of the first building in range and the first one past it; the max keeps the range
    // from turning inside out.
    const size_t from = bound(wheelZ - sceneryBehind), to = std::max(from, bound(wheelZ + sceneryReach));
    auto settle = [&](size_t a, size_t b) {
        for (size_t i = a; i < b; ++i)
            if (scenery_[i].object) scenery_[i].object->SetActive(i >= from && i < to);
    };
    if (sceneryAdded_) {
        // Buildings were added: settle them all once.
        sceneryAdded_ = false;
        settle(0, scenery_.size());
    } else {
        // The awake range moved from [sceneryFrom_, sceneryTo_) to [from, to): only its ends change.
        settle(std::min(sceneryFrom_, from), std::max(sceneryFrom_, from));
        // When [3, 8) becomes [5, 9), buildings 3 and 4 go off and 8 comes on, and the rest are
        // not touched. A jump to [10, 15) works too: 3 to 9 go off and 10 to 14 come on.
        settle(std::min(sceneryTo_, to), std::max(sceneryTo_, to));
    }
    sceneryFrom_ = from;
    sceneryTo_ = to;
}
