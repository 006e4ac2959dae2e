#pragma once
// The world labels' text, drawn into the scene after its objects: each label is a row of glyph quads
// from the UI font, facing the screen at the label's depth, so what stands in front of a label hides
// it. A soft shadow under the glyphs keeps them readable on any colour. One draw call.
#include <vector>

#include "platform/render/gl/Renderer.h"

struct ImFont;

namespace present {

class WorldLabelPass {
public:
    // Needs the current GL context.
    bool Init();
    void Shutdown();
    // Draws the labels over the scene of a width x height framebuffer (its depth buffer intact) with
    // the glyphs of `font`, whose atlas is the GL texture `texture`. Returns the draw calls made.
    int Draw(const std::vector<render::ProjectedLabel>& labels, const ImFont& font, unsigned texture,
             int width, int height);

private:
    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int texLocation_ = -1;
    std::vector<float> vertices_;
};

} // namespace present
