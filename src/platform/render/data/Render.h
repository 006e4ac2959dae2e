#pragma once
// What the renderer draws, as data: shared materials, mesh renderers, cameras, lights, the scene's
// render settings (fog, ambient), trails and labels placed in the world. The windowed program reads
// these; the game only sets them.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace engine {

// A material shared by many renderers: a change of colour shows at once on all of them.
struct Material {
    std::string name;
    Color color = Color::White();
    Color emission{0, 0, 0, 1};
    bool unlit = false;
    // Shadows fall on it (unlit materials never show them); scenery nothing stands over turns it off,
    // which spares its pixels the shadow look-up.
    bool receiveShadows = true;
};
using MaterialRef = std::shared_ptr<Material>;
MaterialRef MakeMaterial(const std::string& name, Color color);

// Mesh names the renderer knows, as unit meshes centred on the object's origin (scale them):
//   "box"        1 x 1 x 1
//   "cylinder"   axis along y, height 1, radius 0.5
//   "sphere"     radius 0.5
//   "capsule"    axis along y, height 2 (caps included), radius 0.5
//   "cone"       axis along y, height 1 (base at y = -0.5, tip at +0.5), base radius 0.5
//   "coin"       standing upright, faces toward -z and +z: radius 0.5, 0.12 thick, bevelled
//   "banknote"   lying flat: 1 along x, 0.04 thick, 0.5 along z
//   "plane"      10 x 10 in xz facing +y (a 10 x 10 grid), seen from above only
//   "quad"       1 x 1 in xy, both faces
// Simplified versions (same sizes): "sphere.low", "capsule.low", "cylinder.low", "cap.low" (the upper
// half of "sphere.low"). The figures use their own low-poly parts, "figure.*" (content/Figures.cpp).
// The world bend moves vertices, so a long piece bends along its length only through its vertices:
// keep track pieces to segments of about 20 units or less. An empty name draws nothing; an unknown
// one draws nothing and is logged once.
class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    MaterialRef material;
    // Casts a shadow from the scene's light when shadows are on (see RenderSettings::shadows); every
    // lit, opaque surface receives them. Floors and scenery that nothing stands under turn it off.
    bool castShadows = true;
};

// A change to how an object and everything below it is drawn, and nothing else: physics, contacts
// and the game's transforms never see it. The renderer draws the object at its world transform times
// translate(position) * rotate(rotation) * scale(scale), in the object's own frame; on a camera it
// moves and turns the view the same way. Effects (a pop, a squash, a shake) write it.
class DrawOffset : public Component {
public:
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    void Clear() {
        position = Vec3(0);
        rotation = Quat(1, 0, 0, 0);
        scale = Vec3(1);
    }
    Mat4 Matrix() const;
};

class Camera : public Component {
public:
    Color backgroundColor{0.55f, 0.8f, 0.95f, 1};
    float fieldOfView = 60; // vertical, degrees
    float nearPlane = 0.3f, farPlane = 1000;
    int depth = 0;          // cameras draw in ascending depth
    bool clearColor = true; // false: draws over the previous camera's image (depth cleared)
    bool useFog = true;
    // The first active camera whose object is tagged "MainCamera" (the first camera of the first such
    // object in scene order). Looked up among the live cameras, not the scene's objects.
    static Camera* Main();

    void OnEnable() override;
    void OnDisable() override;
};

class Light : public Component {
public:
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 1.0f;
    // Shines along the object's forward (+z) axis.
};

// How shadows are drawn: not at all, from a coarse map (512 texels across, cheaper to draw), or from a
// fine one (1024). Both are read through one filtered tap, which softens the edge by a texel.
enum class ShadowQuality { Off = 0, Low = 1, High = 2 };

struct RenderSettings {
    static inline bool fog = false;
    static inline Color fogColor{0.7f, 0.85f, 1.0f, 1};
    static inline float fogStart = 40, fogEnd = 160;
    static inline Color ambient{0.55f, 0.55f, 0.6f, 1};
    // Shadows of the one light, cast within shadowDistance of the main camera (they fade out toward
    // it); a shadowed surface loses shadowStrength of the light's share of its colour, never ambient.
    static inline ShadowQuality shadows = ShadowQuality::Off;
    static inline float shadowDistance = 60;
    static inline float shadowStrength = 0.5f;
    static void Reset() {
        fog = false;
        fogColor = {0.7f, 0.85f, 1.0f, 1};
        fogStart = 40;
        fogEnd = 160;
        ambient = {0.55f, 0.55f, 0.6f, 1};
        shadows = ShadowQuality::Off;
        shadowDistance = 60;
        shadowStrength = 0.5f;
    }
};

// A ribbon left behind by its object while emitting.
class Trail : public Component {
public:
    bool emitting = true;
    float time = 0.35f; // seconds a point lives
    float width = 0.6f;
    Color color{1, 1, 1, 0.6f};
    void Clear() { clearRequested = true; }
    bool clearRequested = false;
};

// A text label placed in the world (the finish blocks carry their multipliers). A billboard faces the
// camera; otherwise the text lies in its object's own x-y plane, read from -z (left to right along +x,
// upward along +y), as if painted on a surface: it is depth-tested like that surface, so a label just
// in front of a face is never cut by the face it is painted on.
class WorldText : public Component {
public:
    std::string text;
    Color color = Color::White();
    float size = 1.0f; // world units per line
    bool billboard = true;
};

// Named triggers, the current state and a record of what was received. Triggers choose the state of
// the same name unless mapped otherwise; the figure animation plays the state's clip.
class Animator : public Component {
public:
    void SetTrigger(const std::string& trigger);
    void ResetTrigger(const std::string&) {}
    void Play(const std::string& state);
    const std::string& state() const { return state_; }
    const std::string& previousState() const { return previous_; }
    double stateStartTime() const { return stateStart_; }
    const std::vector<std::string>& triggers() const { return triggers_; }
    float speed = 1.0f;
    // trigger -> state; empty means the trigger's own name.
    std::vector<std::pair<std::string, std::string>> transitions;
    std::string defaultState = "idle";
    void OnCreate() override;

private:
    std::string state_, previous_;
    double stateStart_ = 0;
    std::vector<std::string> triggers_;
};

} // namespace engine
