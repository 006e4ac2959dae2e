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
    // Where the scene's depth is when it was drawn off screen (render::Renderer::sceneDepthTexture):
    // the depth texture, its pixels per framebuffer pixel, and the framebuffer position of the view's
    // lower-left corner. texture 0: the framebuffer's own depth buffer holds the scene.
    struct SceneDepth {
        unsigned texture = 0;
        float scale = 1;
        int x = 0, y = 0;
    };
    // Draws the labels over the scene of a width x height framebuffer view with the glyphs of `font`,
    // whose atlas is the GL texture `texture`, hidden where the scene lies in front of them. Returns
    // the draw calls made.
    int Draw(const std::vector<render::ProjectedLabel>& labels, const ImFont& font, unsigned texture,
             int width, int height, const SceneDepth& depth);

private:
    // With the framebuffer's depth test, and with the scene's depth texture read in the shader (linked
    // when first needed).
    unsigned program_ = 0, depthProgram_ = 0, vao_ = 0, vbo_ = 0;
    bool depthProgramTried_ = false;
    int texLocation_ = -1, depthAtlasLocation_ = -1, depthLocation_ = -1, viewLocation_ = -1,
        slackLocation_ = -1;
    std::vector<float> vertices_;
};

} // namespace present
