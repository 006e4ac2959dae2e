/*
 * Lays out a still scene from flat-coloured boxes, coins and sixteen figures set round a ring,
 * with fog, one light and a fixed camera looking from the side. RegisterIconScene hands Build to
 * the scene manager under a name, and Build then creates the objects from nothing.
 */
#include "content/IconScene.h"

#include <cmath>
#include <string>

#include "content/Figures.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"

namespace content {

using namespace engine;

namespace {

SceneObject& Block(const std::string& name, const char* mesh, unsigned hex, Vec3 pos, Vec3 scale) {
    auto& o = SceneObject::Create(name);
    o.transform.SetPosition(pos);
    o.transform.SetLocalScale(scale);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = mesh;
    r.material = MakeMaterial(name.c_str(), Color::FromHex(hex));
    return o;
}

void Build(Scene&) {
    const Color sky = Color::FromHex(0x7FD3FF);
    RenderSettings::fog = true;
    // Fog and camera background share one colour, so the far end of the track fades into the sky
    // without a visible edge.
    RenderSettings::fogColor = sky;
    RenderSettings::fogStart = 25;
    RenderSettings::fogEnd = 90;
    RenderSettings::ambient = {0.66f, 0.68f, 0.74f, 1};

    auto& camera = SceneObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.transform.SetPosition({15, 4.5f, -5.5f});
    camera.transform.LookAt(Vec3(0, 1.9f, 0.3f));
    auto& cam = camera.AddComponent<Camera>();
    cam.backgroundColor = sky;
    cam.fieldOfView = 36;

    auto& sun = SceneObject::Create("Directional Light");
    sun.transform.SetEulerAngles({40, -60, 0});
    sun.AddComponent<Light>().intensity = 0.8f;

    // The track under the wheel, a wall ahead, coins and a few people waiting.
    Block("floor", "box", 0x9FF5F2, {0, -0.5f, 6}, {8, 1, 40});
    // The floor's side is at x = 4; this strip spans 4.0 to 4.1 and is 0.02 taller, so it covers
    // the side the camera sees.
    Block("floorEdge", "box", 0x6ED8D6, {4.05f, -0.5f, 6}, {0.1f, 1.02f, 40});
    Block("wall", "box", 0x9B7CF0, {-1.5f, 1.2f, 9}, {5, 2.4f, 0.8f});
    for (int k = 0; k < 4; ++k) {
        auto& c = Block("coin", "coin", 0xFFD23F, {1.6f, 0.8f, 3.5f + k * 1.6f}, Vec3(0.7f));
        c.transform.SetEulerAngles({0, 90, 0});
    }

    // The wheel: members round a ring, heads outwards, as the ring lays them out.
    const int n = 16;
    const float radius = 0.75f, size = 1.35f;
    auto& wheel = SceneObject::Create("Wheel");
    // The height is 0.4 + 1.35 + 0.05 = 1.8: the ring offset, one unit of scaled figure and a
    // small gap above the floor's top at y = 0.
    wheel.transform.SetPosition({0, radius - 0.35f + size + 0.05f, 0});
    for (int i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i) * 6.2831853f / n;
        auto& member = SceneObject::Create("member" + std::to_string(i), wheel);
        member.transform.SetLocalPosition(
            {0, (radius - 0.35f) * std::cos(theta), (radius - 0.35f) * std::sin(theta)});
        // The same angle as theta, in degrees: member 4 sits at (0, 0, 0.4) and is turned by 90.
        member.transform.SetLocalEulerAngles({static_cast<float>(i) * 360.0f / n, 0, 0});
        member.transform.SetLocalScale(Vec3(size));
        BuildFigure(member, i % kFigureModelCount);
    }
}

} // namespace

void RegisterIconScene() {
    if (SceneManager::BuildIndexOf("IconPose") >= 0) return;
    SceneManager::Register("IconPose", Build);
}

} // namespace content
