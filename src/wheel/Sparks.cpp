/*
 * Throws pooled pieces and moves them until their life runs out. Start has to build the pool
 * before Emit has any effect. Emit takes pieces in ring order and marks them flying, Update steps
 * the marked ones, and Step switches each off at its end. The mark is held twice, as a flag that
 * flying() counts and as a bit that Update walks, so both must change together.
 */
#include "wheel/Sparks.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

using namespace engine;

float Sparks::Unit() {
    return static_cast<float>(random_.Below(2001)) / 1000.0f - 1.0f;
}

void Sparks::Start() {
    pieces_.reserve(static_cast<size_t>(poolSize));
    for (int i = 0; i < poolSize; ++i) {
        SceneObject& o = SceneObject::Create("Spark", object());
        auto& r = o.AddComponent<MeshRenderer>();
        r.castShadows = false;
        o.SetActive(false);
        pieces_.push_back({Ref<SceneObject>(o), Ref<MeshRenderer>(r)});
    }
    // Rounded up to whole 64-bit words: 48 pieces need one word, 65 need two.
    flyingBits_.assign((pieces_.size() + 63) / 64, 0);
}

void Sparks::Emit(const Vec3& at, int count, const Style& style) {
    if (pieces_.empty() || style.materials.empty()) return;
    for (int i = 0; i < count; ++i) {
        const size_t index = next_;
        Piece& p = pieces_[index];
        // Advancing in a circle makes the next piece the one thrown longest ago, so a burst larger
        // than the pool reuses its own first pieces.
        next_ = (next_ + 1) % pieces_.size();
        if (!p.object || !p.renderer) continue;
        Vec3 dir(Unit(), Unit() * 0.5f + 0.5f, Unit());
        // A near-zero vector cannot be normalized, so it becomes straight up.
        if (glm::length(dir) < 1e-3f) dir = Vec3(0, 1, 0);
        dir = glm::normalize(dir);
        p.velocity = dir * style.speed * (0.6f + 0.4f * std::abs(Unit())) + Vec3(0, style.lift, 0);
        p.spin = Vec3(Unit(), Unit(), Unit()) * 720.0f;
        // No frame time is negative, so -1 forces Step to work out the turn for the new spin.
        p.spinDt = -1;
        p.age = 0;
        p.life = style.life * (0.75f + 0.25f * std::abs(Unit()));
        p.size = style.size;
        p.gravity = style.gravity;
        p.flying = true;
        flyingBits_[index / 64] |= std::uint64_t{1} << (index % 64);
        p.renderer->mesh = style.mesh;
        p.renderer->material = style.materials[static_cast<size_t>(i) % style.materials.size()];
        p.object->transform.SetPosition(at);
        p.object->transform.SetLocalScale(Vec3(style.size));
        p.object->SetActive(true);
    }
}

int Sparks::flying() const {
    int n = 0;
    for (const Piece& p : pieces_)
        n += p.flying;
    return n;
}

void Sparks::Update() {
    const float dt = Time::delta();
    // `bits` is a copy whose lowest set bit is cleared each round, so Step may clear the piece's
    // bit in flyingBits_ during the walk.
    for (size_t w = 0; w < flyingBits_.size(); ++w)
        for (std::uint64_t bits = flyingBits_[w]; bits; bits &= bits - 1)
            Step(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)), dt);
}

void Sparks::Step(size_t index, float dt) {
    Piece& p = pieces_[index];
    SceneObject* o = p.object.get();
    if (!o) return;
    p.age += dt;
    if (p.age >= p.life) {
        p.flying = false;
        flyingBits_[index / 64] &= ~(std::uint64_t{1} << (index % 64));
        o->SetActive(false);
        return;
    }
    p.velocity.y -= p.gravity * dt;
    // In the holder's own space (see the header): no world matrix to invert per piece.
    Transform& t = o->transform;
    t.SetLocalPosition(t.localPosition() + p.velocity * dt);
    // The quaternion is rebuilt when the frame time changes and otherwise reused.
    if (dt != p.spinDt) {
        p.spinDt = dt;
        p.spinStep = EulerToQuat(p.spin * dt);
    }
    t.SetLocalRotation(t.localRotation() * p.spinStep);
    const float k = 1.0f - p.age / p.life;
    // The square root keeps pieces large for longer: at half its life a piece still has about 0.71
    // of its size. Age is below life here, so k stays positive.
    t.SetLocalScale(Vec3(p.size * std::sqrt(k)));
}
