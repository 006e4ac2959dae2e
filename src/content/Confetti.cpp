/*
 * Throws a burst of coloured pieces over the screen and fades them out, driven by one component on
 * its own canvas. Start draws each piece's launch values once; Step then computes its place from
 * age_ alone, so no error builds up between frames. The fixed seed makes every burst alike.
 */
#include "content/Confetti.h"

#include <cmath>
#include <vector>

#include "content/MainScene.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"

using namespace engine;

namespace content {
namespace {

class UiConfetti : public Component {
public:
    static constexpr int kPieces = 44;
    static constexpr float kSeconds = 3.2f;
    void Start() override {
        SplitMix64 random(0xc0f3ull);
        // Below(2001) gives 0 to 2000, so this spans -1 to 1: a draw of 500 gives -0.5.
        auto unit = [&] { return static_cast<float>(random.Below(2001)) / 1000.0f - 1.0f; };
        const Color colours[] = {Color::FromHex(0xFF5A5F), Color::FromHex(0x3A86FF), Color::FromHex(0xFFBE0B),
                                 Color::FromHex(0x8AC926), Color::FromHex(0xFF70A6), Color::White()};
        for (int i = 0; i < kPieces; ++i) {
            auto& o = SceneObject::Create("Piece", object());
            auto& rect = o.AddComponent<UIRect>();
            rect.anchorMin = rect.anchorMax = Vec2(0, 0);
            auto& img = o.AddComponent<Image>();
            img.color = colours[i % 6];
            img.shape = i % 3 == 0 ? ImageShape::Circle : ImageShape::Rect;
            img.raycastTarget = false;
            // Odd pieces start at x 560 and lean left, even ones at x 160 and lean right.
            const float side = i % 2 ? 1.0f : -1.0f;
            pieces_.push_back({Ref<UIRect>(rect), Ref<Image>(img), Vec2(360 + side * 200, 330),
                               Vec2(side * -150 + unit() * 260, -700 - 400 * std::abs(unit())),
                               6.0f + 4.0f * std::abs(unit()), unit() * 6.28f, 12 + 8 * std::abs(unit())});
        }
        Step();
    }
    void Update() override {
        // Unscaled time keeps the pieces moving while the time scale is zero.
        age_ += Time::unscaledDelta();
        Step();
        if (age_ > kSeconds) object().SetActive(false);
    }

private:
    struct Piece {
        Ref<UIRect> rect;
        Ref<Image> image;
        Vec2 from, velocity;
        float flutter, phase, size;
    };
    void Step() {
        const float t = age_;
        for (Piece& p : pieces_) {
            if (!p.rect || !p.image) continue;
            // Thrown up, slowed by the air, then drifting down with a sway.
            const float drag = 1.0f - std::exp(-2.2f * t);
            // Speed decays as e^(-2.2t), so the throw covers at most velocity / 2.2: -700 rises
            // about 318 before the growing fall term wins.
            const Vec2 at =
                p.from + p.velocity * (drag / 2.2f) +
                Vec2(std::sin(t * p.flutter + p.phase) * 26.0f, 260.0f * t * t * 0.5f + 120.0f * t);
            p.rect->anchoredPosition = at;
            const float turn = std::abs(std::cos(t * p.flutter * 0.7f + p.phase));
            p.rect->sizeDelta = Vec2(p.size * (0.3f + 0.7f * turn), p.size * 1.4f);
            // Opaque until 2.7 s, then linear to zero at 3.2 s; at 2.95 s alpha is 0.5.
            p.image->color.a = std::clamp((kSeconds - t) * 2.0f, 0.0f, 1.0f);
        }
    }
    std::vector<Piece> pieces_;
    float age_ = 0;
};

} // namespace

void AddUiConfetti() {
    auto& canvas = ui::Canvas("ConfettiCanvas", 5);
    canvas.AddComponent<UiConfetti>();
}

} // namespace content
