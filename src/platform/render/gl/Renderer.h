#pragma once
// The OpenGL renderer: draws the render components of the loaded scenes (render/data/Render.h) into
// the current framebuffer. Every active camera draws in ascending depth; renderers are drawn in
// instanced batches of one mesh and one shared material (so a material's colour change shows on all
// of them at once); one directional light (the first active Light) with the scene's ambient; linear
// fog from RenderSettings for cameras that use fog; the light's shadows (a depth map drawn from the
// light for the main camera, read through a shadow sampler, RenderSettings::shadows); the world bend
// (render/data/WorldBend.h) in the vertex shader; level-of-detail swaps (render/data/LodMesh.h) by distance
// from the main camera; the trail ribbons. World labels are projected for the UI pass, which draws their
// text.
//
// Sections of Renderer.cpp: shaders, start-up, collecting the scene, drawing a camera, shadows, trails,
// labels.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"

namespace render {

struct RenderStats {
    int drawCalls = 0; // GL draw calls of the last frame
    int instances = 0; // mesh instances drawn (summed over cameras)
    int culled = 0;    // instances outside the view or hidden by level of detail
    int cameras = 0;
    int shadowCasters = 0;         // instances drawn into the shadow map
    long long triangles = 0;       // triangles submitted through the cameras (instances included)
    long long shadowTriangles = 0; // and into the shadow map
    double collectMs = 0;          // walking the scene
    double drawMs = 0;             // culling, batching and the GL calls
};

// A world label as the main camera sees it: position in 0..1 of the screen (origin top-left), the
// height of a line as a fraction of the screen height, its colour with the fog applied and how much
// of it the fog leaves (1: all), its distance and its depth for the depth test (-1..1). Back to front.
struct ProjectedLabel {
    engine::Vec2 position;
    float lineHeight;
    engine::Color color;
    float visibility;
    std::string text;
    float depth;
    float ndcDepth;
    // A label painted on a surface (not a billboard): the screen offsets (0..1 of the screen) of one
    // line height along the text's right and down directions, and the change of ndcDepth along each.
    // Depth is affine in screen space over a plane, so the glyphs are depth-tested exactly as the
    // surface they lie on.
    bool planar = false;
    engine::Vec2 right{0, 0}, down{0, 0};
    float ndcDepthRight = 0, ndcDepthDown = 0;
};

// The 3D view's share of the window's pixels along each side by default. Under 1 the scene is drawn
// into an off-screen target of that size and stretched onto the window with linear filtering, while
// the UI and the world labels stay at the window's full resolution. On a GPU the stretch is nearly
// free and the scene's pixels are the cost; on a software rasteriser the stretch of every window pixel
// costs more than the scene's pixels save above a scale of about a half, so the window draws at full
// size unless asked (--render-scale).
inline constexpr float kDefaultRenderScale = 1.0f;
inline constexpr float kMinRenderScale = 0.25f;

// Draws the shadow pass and the shadowed mesh once with nothing rasterised, in the calling thread's
// current context (on the window's framebuffer), so that a software rasteriser's shader cache holds
// their code before the renderer first draws shadows. `nearestShadows`: the map is read as one
// nearest texel (the window at full size).
void WarmShadowCode(bool nearestShadows);
// The same for the plain mesh program (the one without shadows): its opaque batches, or its
// see-through ones (blended, without writing depth). A mesh drawn once and one drawn in several batches
// in a frame take code of their own: `batches` picks either or both, so that two workers can share
// the work.
enum class MeshBatches { Both, One, Several };
void WarmMeshCode(bool seeThrough, MeshBatches batches = MeshBatches::Both);

class Renderer {
public:
    Renderer();
    ~Renderer();
    // Compiles the shaders and uploads the meshes; false (logged) when GL fails. Needs a current
    // OpenGL 3.3 core context.
    bool Init();
    void Shutdown();

    // Draws one frame into a framebuffer of width x height pixels.
    void Render(int width, int height) { Render(width, height, 0, 0); }
    // Into the part of the framebuffer whose lower-left corner is at (x, y); nothing outside it is
    // touched.
    void Render(int width, int height, int x, int y);

    // The render scale (1 until set; the window asks for kDefaultRenderScale). A value outside
    // kMinRenderScale..1 (or not a number) is logged and the default used instead. 1 draws straight into the
    // framebuffer.
    void SetRenderScale(float scale);
    float renderScale() const;
    // When the last frame went through the off-screen target: its depth texture (window depth, 0..1, as
    // the scene's own depth test saw it) and its size; 0 when the framebuffer's depth buffer holds the
    // scene. World labels test their depth against it.
    unsigned sceneDepthTexture() const;
    float sceneDepthScale() const; // the target's pixels per framebuffer pixel
    // While held, no shadows are drawn (the shadow code is still being made ready elsewhere).
    void HoldShadows(bool held);

    const RenderStats& stats() const { return stats_; }
    const std::vector<ProjectedLabel>& labels() const { return labels_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
    std::vector<ProjectedLabel> labels_;
};

} // namespace render
