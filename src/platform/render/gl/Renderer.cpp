#include "platform/render/gl/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <set>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/render/data/LodMesh.h"
#include "platform/render/data/Render.h"
#include "platform/render/data/WorldBend.h"
#include "platform/render/gl/Gl.h"
#include "platform/render/gl/Meshes.h"

namespace render {

static GLuint Compile(GLenum type, const char* body, const char* what) {
    GLuint s = glCreateShader(type);
    const char* parts[] = {kShaderHeader, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        engine::LogError(std::string("renderer: ") + what + " shader does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint LinkProgram(const char* vs, const char* fs, const char* what) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, what), f = Compile(GL_FRAGMENT_SHADER, fs, what);
    if (!v || !f) return 0;
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are still attached, so GL merely marks them here and frees them together with
    // the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    // Stages that compile can still fail here, for example when a fragment input has no matching
    // vertex output.
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        engine::LogError(std::string("renderer: ") + what + " program does not link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

using namespace engine;

namespace {

// ---------------------------------------------------------------------------------------------- shaders

// The bend in every vertex shader matches WorldBend::Apply.
// What the instanced vertex shaders (the camera's and the shadow map's) begin with: the vertex and
// its instance's model matrix, and the instance's world position with the bend applied.
const char* kInstancedWorld = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform vec3 uCamPos;
uniform vec4 uBend;       // horizontal, vertical, start distance, scale
vec4 BentWorld() {
    vec4 world = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    float d = max(0.0, world.z - uCamPos.z - uBend.z);
    world.xy += uBend.xy * (uBend.w * d * d);
    return world;
}
)";

// Lighting is per vertex (the materials are flat colours), so one varying carries the lit colour and
// the fog factor before clamping (linear in depth, so interpolating it is exact). The material comes
// with each instance, so that one draw takes every instance of a mesh whatever it is dressed in.
// Follows kInstancedWorld.
const char* kMeshVertex = R"(
layout(location = 1) in vec3 aNormal;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iEmission; // and in w: 1 lit, 0 unlit
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uLightDir;   // toward the light
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFog;        // start, end, on
out vec4 vShade;          // lit colour, fog factor
flat out vec4 vColor;     // the material's colour
#ifdef SHADOWS
uniform mat4 uShadowVP;   // bent world -> the shadow map's clip space
uniform float uShadowBias; // world units along the normal
out vec4 vShadowPos;      // 0..1 in the shadow map, its depth, and the light's share of the lit colour
                          // (times vColor * uLightColor), taken away in shadow
#endif
void main() {
    vec4 world = BentWorld();
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
    // A soft wrap of the light keeps the unlit sides bright and the look flat.
    float ndl = clamp(dot(n, uLightDir) * 0.75 + 0.25, 0.0, 1.0);
    vec3 lit = iColor.rgb * (uAmbient + uLightColor * ndl);
    vec4 view = uView * world;
    float depth = -view.z; // the view looks along -z
    float fog = uFog.z > 0.5 ? (uFog.y - depth) / max(uFog.y - uFog.x, 0.0001) : 1.0;
    vShade = vec4(mix(iColor.rgb, lit, iEmission.w) + iEmission.rgb, fog);
    vColor = iColor;
#ifdef SHADOWS
    // Surfaces facing away from the light are dark already; they get no shadow of their own.
    float direct = ndl * iEmission.w * clamp(dot(n, uLightDir) * 4.0 + 0.5, 0.0, 1.0);
    vec4 s = uShadowVP * vec4(world.xyz + n * uShadowBias, 1.0);
    vShadowPos = vec4(s.xyz * 0.5 + 0.5, direct);
#endif
    gl_Position = uProj * view;
}
)";

const char* kMeshFragment = R"(
#ifdef GL_ES
precision mediump sampler2DShadow;
#endif
in vec4 vShade;
flat in vec4 vColor;
uniform vec3 uFogColor;
out vec4 fragColor;
#ifdef SHADOWS
in vec4 vShadowPos;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadow;     // y: how much of the light's share a shadow takes away
uniform vec3 uLightColor;

// How much of the light reaches this point: 1 outside the map, fading to it over the map's rim.
float Lightness() {
    vec3 p = vShadowPos.xyz;
    vec2 rim = min(p.xy, 1.0 - p.xy);
    float reach = clamp(min(rim.x, rim.y) * 10.0, 0.0, 1.0);
    if (reach <= 0.0 || p.z >= 1.0) return 1.0;
    // One tap: of the nearest texel at full size (a texel is under a twentieth of a unit at the high
    // quality, a step too small to see on a figure's shadow; a filtered compare of 2 x 2 texels costs
    // a software rasteriser a tenth of the frame), filtered under a render scale (SizeShadowMap).
    float lit = texture(uShadowMap, p);
    return mix(1.0, lit, reach);
}
#endif
void main() {
#ifdef SHADOWS
    vec3 direct = vColor.rgb * uLightColor * vShadowPos.w;
    vec3 rgb = vShade.rgb - direct * ((1.0 - Lightness()) * uShadow.y);
#else
    vec3 rgb = vShade.rgb;
#endif
    fragColor = vec4(mix(uFogColor, rgb, clamp(vShade.a, 0.0, 1.0)), vColor.a);
}
)";

// The shadow map's pass: depth only, from the light, with the same bend as the camera's view so that
// a shadow lands where its caster is drawn. Follows kInstancedWorld.
const char* kShadowVertex = R"(
uniform mat4 uShadowVP;
void main() {
    gl_Position = uShadowVP * BentWorld();
}
)";

const char* kShadowFragment = R"(
out vec4 fragColor;
void main() {
    fragColor = vec4(1.0);
}
)";

// Trail corners arrive in world space, so there is no model matrix. The points are stored unbent
// and bent here, so an old trail follows the current amounts.
const char* kRibbonVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uView;
uniform mat4 uProj;
uniform vec3 uCamPos;
uniform vec4 uBend;
out vec4 vColor;
out float vDepth;
void main() {
    vec4 world = vec4(aPos, 1.0);
    float d = max(0.0, world.z - uCamPos.z - uBend.z);
    world.xy += uBend.xy * (uBend.w * d * d);
    vec4 view = uView * world;
    vDepth = -view.z; // the view looks along -z
    vColor = aColor;
    gl_Position = uProj * view;
}
)";

const char* kRibbonFragment = R"(
in vec4 vColor;
in float vDepth;
uniform vec3 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float f = 1.0;
    if (uFog.z > 0.5) f = clamp((uFog.y - vDepth) / max(uFog.y - uFog.x, 0.0001), 0.0, 1.0);
    fragColor = vec4(mix(uFogColor, vColor.rgb, f), vColor.a);
}
)";

struct Uniforms {
    GLint view = -1, proj = -1, camPos = -1, bend = -1, lightDir = -1, lightColor = -1, ambient = -1,
          fog = -1, fogColor = -1, shadowVP = -1, shadowBias = -1, shadowMap = -1, shadow = -1;
    void Find(GLuint p) {
        view = glGetUniformLocation(p, "uView");
        proj = glGetUniformLocation(p, "uProj");
        camPos = glGetUniformLocation(p, "uCamPos");
        bend = glGetUniformLocation(p, "uBend");
        lightDir = glGetUniformLocation(p, "uLightDir");
        lightColor = glGetUniformLocation(p, "uLightColor");
        ambient = glGetUniformLocation(p, "uAmbient");
        fog = glGetUniformLocation(p, "uFog");
        fogColor = glGetUniformLocation(p, "uFogColor");
        shadowVP = glGetUniformLocation(p, "uShadowVP");
        shadowBias = glGetUniformLocation(p, "uShadowBias");
        shadowMap = glGetUniformLocation(p, "uShadowMap");
        shadow = glGetUniformLocation(p, "uShadow");
    }
};

// An instance: its model matrix, its normal matrix, its material's colour, and its emission with
// whether it is lit.
constexpr int kInstanceFloats = 16 + 9 + 4 + 4;
constexpr GLuint kLastInstanceAttribute = 10;

// Points the bound vertex array's instance attributes (the model matrix, the normal matrix, the
// material) at a batch whose instances begin `at` floats into the bound instance buffer. The warm-up draws
// use it too, so that the driver compiles the same vertex fetch as for the frame's own draws.
void PointInstanceAttributes(size_t at) {
    const GLsizei stride = kInstanceFloats * sizeof(float);
    for (int i = 0; i < 4; ++i)
        glVertexAttribPointer(2 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((at + i * 4) * sizeof(float)));
    for (int i = 0; i < 3; ++i)
        glVertexAttribPointer(6 + i, 3, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((at + 16 + i * 3) * sizeof(float)));
    for (int i = 0; i < 2; ++i)
        glVertexAttribPointer(9 + i, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>((at + 25 + i * 4) * sizeof(float)));
}

// Appends an instance (its matrices, dressed in `m`) to a batch's data.
void PutInstance(std::vector<float>& data, const Mat4& model, const glm::mat3& normal, const Material& m) {
    const float* mm = glm::value_ptr(model);
    const float* n = glm::value_ptr(normal);
    const size_t at = data.size();
    data.resize(at + kInstanceFloats);
    float* out = data.data() + at;
    std::copy_n(mm, 16, out);
    std::copy_n(n, 9, out + 16);
    const float rest[8] = {m.color.r,    m.color.g,    m.color.b,    m.color.a,
                           m.emission.r, m.emission.g, m.emission.b, m.unlit ? 0.0f : 1.0f};
    std::copy_n(rest, 8, out + 25);
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    float radius = 0;
};

// One renderer of the frame, gathered once and culled per camera.
struct Item {
    const MeshRenderer* renderer;
    int mesh;
    const Material* material;
    Mat4 model;
    glm::mat3 normal;
    // The object's origin in world space, unbent: the bend depends on the camera, so DrawCamera
    // applies it.
    Vec3 center;
    float radius;
};

// The instances of one mesh in one material.
struct Batch {
    int mesh;
    bool shaded; // with the shadow map
    std::vector<float> data;
    bool transparent;
    float nearest; // the view depth of its nearest instance's centre
};

// One draw call: batches of one mesh and program, their instances one after another in the instance
// buffer.
struct Draw {
    int mesh;
    bool shaded, transparent;
    std::vector<int> batches; // in the order drawn
    size_t offset = 0;        // floats into the instance buffer
    GLsizei count = 0;
};

struct TrailPoint {
    Vec3 position;
    double time;
};

// The map key is a raw pointer, so the Ref is what tells whether the trail still exists, and
// seenFrame whether it was collected this frame.
struct TrailState {
    Ref<Trail> trail;
    std::deque<TrailPoint> points;
    long long seenFrame = 0;
};

struct CameraView {
    const Camera* camera;
    Vec3 position;
    Mat4 view, proj;
    bool fog;
};

Vec3 ToVec(const Color& c) {
    return {c.r, c.g, c.b};
}

} // namespace

struct Renderer::Impl {
    // The mesh program without shadows and with them (for the main camera's receivers while the
    // shadow map is drawn): the shadowless one does no shadow work per pixel at all.
    GLuint meshProgram = 0, shadedProgram = 0, ribbonProgram = 0, shadowProgram = 0;
    Uniforms mu, hu, ru, su;
    GLuint instanceVbo = 0, ribbonVao = 0, ribbonVbo = 0;
    // A mesh id is an index into this vector.
    std::vector<GpuMesh> meshes;

    std::unordered_map<std::string, int> meshIds;
    // Names already reported, so a missing mesh is logged once and not on each frame.
    std::set<std::string> warnedMeshes;

    // Per frame.
    std::vector<Item> items;
    std::vector<const Camera*> cameras;
    std::vector<const WorldText*> texts;
    std::vector<Trail*> trails;
    const Light* light = nullptr;
    std::vector<const LodMesh*> lods;
    const WorldBend* bend = nullptr;
    float bendH = 0, bendV = 0, bendStart = 0;
    std::vector<std::pair<const MeshRenderer*, int>> objectRenderers; // the visited object's, by Visit
    std::unordered_map<const MeshRenderer*, int> lodOverride;         // mesh id, or -1 hidden
    std::unordered_map<const Trail*, TrailState> trailStates;

    // Per camera, reused.
    std::vector<Batch> batches;
    std::vector<std::vector<float>> spareBatchData; // the last frame's batch buffers, emptied, for reuse
    std::unordered_map<unsigned long long, int> batchIndex;
    std::vector<Draw> draws;
    std::vector<int> drawOf;     // by mesh id and program (2 * mesh + shaded): the opaque draw, or -1
    std::vector<int> lastDrawOf; // by mesh id: the draw its last batch went into, or -1
    std::vector<float> upload;
    std::vector<float> ribbon;

    // The shadow map: a depth texture (compare mode on, so it is read through a shadow sampler) on
    // texture unit 1, rendered once a frame for the main camera.
    static constexpr GLenum kShadowUnit = GL_TEXTURE1;
    // The casters' instance data has a buffer of its own: refilling the camera's buffer while the
    // shadow pass still reads it would make the driver wait for that pass to finish.
    GLuint shadowFbo = 0, shadowTexture = 0, shadowInstanceVbo = 0;
    int shadowSize = 0;
    GLint shadowFilter = GL_NEAREST;
    long long framesDrawn = 0;         // since Init
    bool shadowReady = false;          // drawn this frame, for shadowCamera
    bool shadowProgramsLinked = false; // or found not to be wanted (no shadows can be drawn)
    const Camera* shadowCamera = nullptr;
    Mat4 shadowVP{1.0f};
    float shadowTexel = 0;
    std::vector<std::vector<float>> casterData; // instance data by mesh id, reused frame to frame
    // The mesh a caster is drawn with into the map, by its own mesh id: a simpler one of the same
    // size where there is one (a soft shadow shows no detail), or -1 for parts too small to show.
    std::vector<int> shadowMesh;
    static constexpr float kSmallestCaster = 0.1f; // bounding radius
    // The mesh a camera draws in place of one beyond a distance (squared): -1 for none at all.
    struct Far {
        int mesh = 0;
        float fromSquared = -1; // below 0: always the mesh itself
    };
    std::vector<Far> farMesh; // by mesh id
    static constexpr float kFarFigure = 22.0f, kFarEyes = 45.0f, kFarCoin = 30.0f;
    // How far along the light a shadow of this game's scene can fall from its caster: the tallest
    // things (a full wheel of people, the finish's towers) stand under 15 units.
    static constexpr float kShadowReach = 25.0f;

    // The off-screen target the scene is drawn into when the render scale is under 1: colour and depth
    // (a texture the world labels read), stretched onto the framebuffer once the scene is drawn.
    float renderScale = 1.0f; // until SetRenderScale
    GLuint targetFbo = 0, targetColor = 0, targetDepth = 0;
    int targetW = 0, targetH = 0;
    bool targetFailed = false; // the driver refused it: drawn at full size from then on
    bool targetUsed = false;   // by the last frame
    bool shadowsHeld = false;

    // Gives -1 for an unknown name, which callers take as not drawn.
    int MeshId(const std::string& name) {
        auto it = meshIds.find(name);
        if (it != meshIds.end()) return it->second;
        if (warnedMeshes.insert(name).second) LogWarning("renderer: no mesh named '" + name + "'; not drawn");
        return -1;
    }

    // What the scene walk does with a component, by its class: asked once for each class (one look-up
    // a component instead of one for each kind it might be).
    enum class Kind : signed char { Unknown, Other, Offset, Mesh, Camera, Light, Text, Trail, Lod, Bend };
    std::vector<Kind> kinds; // by the component's TypeId
    Kind KindOf(const Component& c);

    bool Init();
    void Collect(RenderStats& stats);
    void Visit(SceneObject& o, const Mat4& parent, RenderStats& stats);
    void UpdateTrails();
    CameraView ViewOf(const Camera& cam, float aspect) const;
    void DrawCamera(const CameraView& v, RenderStats& stats);
    void LinkShadowPrograms();
    bool SizeShadowMap(int size);
    void DrawShadowMap(const CameraView& v, RenderStats& stats);
    void DrawTrails(const CameraView& v, RenderStats& stats);
    void SetFrameUniforms(const Uniforms& u, const CameraView& v);
    bool SizeTarget(int w, int h);
    void FreeTarget();
};

// ------------------------------------------------------------------------------------------- start-up

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::Init() {
    return impl_->Init();
}

bool Renderer::Impl::Init() {
    framesDrawn = 0;
    const std::string meshVertex = std::string(kInstancedWorld) + kMeshVertex;
    meshProgram = LinkProgram(meshVertex.c_str(), kMeshFragment, "mesh");
    ribbonProgram = LinkProgram(kRibbonVertex, kRibbonFragment, "ribbon");
    if (!meshProgram || !ribbonProgram) return false;
    mu.Find(meshProgram);
    ru.Find(ribbonProgram);
    // The shadow programs are linked when shadows are first drawn (the first frame has none).
    shadowProgramsLinked = false;
    // A map of one texel until shadows are asked for, so the shadow sampler always reads a depth
    // texture.
    if (!SizeShadowMap(1)) return false;

    glGenBuffers(1, &instanceVbo);
    for (const std::string& name : MeshNames()) {
        const MeshData d = BuildMesh(name);
        GpuMesh g;
        g.indexCount = static_cast<GLsizei>(d.indices.size());
        g.radius = d.radius;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, d.vertices.size() * sizeof(float), d.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, d.indices.size() * sizeof(std::uint32_t), d.indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint loc = 2; loc <= kLastInstanceAttribute; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
        glBindVertexArray(0);
        meshIds[name] = static_cast<int>(meshes.size());
        meshes.push_back(g);
    }

    shadowMesh.resize(meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i)
        shadowMesh[i] = static_cast<int>(i);
    const std::pair<const char*, const char*> simpler[] = {{"sphere", "sphere.low"},
                                                           {"capsule", "capsule.low"},
                                                           {"cylinder", "cylinder.low"},
                                                           {"figure.sphere", "sphere.low"},
                                                           {"figure.torso", "capsule.low"},
                                                           {"figure.cap", "cap.low"},
                                                           {"figure.limb", "limb.low"},
                                                           {"figure.hand", "hand.low"},
                                                           {"figure.eyes", ""},
                                                           {"coin", "coin.low"}};
    for (auto [full, simple] : simpler) {
        auto f = meshIds.find(full);
        if (f == meshIds.end()) continue;
        auto s2 = meshIds.find(simple);
        shadowMesh[f->second] = s2 == meshIds.end() ? -1 : s2->second;
    }

    // The figures' parts far from the camera: the same coarser shapes (a figure there is a few pixels
    // tall, and most of the triangles the camera draws are figures'), the eyes left out further on;
    // coins without their bevel (a coin is a quarter of the triangles where rows of them lie ahead).
    farMesh.assign(meshes.size(), Far{});
    const std::tuple<const char*, const char*, float> coarser[] = {
        {"figure.sphere", "sphere.low", kFarFigure},
        {"figure.torso", "capsule.low", kFarFigure},
        {"figure.cap", "cap.low", kFarFigure},
        {"figure.limb", "limb.low", kFarFigure},
        {"figure.hand", "hand.low", kFarFigure},
        {"figure.eyes", "", kFarEyes},
        {"coin", "coin.low", kFarCoin}};
    for (auto [full, simple, from] : coarser) {
        auto f = meshIds.find(full);
        if (f == meshIds.end()) continue;
        auto s2 = meshIds.find(simple);
        farMesh[f->second] = {s2 == meshIds.end() ? -1 : s2->second, from * from};
    }

    glGenVertexArrays(1, &ribbonVao);
    glBindVertexArray(ribbonVao);
    glGenBuffers(1, &ribbonVbo);
    glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        LogError("renderer: GL error " + std::to_string(e) + " while starting");
        return false;
    }
    return true;
}

void Renderer::Shutdown() {
    auto& m = *impl_;
    for (auto& g : m.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    m.meshes.clear();
    m.meshIds.clear();
    if (m.instanceVbo) glDeleteBuffers(1, &m.instanceVbo);
    if (m.ribbonVbo) glDeleteBuffers(1, &m.ribbonVbo);
    if (m.ribbonVao) glDeleteVertexArrays(1, &m.ribbonVao);
    if (m.meshProgram) glDeleteProgram(m.meshProgram);
    if (m.shadedProgram) glDeleteProgram(m.shadedProgram);
    m.shadedProgram = 0;
    if (m.ribbonProgram) glDeleteProgram(m.ribbonProgram);
    if (m.shadowProgram) glDeleteProgram(m.shadowProgram);
    if (m.shadowFbo) glDeleteFramebuffers(1, &m.shadowFbo);
    if (m.shadowTexture) glDeleteTextures(1, &m.shadowTexture);
    if (m.shadowInstanceVbo) glDeleteBuffers(1, &m.shadowInstanceVbo);
    m.instanceVbo = m.ribbonVbo = m.ribbonVao = m.meshProgram = m.ribbonProgram = m.shadowProgram = 0;
    m.shadowFbo = m.shadowTexture = m.shadowInstanceVbo = 0;
    m.shadowSize = 0;
    m.FreeTarget();
    m.targetFailed = false;
    m.trailStates.clear();
}

void Renderer::SetRenderScale(float scale) {
    if (!(scale >= kMinRenderScale && scale <= 1.0f)) {
        LogError("renderer: render scale " + std::to_string(scale) + " is outside " +
                 std::to_string(kMinRenderScale) + "..1; drawing at " + std::to_string(kDefaultRenderScale));
        scale = kDefaultRenderScale;
    }
    impl_->renderScale = scale;
}

void Renderer::HoldShadows(bool held) {
    impl_->shadowsHeld = held;
}

float Renderer::renderScale() const {
    return impl_->renderScale;
}

unsigned Renderer::sceneDepthTexture() const {
    return impl_->targetUsed ? impl_->targetDepth : 0;
}

float Renderer::sceneDepthScale() const {
    return impl_->targetUsed ? impl_->renderScale : 1.0f;
}

void Renderer::Impl::FreeTarget() {
    if (targetFbo) glDeleteFramebuffers(1, &targetFbo);
    if (targetColor) glDeleteRenderbuffers(1, &targetColor);
    if (targetDepth) glDeleteTextures(1, &targetDepth);
    targetFbo = targetColor = targetDepth = 0;
    targetW = targetH = 0;
}

bool Renderer::Impl::SizeTarget(int w, int h) {
    if (targetFailed) return false;
    if (targetFbo && w == targetW && h == targetH) return true;
    FreeTarget();
    glGenFramebuffers(1, &targetFbo);
    glGenRenderbuffers(1, &targetColor);
    glBindRenderbuffer(GL_RENDERBUFFER, targetColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenTextures(1, &targetDepth);
    glBindTexture(GL_TEXTURE_2D, targetDepth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColor);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, targetDepth, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete || glGetError() != GL_NO_ERROR) {
        LogError("renderer: no off-screen target of " + std::to_string(w) + "x" + std::to_string(h) +
                 " for the render scale; drawing the scene at full size");
        FreeTarget();
        targetFailed = true;
        return false;
    }
    targetW = w;
    targetH = h;
    return true;
}

// -------------------------------------------------------------------------------- collecting the scene

Renderer::Impl::Kind Renderer::Impl::KindOf(const Component& c) {
    const int id = c.TypeId();
    const auto slot = static_cast<size_t>(id);
    if (id > 0 && slot < kinds.size() && kinds[slot] != Kind::Unknown) return kinds[slot];
    auto* comp = const_cast<Component*>(&c);
    const Kind kind = As<DrawOffset>(comp)     ? Kind::Offset
                      : As<MeshRenderer>(comp) ? Kind::Mesh
                      : As<Camera>(comp)       ? Kind::Camera
                      : As<Light>(comp)        ? Kind::Light
                      : As<WorldText>(comp)    ? Kind::Text
                      : As<Trail>(comp)        ? Kind::Trail
                      : As<LodMesh>(comp)      ? Kind::Lod
                      : As<WorldBend>(comp)    ? Kind::Bend
                                               : Kind::Other;
    if (id > 0) {
        if (kinds.size() <= slot) kinds.resize(slot + 1, Kind::Unknown);
        kinds[slot] = kind;
    }
    return kind;
}

void Renderer::Impl::Visit(SceneObject& o, const Mat4& parent, RenderStats& stats) {
    if (!o.IsActiveSelf()) return;
    Mat4 model = parent * o.transform.localMatrix();
    auto add = [&](const MeshRenderer* r, int id) {
        const glm::mat3 m3(model);
        const float det = glm::determinant(m3);
        if (!(std::abs(det) > 1e-12f)) return; // scaled to nothing
        static const Material kDefault{"default", Color(0.8f, 0.8f, 0.8f, 1)};
        const float scale = std::max({glm::length(m3[0]), glm::length(m3[1]), glm::length(m3[2])});
        items.push_back({r, id, r->material ? r->material.get() : &kDefault, model, glm::inverseTranspose(m3),
                         Vec3(model[3]), meshes[id].radius * scale});
    };
    // The object's first live DrawOffset, if enabled, moves what it draws. It is found in the same pass
    // as the renderers (this walk meets every object each frame); the rare object that has one has its
    // renderers added again once the pass is over.
    const DrawOffset* offset = nullptr;
    bool offsetSeen = false;
    const size_t firstItem = items.size();
    objectRenderers.clear();
    for (auto& c : o.components()) {
        Component* comp = c.get();
        const Kind kind = KindOf(*comp);
        if (kind == Kind::Offset) {
            if (!offsetSeen && *comp->LifeTokenOf()) {
                offsetSeen = true;
                offset = static_cast<const DrawOffset*>(comp);
            }
            continue; // a DrawOffset is nothing else
        }
        if (kind == Kind::Other || !comp->IsActiveAndEnabled()) continue;
        switch (kind) {
        case Kind::Mesh: {
            auto* r = static_cast<MeshRenderer*>(comp);
            if (r->mesh.empty()) break;
            const int id = MeshId(r->mesh);
            if (id < 0) break;
            objectRenderers.emplace_back(r, id);
            add(r, id);
            break;
        }
        case Kind::Camera:
            cameras.push_back(static_cast<Camera*>(comp));
            break;
        case Kind::Light:
            if (!light) light = static_cast<Light*>(comp);
            break;
        case Kind::Text:
            texts.push_back(static_cast<WorldText*>(comp));
            break;
        case Kind::Trail:
            trails.push_back(static_cast<Trail*>(comp));
            break;
        case Kind::Lod:
            lods.push_back(static_cast<LodMesh*>(comp));
            break;
        case Kind::Bend:
            if (!bend) bend = static_cast<WorldBend*>(comp);
            break;
        default:
            break;
        }
    }
    if (offset && offset->IsEnabled()) {
        model = model * offset->Matrix();
        items.resize(firstItem);
        for (auto [r, id] : objectRenderers)
            add(r, id);
    }
    for (Transform* child : o.transform.children())
        Visit(child->object(), model, stats);
}

void Renderer::Impl::Collect(RenderStats& stats) {
    items.clear();
    cameras.clear();
    texts.clear();
    trails.clear();
    lods.clear();
    light = nullptr;
    bend = nullptr;
    for (Scene* s : Scene::Loaded())
        ForEachRoot(*s, [&](SceneObject& root) { Visit(root, Mat4(1.0f), stats); });
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    bendH = bend ? bend->horizontal : 0.0f;
    bendV = bend ? bend->vertical * bend->verticalScale : 0.0f;
    bendStart = bend ? bend->startDistance : 0.0f;

    // Level of detail by distance from the main camera: swap or drop the collected renderers.
    lodOverride.clear();
    const Camera* main = Camera::Main();
    if (main && !lods.empty()) {
        const Vec3 eye = main->transform().position();
        for (const LodMesh* lod : lods) {
            if (lod->collected().empty()) continue;
            const int level = lod->LevelAt(glm::length(lod->transform().position() - eye));
            if (level == -1) continue;
            for (const Ref<MeshRenderer>& r : lod->collected()) {
                if (const MeshRenderer* mr = r.get()) {
                    const std::string& name = lod->MeshFor(*mr, level);
                    lodOverride[mr] = name.empty() ? -1 : MeshId(name);
                }
            }
        }
    }
    if (!lodOverride.empty()) {
        std::erase_if(items, [&](Item& it) {
            auto o = lodOverride.find(it.renderer);
            if (o == lodOverride.end()) return false;
            if (o->second < 0) {
                ++stats.culled;
                return true;
            }
            it.radius *= meshes[o->second].radius / std::max(meshes[it.mesh].radius, 1e-6f);
            it.mesh = o->second;
            return false;
        });
    }
}

// ------------------------------------------------------------------------------------- drawing a camera

CameraView Renderer::Impl::ViewOf(const Camera& cam, float aspect) const {
    CameraView v;
    v.camera = &cam;
    v.position = cam.transform().position();
    Quat rotation = cam.transform().rotation();
    if (const auto* offset = cam.GetComponent<DrawOffset>(); offset && offset->IsEnabled()) {
        v.position += rotation * offset->position;
        rotation = rotation * offset->rotation;
    }
    const Mat4 world = glm::translate(Mat4(1.0f), v.position) * glm::mat4_cast(rotation);
    // The camera looks along its +z; flipping z makes the view left-handed, so +x stays on the right.
    v.view = glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
    v.proj = glm::perspective(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)), aspect,
                              std::max(cam.nearPlane, 0.001f), std::max(cam.farPlane, cam.nearPlane + 0.01f));
    v.fog = RenderSettings::fog && cam.useFog;
    return v;
}

// Writes to the program in use, so glUseProgram with the matching program has to come first.
void Renderer::Impl::SetFrameUniforms(const Uniforms& u, const CameraView& v) {
    glUniformMatrix4fv(u.view, 1, GL_FALSE, glm::value_ptr(v.view));
    glUniformMatrix4fv(u.proj, 1, GL_FALSE, glm::value_ptr(v.proj));
    glUniform3fv(u.camPos, 1, glm::value_ptr(v.position));
    glUniform4f(u.bend, bendH, bendV, bendStart, WorldBend::kScale);
    glUniform3f(u.fog, RenderSettings::fogStart, RenderSettings::fogEnd, v.fog ? 1.0f : 0.0f);
    glUniform3fv(u.fogColor, 1, glm::value_ptr(ToVec(RenderSettings::fogColor)));
}

namespace {
// The six planes of a view-projection's frustum (world space, normals of unit length, inward).
void FrustumPlanes(const Mat4& vp, Vec4 (&planes)[6]) {
    for (int i = 0; i < 3; ++i) {
        planes[2 * i] = glm::row(vp, 3) + glm::row(vp, i);
        planes[2 * i + 1] = glm::row(vp, 3) - glm::row(vp, i);
    }
    for (auto& p : planes)
        p /= glm::length(Vec3(p));
}
} // namespace

void Renderer::Impl::DrawCamera(const CameraView& v, RenderStats& stats) {
    // Culling planes (world space, bent centres) from the combined matrix.
    const Mat4 vp = v.proj * v.view;
    Vec4 planes[6];
    FrustumPlanes(vp, planes);
    for (Batch& b : batches) {
        b.data.clear();
        spareBatchData.push_back(std::move(b.data));
    }
    batches.clear();
    batchIndex.clear();
    const bool shadowed = shadowReady && shadowCamera == v.camera && shadedProgram;
    const Vec4 depthRow = -glm::row(v.view, 2); // view depth of a point: the view looks along -z
    for (const Item& it : items) {
        const Vec3 c = bend ? WorldBend::Apply(it.center, v.position, bendH, bendV, bendStart) : it.center;
        bool inside = true;
        for (auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -it.radius) {
                inside = false;
                break;
            }
        if (!inside) {
            ++stats.culled;
            continue;
        }
        int mesh = it.mesh;
        if (const Far& far = farMesh[mesh]; far.fromSquared >= 0) {
            const Vec3 d = it.center - v.position;
            if (glm::dot(d, d) > far.fromSquared) {
                if (far.mesh < 0) {
                    ++stats.culled;
                    continue;
                }
                mesh = far.mesh;
            }
        }
        const Material& mat = *it.material;
        const bool transparent = mat.color.a < 0.999f;
        const bool shaded = shadowed && mat.receiveShadows && !mat.unlit;
        const unsigned long long key =
            (static_cast<unsigned long long>(mesh) << 48) ^ reinterpret_cast<std::uintptr_t>(&mat);
        auto [slot, added] = batchIndex.try_emplace(key, static_cast<int>(batches.size()));
        const float depth = glm::dot(depthRow, Vec4(c, 1)) - it.radius;
        if (added) {
            std::vector<float> data;
            if (!spareBatchData.empty()) {
                data = std::move(spareBatchData.back());
                spareBatchData.pop_back();
            }
            batches.push_back({mesh, shaded, std::move(data), transparent, depth});
        }
        Batch& batch = batches[slot->second];
        batch.nearest = std::min(batch.nearest, depth);
        PutInstance(batch.data, it.model, it.normal, mat);
        ++stats.instances;
    }
    // Opaque first, front to back by their nearest instance, so that what lies behind fails the depth
    // test before it is shaded (a software rasteriser then skips those pixels' shading); the
    // see-through ones after them, in the order they were met.
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.transparent != b.transparent) return b.transparent;
        return !a.transparent && a.nearest < b.nearest;
    });

    // The material goes with each instance, so the opaque batches of one mesh and program are one draw,
    // placed where its nearest batch stands and drawing its batches in their order. A batch of the same
    // mesh with the other program in between starts a new draw: where two faces of one mesh meet at the
    // same depth (a block of the track against its neighbour), the one drawn later wins, as when each
    // batch was a draw of its own. The see-through ones stay a draw each, for their order.
    draws.clear();
    drawOf.assign(meshes.size() * 2, -1);
    lastDrawOf.assign(meshes.size(), -1);
    for (size_t i = 0; i < batches.size(); ++i) {
        const Batch& b = batches[i];
        int* slot = b.transparent ? nullptr : &drawOf[static_cast<size_t>(b.mesh) * 2 + (b.shaded ? 1 : 0)];
        // A batch of the mesh drawn with the other program since: a new draw, to keep their order.
        if (slot && *slot >= 0 && lastDrawOf[b.mesh] != *slot) *slot = -1;
        if (!slot || *slot < 0) {
            if (slot) *slot = static_cast<int>(draws.size());
            Draw& d = draws.emplace_back();
            d.mesh = b.mesh;
            d.shaded = b.shaded;
            d.transparent = b.transparent;
        }
        const int at = slot ? *slot : static_cast<int>(draws.size()) - 1;
        draws[at].batches.push_back(static_cast<int>(i));
        lastDrawOf[b.mesh] = at;
    }
    upload.clear();
    for (Draw& d : draws) {
        d.offset = upload.size();
        for (int i : d.batches)
            upload.insert(upload.end(), batches[i].data.begin(), batches[i].data.end());
        d.count = static_cast<GLsizei>((upload.size() - d.offset) / kInstanceFloats);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, upload.size() * sizeof(float), upload.data(), GL_STREAM_DRAW);

    Vec3 lightDir(0, 1, 0), lightColor(0, 0, 0);
    if (light) {
        lightDir = -glm::normalize(light->transform().forward());
        lightColor = ToVec(light->color) * light->intensity;
    }
    // Both programs get the frame's values; each batch then uses the one its material asks for.
    for (int pass = 0; pass < (shadowed ? 2 : 1); ++pass) {
        const Uniforms& u = pass ? hu : mu;
        glUseProgram(pass ? shadedProgram : meshProgram);
        SetFrameUniforms(u, v);
        glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
        glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
        glUniform3fv(u.ambient, 1, glm::value_ptr(ToVec(RenderSettings::ambient)));
    }
    if (shadowed) {
        glActiveTexture(kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, shadowTexture);
        glActiveTexture(GL_TEXTURE0);
        glUniformMatrix4fv(hu.shadowVP, 1, GL_FALSE, glm::value_ptr(shadowVP));
        glUniform1f(hu.shadowBias, shadowTexel * 1.5f);
        glUniform4f(hu.shadow, 1.0f, std::clamp(RenderSettings::shadowStrength, 0.0f, 1.0f), 0, 0);
    }
    GLuint current = shadowed ? shadedProgram : meshProgram;

    bool blending = false;
    for (const Draw& b : draws) {
        const GpuMesh& g = meshes[b.mesh];
        const GLsizei count = b.count;
        if (count == 0) continue;
        if (b.transparent && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        const GLuint program = b.shaded ? shadedProgram : meshProgram;
        if (program != current) {
            glUseProgram(program);
            current = program;
        }
        glBindVertexArray(g.vao);
        PointInstanceAttributes(b.offset);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
        stats.triangles += static_cast<long long>(g.indexCount / 3) * count;
        ++stats.drawCalls;
    }
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
}

// -------------------------------------------------------------------------------------------- shadows

void Renderer::Impl::LinkShadowPrograms() {
    shadowProgramsLinked = true;
    const std::string meshVertex = std::string(kInstancedWorld) + kMeshVertex;
    const std::string shadows = "#define SHADOWS 1\n";
    shadedProgram =
        LinkProgram((shadows + meshVertex).c_str(), (shadows + kMeshFragment).c_str(), "shadowed mesh");
    shadowProgram =
        LinkProgram((std::string(kInstancedWorld) + kShadowVertex).c_str(), kShadowFragment, "shadow");
    if (shadowProgram && shadedProgram) {
        su.Find(shadowProgram);
        hu.Find(shadedProgram);
        glUseProgram(shadedProgram);
        glUniform1i(hu.shadowMap, 1);
        glUseProgram(0);
    } else {
        LogWarning("renderer: drawing without shadows");
        if (shadowProgram) glDeleteProgram(shadowProgram);
        if (shadedProgram) glDeleteProgram(shadedProgram);
        shadowProgram = shadedProgram = 0;
    }
}

bool Renderer::Impl::SizeShadowMap(int size) {
    // One nearest texel at full size; under a render scale the picture is stretched, and nearest
    // steps stretched with it show as ragged edges: the filtered compare of 2 x 2 texels then.
    const GLint filter = renderScale < 1.0f ? GL_LINEAR : GL_NEAREST;
    if (size == shadowSize && shadowTexture && filter == shadowFilter) return true;
    shadowFilter = filter;
    if (!shadowTexture) glGenTextures(1, &shadowTexture);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glActiveTexture(kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    // 16 bits of depth: a step of under 2 mm over the map's depth range, and half the memory to clear
    // and read of a 24-bit map (which a software rasteriser pays every frame).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        LogError("renderer: the shadow map's framebuffer is incomplete; drawing without shadows");
        if (shadowProgram) glDeleteProgram(shadowProgram);
        shadowProgram = 0;
        shadowProgramsLinked = true; // and not to be linked later
    }
    shadowSize = size;
    return true;
}

void Renderer::Impl::DrawShadowMap(const CameraView& v, RenderStats& stats) {
    shadowReady = false;
    shadowCamera = nullptr;
    const ShadowQuality quality = RenderSettings::shadows;
    if (quality == ShadowQuality::Off || !light) return;
    if (!shadowProgramsLinked) LinkShadowPrograms();
    if (!shadowProgram) return;
    const int size = quality == ShadowQuality::High ? 1024 : 512;
    SizeShadowMap(size);
    if (!shadowProgram) return;

    // An orthographic view along the light of a square round the stretch of the scene the camera
    // sees within the shadow distance; its centre moves in whole texels, so edges do not crawl.
    const Vec3 along = glm::normalize(light->transform().forward());
    const float reach = std::max(RenderSettings::shadowDistance, 1.0f);
    const float half = reach * 0.55f;
    const Vec3 centre = v.position + v.camera->transform().forward() * (reach * 0.5f);
    const Vec3 up = std::abs(along.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAt(Vec3(0), along, up);
    Vec3 c = Vec3(lightView * Vec4(centre, 1));
    shadowTexel = 2 * half / static_cast<float>(size);
    c.x = std::floor(c.x / shadowTexel) * shadowTexel;
    c.y = std::floor(c.y / shadowTexel) * shadowTexel;
    // Casters up to 60 units toward the light from the square's centre, receivers behind it.
    const Mat4 proj =
        glm::ortho(c.x - half, c.x + half, c.y - half, c.y + half, -c.z - half - 60, -c.z + half + 10);
    shadowVP = proj * lightView;

    // Only casters whose shadow can reach what the camera sees: the caster swept along the light, as far
    // as a shadow of this scene falls, must touch the camera's view (the same planes as its culling).
    Vec4 planes[6];
    FrustumPlanes(v.proj * v.view, planes);
    const Vec3 sweep = along * kShadowReach;
    auto reachesView = [&](const Vec3& from, float radius) {
        for (const Vec4& p : planes) {
            const float a = glm::dot(Vec3(p), from) + p.w, b = a + glm::dot(Vec3(p), sweep);
            if (std::max(a, b) < -radius) return false;
        }
        return true;
    };

    for (auto& d : casterData)
        d.clear();
    if (casterData.size() < meshes.size()) casterData.resize(meshes.size());
    int casters = 0;
    for (const Item& it : items) {
        if (!it.renderer->castShadows || it.material->color.a < 0.999f || it.radius < kSmallestCaster)
            continue;
        const int mesh = shadowMesh[it.mesh];
        if (mesh < 0) continue;
        const Vec3 bent = bend ? WorldBend::Apply(it.center, v.position, bendH, bendV, bendStart) : it.center;
        const Vec3 p = Vec3(lightView * Vec4(bent, 1));
        if (std::abs(p.x - c.x) > half + it.radius || std::abs(p.y - c.y) > half + it.radius) continue;
        if (!reachesView(bent, it.radius)) continue;
        PutInstance(casterData[mesh], it.model, it.normal, *it.material);
        ++casters;
    }
    stats.shadowCasters = casters;

    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Only the faces turned away from the light go into the map (the meshes are closed): half the
    // triangles, and a lit face is never shaded by its own depth. The light's view is not mirrored,
    // so front faces wind counter-clockwise here. The offset covers the thin parts.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);
    glUseProgram(shadowProgram);
    glUniformMatrix4fv(su.shadowVP, 1, GL_FALSE, glm::value_ptr(shadowVP));
    glUniform3fv(su.camPos, 1, glm::value_ptr(v.position));
    glUniform4f(su.bend, bendH, bendV, bendStart, WorldBend::kScale);

    upload.clear();
    for (const auto& d : casterData)
        upload.insert(upload.end(), d.begin(), d.end());
    if (!shadowInstanceVbo) glGenBuffers(1, &shadowInstanceVbo);
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstanceVbo);
    glBufferData(GL_ARRAY_BUFFER, upload.size() * sizeof(float), upload.data(), GL_STREAM_DRAW);
    size_t offset = 0;
    for (size_t id = 0; id < casterData.size(); ++id) {
        const auto& d = casterData[id];
        if (d.empty()) continue;
        const GpuMesh& g = meshes[id];
        glBindVertexArray(g.vao);
        PointInstanceAttributes(offset);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(d.size() / kInstanceFloats));
        stats.shadowTriangles +=
            static_cast<long long>(g.indexCount / 3) * static_cast<long long>(d.size() / kInstanceFloats);
        ++stats.drawCalls;
        offset += d.size();
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    shadowReady = true;
    shadowCamera = v.camera;
}

namespace {

// One triangle, and instances of it, laid out as the renderer's meshes and instances are; the warm-ups
// below draw it with nothing rasterised.
struct WarmTriangle {
    static constexpr int kBatches = 9;
    GLuint vao = 0, buffers[3] = {};
    std::vector<float> instances;
    WarmTriangle() {
        const float vertices[18] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1};
        const std::uint32_t indices[3] = {0, 1, 2};
        const float one[kInstanceFloats] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1,
                                            0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 1};
        for (int batch = 0; batch < kBatches; ++batch)
            instances.insert(instances.end(), one, one + kInstanceFloats);
        glGenVertexArrays(1, &vao);
        glGenBuffers(3, buffers);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<void*>(3 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        for (GLuint loc = 2; loc <= kLastInstanceAttribute; ++loc) {
            glEnableVertexAttribArray(loc);
            glVertexAttribDivisor(loc, 1);
        }
    }
    // Draws the triangle as DrawCamera draws a mesh: in a frame of one batch (its instances at the
    // start of the buffer), and as a mesh drawn in several batches, each further on. The driver lays
    // out the instance attributes of a mesh otherwise once they were moved between its draws a few
    // times, and each layout is code of its own: the batches before the last one are drawn with no
    // instances, which moves them without compiling anything. `which` picks either layout or both.
    void Draw(MeshBatches which = MeshBatches::Both) const {
        glBindVertexArray(vao);
        if (which != MeshBatches::Several) {
            Instances(1);
            PointInstanceAttributes(0);
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
        }
        if (which == MeshBatches::One) return;
        Instances(kBatches);
        for (int batch = 1; batch < kBatches; ++batch) {
            PointInstanceAttributes(static_cast<size_t>(batch) * kInstanceFloats);
            glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, batch + 1 == kBatches ? 1 : 0);
        }
    }
    void Instances(int count) const {
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * kInstanceFloats * sizeof(float)),
                     instances.data(), GL_STREAM_DRAW);
    }
    ~WarmTriangle() {
        glBindVertexArray(0);
        glDeleteBuffers(3, buffers);
        glDeleteVertexArrays(1, &vao);
    }
    WarmTriangle(const WarmTriangle&) = delete;
    WarmTriangle& operator=(const WarmTriangle&) = delete;
};

} // namespace

// The plain mesh program as DrawCamera draws it: its opaque batches, or its see-through ones.
void WarmMeshCode(bool seeThrough, MeshBatches batches) {
    const std::string meshVertex = std::string(kInstancedWorld) + kMeshVertex;
    const GLuint mesh = LinkProgram(meshVertex.c_str(), kMeshFragment, "mesh");
    if (!mesh) return;
    {
        const WarmTriangle triangle;
        // The states of the camera's pass (Render, DrawCamera), with the view's scissor.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glDepthMask(seeThrough ? GL_FALSE : GL_TRUE);
        if (seeThrough) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
        glUseProgram(mesh);
        triangle.Draw(batches);
        glFinish();
        glUseProgram(0);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
    }
    glDeleteProgram(mesh);
}

// A software rasteriser compiles a program's code on its first draw, for the state it is drawn with,
// and keeps what it compiled in its shader cache on disk. This draws the shadow pass and the shadowed
// mesh once, with the states of the real frame and nothing rasterised, so that the cache holds their
// code when the game first draws shadows.
void WarmShadowCode(bool nearestShadows) {
    const std::string meshVertex = std::string(kInstancedWorld) + kMeshVertex;
    const std::string shadows = "#define SHADOWS 1\n";
    const GLuint shaded =
        LinkProgram((shadows + meshVertex).c_str(), (shadows + kMeshFragment).c_str(), "shadowed mesh");
    const GLuint depth =
        LinkProgram((std::string(kInstancedWorld) + kShadowVertex).c_str(), kShadowFragment, "shadow");
    // One triangle for each program: once its attributes have moved a few times the driver keeps the
    // several-batch layout for it, and the shadowed mesh would miss the one-batch layout.
    const WarmTriangle caster, surface;
    // The shadow map as the renderer makes it, one texel large.
    GLuint map = 0, fbo = 0;
    glGenTextures(1, &map);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, map);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                 nullptr);
    const GLint filter = nearestShadows ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glActiveTexture(GL_TEXTURE0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    // Nothing is drawn anywhere: with its matrices left at zero the triangle has no area. The states
    // are the real passes' (no scissor for the map, the view's scissor for the window).
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    if (depth && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        glFrontFace(GL_CCW);
        glCullFace(GL_FRONT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 2.0f);
        glUseProgram(depth);
        caster.Draw();
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // The shadowed mesh draws into the window, with the map on its unit.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    if (shaded) {
        glUseProgram(shaded);
        glUniform1i(glGetUniformLocation(shaded, "uShadowMap"), 1);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, map);
        glActiveTexture(GL_TEXTURE0);
        surface.Draw();
        // And as the see-through batches are drawn: blended, without writing depth.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        surface.Draw();
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_SCISSOR_TEST);
    glFinish();
    glUseProgram(0);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &map);
    if (shaded) glDeleteProgram(shaded);
    if (depth) glDeleteProgram(depth);
}

// --------------------------------------------------------------------------------------------- trails

void Renderer::Impl::UpdateTrails() {
    const double now = Time::now();
    const long long frame = Time::frame();
    for (Trail* t : trails) {
        auto& st = trailStates[t];
        // The Ref is empty for a new entry, and also when a destroyed trail's address is reused,
        // so the new trail does not inherit old points.
        if (!st.trail) st = TrailState{Ref<Trail>(t), {}, 0};
        st.seenFrame = frame;
        // A one-time request: it is reset once the points are gone.
        if (t->clearRequested) {
            st.points.clear();
            t->clearRequested = false;
        }
        // Points are in order of age, so the loop can stop at the first one young enough.
        while (!st.points.empty() && now - st.points.front().time > t->time)
            st.points.pop_front();
        // A trail that stops emitting gets no new points, but the old ones go on ageing out above.
        if (!t->emitting) continue;
        // The distance is measured from the second newest point. Moving 0.04 per frame from 0, the
        // newest point goes to 0.04, then 0.08; at 0.12 it stays at 0.08 and a new one is added.
        const Vec3 p = t->transform().position();
        // The newest point follows the object; a new one starts every 0.1 units.
        if (st.points.size() >= 2 && glm::length(p - st.points[st.points.size() - 2].position) < 0.1f)
            st.points.back() = {p, now};
        else
            st.points.push_back({p, now});
    }
    // Drops trails that are gone or were not collected this frame, so a trail disabled for a frame
    // starts again empty.
    std::erase_if(trailStates, [&](auto& kv) { return !kv.second.trail || kv.second.seenFrame != frame; });
}

void Renderer::Impl::DrawTrails(const CameraView& v, RenderStats& stats) {
    ribbon.clear();
    const double now = Time::now();
    for (auto& [ptr, st] : trailStates) {
        const Trail* t = st.trail.get();
        if (!t || st.points.size() < 2) continue;
        const auto& pts = st.points;
        const size_t n = pts.size();
        std::vector<Vec3> left(n), right(n);
        std::vector<float> alpha(n);
        for (size_t i = 0; i < n; ++i) {
            const Vec3 dir = pts[std::min(i + 1, n - 1)].position - pts[i > 0 ? i - 1 : 0].position;
            Vec3 side = glm::cross(dir, v.position - pts[i].position);
            const float len = glm::length(side);
            side = len > 1e-6f ? side / len : Vec3(1, 0, 0);
            const float life =
                t->time > 0 ? std::clamp(1.0f - float(now - pts[i].time) / t->time, 0.0f, 1.0f) : 1.0f;
            const float half = t->width * 0.5f * (0.35f + 0.65f * life);
            left[i] = pts[i].position - side * half;
            right[i] = pts[i].position + side * half;
            alpha[i] = t->color.a * life;
        }
        auto put = [&](const Vec3& p, float a) {
            ribbon.insert(ribbon.end(), {p.x, p.y, p.z, t->color.r, t->color.g, t->color.b, a});
        };
        for (size_t i = 0; i + 1 < n; ++i) {
            put(left[i], alpha[i]);
            put(right[i], alpha[i]);
            put(right[i + 1], alpha[i + 1]);
            put(left[i], alpha[i]);
            put(right[i + 1], alpha[i + 1]);
            put(left[i + 1], alpha[i + 1]);
        }
    }
    if (ribbon.empty()) return;
    glUseProgram(ribbonProgram);
    SetFrameUniforms(ru, v);
    glBindVertexArray(ribbonVao);
    glBindBuffer(GL_ARRAY_BUFFER, ribbonVbo);
    glBufferData(GL_ARRAY_BUFFER, ribbon.size() * sizeof(float), ribbon.data(), GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ribbon.size() / 7));
    stats.triangles += static_cast<long long>(ribbon.size() / 21);
    ++stats.drawCalls;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// --------------------------------------------------------------------------------------------- a frame

void Renderer::Render(int width, int height, int x, int y) {
    auto& m = *impl_;
    stats_ = {};
    labels_.clear();
    if (!m.meshProgram || width <= 0 || height <= 0) return;
    const auto t0 = std::chrono::steady_clock::now();
    m.Collect(stats_);
    m.UpdateTrails();
    stats_.collectMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    {
        // The shadow map is drawn for the main camera alone; other cameras draw without shadows.
        const Camera* main = Camera::Main();
        if (!main && !m.cameras.empty()) main = m.cameras.front();
        m.shadowReady = false;
        // The first frame goes without: a software rasteriser compiles the code of the shadow pass
        // and of the shadowed surfaces when they are first drawn, a fifth of a second with a cold
        // shader cache, which the first picture of the game is not kept waiting for.
        const bool first = m.framesDrawn++ == 0;
        if (!first && !m.shadowsHeld && main &&
            std::find(m.cameras.begin(), m.cameras.end(), main) != m.cameras.end())
            m.DrawShadowMap(m.ViewOf(*main, aspect), stats_);
    }

    // Under a render scale the scene goes into the off-screen target and is stretched onto the
    // framebuffer once drawn. A multisampled framebuffer cannot take the stretch: drawn straight in.
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    const int fullX = x, fullY = y, fullW = width, fullH = height;
    m.targetUsed = false;
    if (m.renderScale < 1.0f) {
        GLint sampleBuffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        const int sw = std::max(1, static_cast<int>(std::lround(width * m.renderScale)));
        const int sh = std::max(1, static_cast<int>(std::lround(height * m.renderScale)));
        if (sampleBuffers == 0 && (sw < width || sh < height) && m.SizeTarget(sw, sh)) {
            glBindFramebuffer(GL_FRAMEBUFFER, m.targetFbo);
            x = y = 0;
            width = sw;
            height = sh;
            m.targetUsed = true;
        }
    }

    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise in a right-handed sense; the z flip of the view mirrors them.
    glFrontFace(GL_CW);
    glDepthMask(GL_TRUE);
    const Color bg = m.cameras.empty() ? Color(0.1f, 0.1f, 0.12f, 1) : m.cameras.front()->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    bool first = true;
    for (const Camera* cam : m.cameras) {
        if (!first) {
            if (cam->clearColor) {
                glClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            } else {
                glClear(GL_DEPTH_BUFFER_BIT);
            }
        }
        first = false;
        const CameraView v = m.ViewOf(*cam, aspect);
        m.DrawCamera(v, stats_);
        m.DrawTrails(v, stats_);
        ++stats_.cameras;
    }

    glDisable(GL_SCISSOR_TEST);
    if (m.targetUsed) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.targetFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(target));
        glBlitFramebuffer(0, 0, width, height, fullX, fullY, fullX + fullW, fullY + fullH,
                          GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(fullX, fullY, fullW, fullH);
    }
    stats_.drawMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() -
                    stats_.collectMs;

    // ------------------------------------------------------------------------------------------ labels
    const Camera* main = Camera::Main();
    if (!main && !m.cameras.empty()) main = m.cameras.front();
    if (main && !m.texts.empty()) {
        const CameraView v = m.ViewOf(*main, aspect);
        // A world point on the screen (0..1, origin top-left) with its depth for the depth test.
        auto project = [&](const Vec3& world, Vec2& screen, float& ndcZ) {
            const Vec3 p = WorldBend::Apply(world, v.position, m.bendH, m.bendV, m.bendStart);
            const Vec4 clip = v.proj * (v.view * Vec4(p, 1));
            if (clip.w <= 1e-6f) return false;
            screen = {clip.x / clip.w * 0.5f + 0.5f, 0.5f - clip.y / clip.w * 0.5f};
            ndcZ = clip.z / clip.w;
            return true;
        };
        for (const WorldText* t : m.texts) {
            if (t->text.empty()) continue;
            const Vec3 p =
                WorldBend::Apply(t->transform().position(), v.position, m.bendH, m.bendV, m.bendStart);
            const Vec4 view = v.view * Vec4(p, 1);
            const float depth = -view.z;
            if (depth <= main->nearPlane || depth >= main->farPlane) continue;
            const Vec4 clip = v.proj * view;
            const Vec2 ndc(clip.x / clip.w, clip.y / clip.w);
            if (std::abs(ndc.x) > 1.5f || std::abs(ndc.y) > 1.5f) continue;
            ProjectedLabel label{};
            if (!t->billboard) {
                const Vec3 at = t->transform().position();
                const Quat q = t->transform().rotation();
                Vec2 s0, sr, sd;
                float z0 = 0, zr = 0, zd = 0;
                if (!project(at, s0, z0) || !project(at + q * Vec3(t->size, 0, 0), sr, zr) ||
                    !project(at - q * Vec3(0, t->size, 0), sd, zd))
                    continue;
                label.planar = true;
                label.right = sr - s0;
                label.down = sd - s0;
                label.ndcDepthRight = zr - z0;
                label.ndcDepthDown = zd - z0;
            }
            Color c = t->color;
            float visible = 1;
            if (v.fog) {
                const float span = std::max(RenderSettings::fogEnd - RenderSettings::fogStart, 1e-4f);
                visible = std::clamp((RenderSettings::fogEnd - depth) / span, 0.0f, 1.0f);
                const Color fc = RenderSettings::fogColor;
                c = {fc.r + (c.r - fc.r) * visible, fc.g + (c.g - fc.g) * visible,
                     fc.b + (c.b - fc.b) * visible, c.a};
            }
            if (visible < 0.02f) continue; // lost in the fog
            label.position = {ndc.x * 0.5f + 0.5f, 0.5f - ndc.y * 0.5f};
            label.lineHeight = t->size * v.proj[1][1] / depth * 0.5f;
            label.color = c;
            label.visibility = visible;
            label.text = t->text;
            label.depth = depth;
            label.ndcDepth = clip.z / clip.w;
            labels_.push_back(std::move(label));
        }
        std::sort(labels_.begin(), labels_.end(),
                  [](const ProjectedLabel& a, const ProjectedLabel& b) { return a.depth > b.depth; });
    }
}

} // namespace render
