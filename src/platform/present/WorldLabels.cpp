/*
 * Turns projected labels into one batch of textured triangles on the CPU and draws them blended.
 * Init links the plain program and records the vertex layout, and Draw does nothing until that has
 * succeeded. One fragment source gives two programs: the plain one relies on the framebuffer's
 * depth test, while the other, linked by the first Draw that needs it, compares depths itself.
 * Both use the same vertex buffer, refilled from vertices_.
 */
#include "platform/present/WorldLabels.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <string>

#include "platform/engine/Log.h"
#include "platform/present/UiDrawer.h"
#include "platform/render/gl/Gl.h"

namespace present {

using engine::Vec2;

namespace {

// Positions arrive already projected, so w is 1 and depth runs linearly across a glyph.
const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos, 1.0);
}
)";

// Only alpha comes from the atlas; the colour is the vertex's, so the shadow can reuse the same
// glyphs.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
#ifdef SCENE_DEPTH
uniform sampler2D uSceneDepth;
uniform vec4 uView;    // the view's lower-left corner in framebuffer pixels, one over its size
uniform float uSlack;  // half a depth texel in framebuffer pixels, and a little more
#endif
void main() {
#ifdef SCENE_DEPTH
    // The scene's depth was drawn at fewer pixels: its nearest texel centre lies up to half a texel
    // away, so a label painted on a slope is given that much of its own depth change as slack.
    float scene = texture(uSceneDepth, (gl_FragCoord.xy - uView.xy) * uView.zw).r;
    float slack = fwidth(gl_FragCoord.z) * uSlack + 1e-6;
    if (gl_FragCoord.z > scene + slack) discard;
#endif
    fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).a);
}
)";

} // namespace

bool WorldLabelPass::Init() {
    program_ = render::LinkProgram(kVertex, kFragment, "world labels");
    if (!program_) return false;
    texLocation_ = glGetUniformLocation(program_, "uAtlas");
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Nine floats a vertex: position from 0, atlas coordinates from 3, colour from 5. The shader's
    // locations, the order in put and the vertex count in Draw all depend on it.
    const GLsizei stride = 9 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    glBindVertexArray(0);
    vao_ = vao;
    vbo_ = vbo;
    return true;
}

// Needs the GL context still current. Clearing the tried flag lets a later Init and Draw link the
// depth program again.
void WorldLabelPass::Shutdown() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    if (depthProgram_) glDeleteProgram(depthProgram_);
    vbo_ = vao_ = program_ = depthProgram_ = 0;
    depthProgramTried_ = false;
}

int WorldLabelPass::Draw(const std::vector<render::ProjectedLabel>& labels, const ImFont& font,
                         unsigned texture, int width, int height, const SceneDepth& scene) {
    if (!program_ || labels.empty() || width <= 0 || height <= 0) return 0;
    vertices_.clear();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Pixel y runs down and clip y up, hence the flip: in an 800 x 600 view, pixel (200, 150)
    // becomes (-0.5, 0.5).
    auto put = [&](Vec2 px, float z, float u, float v, const engine::Color& c) {
        vertices_.insert(vertices_.end(), {px.x / w * 2 - 1, 1 - px.y / h * 2, z, u, v, c.r, c.g, c.b, c.a});
    };
    for (const auto& l : labels) {
        const float size = l.lineHeight * h;
        // Besides dropping text too small to read, this keeps a zero size out of the shadow's
        // division below.
        if (size < 3) continue;
        const char* a = l.text.c_str();
        // Glyph geometry in lines (the font's pixel size is one line), from the label's centre.
        const float inv = 1.0f / font.FontSize;
        const float textW = font.CalcTextSizeA(font.FontSize, FLT_MAX, 0, a, a + l.text.size()).x * inv;
        const Vec2 centre(l.position.x * w, l.position.y * h);
        // Pixels and depth at a point (x right, y down, in lines from the centre): along the screen for
        // a billboard, along the surface's projected axes for a painted label.
        const Vec2 right = l.planar ? Vec2(l.right.x * w, l.right.y * h) : Vec2(size, 0);
        // A painted label's two axes may differ in length and need not be at right angles on
        // screen, which is what foreshortens its glyphs.
        const Vec2 down = l.planar ? Vec2(l.down.x * w, l.down.y * h) : Vec2(0, size);
        const float dzRight = l.planar ? l.ndcDepthRight : 0.0f, dzDown = l.planar ? l.ndcDepthDown : 0.0f;
        auto at = [&](float x, float y) { return centre + right * x + down * y; };
        auto depth = [&](float x, float y) { return l.ndcDepth + dzRight * x + dzDown * y; };
        const float shadow = std::max(1.0f, size * 0.06f) / size; // in lines
        const engine::Color shade(0, 0, 0, 0.6f * l.color.a * l.visibility);
        for (int pass = 0; pass < 2; ++pass) {
            const float d = pass == 0 ? shadow : 0.0f;
            const engine::Color& c = pass == 0 ? shade : l.color;
            float x = -textW * 0.5f;
            for (unsigned cp : DecodeUtf8(l.text)) {
                // ImWchar may have only 16 bits, so a higher code point becomes the replacement
                // character instead of being cut to an unrelated one.
                const ImFontGlyph* g = font.FindGlyph(static_cast<ImWchar>(cp > 0xFFFF ? 0xFFFD : cp));
                if (!g) continue;
                // A space has no quad but still advances x.
                if (g->Visible) {
                    const float x0 = x + g->X0 * inv + d, x1 = x + g->X1 * inv + d;
                    const float y0 = g->Y0 * inv - 0.5f + d, y1 = g->Y1 * inv - 0.5f + d;
                    // The shadow goes first; the glyphs at the same depth pass the depth test over it.
                    put(at(x0, y0), depth(x0, y0), g->U0, g->V0, c);
                    put(at(x1, y0), depth(x1, y0), g->U1, g->V0, c);
                    put(at(x1, y1), depth(x1, y1), g->U1, g->V1, c);
                    put(at(x0, y0), depth(x0, y0), g->U0, g->V0, c);
                    put(at(x1, y1), depth(x1, y1), g->U1, g->V1, c);
                    put(at(x0, y1), depth(x0, y1), g->U0, g->V1, c);
                }
                x += g->AdvanceX * inv;
            }
        }
    }
    if (vertices_.empty()) return 0;
    if (scene.texture && !depthProgramTried_) {
        // Set before linking, so a failure is logged once and not again on each frame.
        depthProgramTried_ = true;
        // LinkProgram puts the version line in front of this, so the define lands after it, as
        // GLSL requires.
        const std::string fragment = std::string("#define SCENE_DEPTH 1\n") + kFragment;
        depthProgram_ = render::LinkProgram(kVertex, fragment.c_str(), "world labels over a scaled scene");
        if (depthProgram_) {
            depthAtlasLocation_ = glGetUniformLocation(depthProgram_, "uAtlas");
            depthLocation_ = glGetUniformLocation(depthProgram_, "uSceneDepth");
            viewLocation_ = glGetUniformLocation(depthProgram_, "uView");
            slackLocation_ = glGetUniformLocation(depthProgram_, "uSlack");
        } else {
            engine::LogError("world labels: drawn without hiding behind the scene");
        }
    }
    const bool readDepth = scene.texture && depthProgram_;
    glUseProgram(readDepth ? depthProgram_ : program_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (readDepth) {
        glUniform1i(depthAtlasLocation_, 0);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, scene.texture);
        glActiveTexture(GL_TEXTURE0);
        glUniform1i(depthLocation_, 2);
        const float s = scene.scale > 0 ? scene.scale : 1.0f;
        glUniform4f(viewLocation_, static_cast<float>(scene.x), static_cast<float>(scene.y), 1.0f / w,
                    1.0f / h);
        // At scale 0.5 a depth texel covers two framebuffer pixels, so half a texel is 1 pixel and
        // the slack 1.5.
        glUniform1f(slackLocation_, 0.5f / s + 0.5f);
    } else {
        glUniform1i(texLocation_, 0);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, vertices_.size() * sizeof(float), vertices_.data(), GL_STREAM_DRAW);
    // Over a scaled scene the shader does the depth test (the framebuffer's depth holds no scene).
    if (readDepth)
        glDisable(GL_DEPTH_TEST);
    else
        glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Without this, the transparent parts of the glyph quads would write depth and hide what is
    // drawn behind them later.
    glDepthMask(GL_FALSE);
    // A painted label's axes can mirror its quads on screen, and culling would then drop them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / 9));
    glDisable(GL_BLEND);
    // Blending and depth writes are put back, but the depth test, depth function and culling stay
    // as set above, so later drawing can't assume their earlier values.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    return 1;
}

} // namespace present
