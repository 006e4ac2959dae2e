#pragma once
// The screen the game is shown on, in window pixels (the reference layout is 720 x 1280 until the
// window says otherwise). Headless runs keep the reference size.
namespace engine {

class Screen {
public:
    static int width() { return width_; }
    static int height() { return height_; }
    static void SetSize(int w, int h) {
        if (w > 0 && h > 0) {
            width_ = w;
            height_ = h;
        }
    }
    static constexpr int kReferenceWidth = 720;
    static constexpr int kReferenceHeight = 1280;

private:
    static inline int width_ = kReferenceWidth;
    static inline int height_ = kReferenceHeight;
};

} // namespace engine
