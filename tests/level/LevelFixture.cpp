/*
 * Registers tiny templates under "test/" names and wires a NewMapGenerator to them, so a test sets
 * piece sizes itself and reads the built track back from scene objects. SetUp must run before
 * MakeBuilder, which takes the ring and four templates from it, and MakeBuilder before TrackNames
 * or TrackZ, which follow the track pointer it sets. Building happens in later frames, not inside
 * MakeBuilder.
 */
#include "level/LevelFixture.h"

#include "level/LevelController.h"
#include "platform/engine/SceneObject.h"

using namespace engine;

void LevelFixture::SetUp() {
    HeadlessGame::SetUp();
    Templates::Register("test/member", [](SceneObject&) {});
    Templates::Register("test/finish", [](SceneObject& root) {
        root.name = "Finish";
        root.transform.SetLocalScale(Vec3(14, 30, 2));
    });
    Templates::Register("test/topFinish", [](SceneObject& root) { root.name = "TopFinish"; });
    Templates::Register("test/building",
                        [](SceneObject& root) { root.transform.SetLocalScale(Vec3(6, 40, 6)); });
    SceneObject& ringObject = SceneObject::Create("Ring");
    ring = &ringObject.AddComponent<CircleStack>();
}

NewMapGenerator& LevelFixture::MakeBuilder(const std::vector<PieceDims>& floors,
                                           const std::vector<PieceDims>& troubles,
                                           const std::vector<std::string>& tables) {
    SceneObject& level = SceneObject::Create("Level");
    track = &SceneObject::Create("Track", level);
    buildings = &SceneObject::Create("Buildings", level);
    gen = &level.AddComponent<NewMapGenerator>();
    gen->floorParent = track;
    gen->buildingsParent = buildings;
    gen->finishPrefab = Templates::Get("test/finish");
    gen->topFinish = Templates::Get("test/topFinish");
    gen->buildingPrefab = Templates::Get("test/building");
    gen->humanPrefab = Templates::Get("test/member");
    gen->crclStack = ring;
    // The list index becomes part of both the template name and the object name: the second entry
    // of floors is registered as "test/floor1" and its root is named "floor1". The callback copies
    // d, prefix and i, since a reference would dangle once the loop moves on.
    auto addList = [](std::vector<floorPrefab>& list, const std::vector<PieceDims>& dims,
                      const std::string& prefix) {
        for (std::size_t i = 0; i < dims.size(); ++i) {
            const PieceDims d = dims[i];
            auto t =
                Templates::Register("test/" + prefix + std::to_string(i), [d, prefix, i](SceneObject& root) {
                    root.name = prefix + std::to_string(i);
                    auto& c = root.AddComponent<FloorConfig>();
                    c.myLength = d.length;
                    c.myHeight = d.height;
                    c.humans = d.humans;
                });
            list.push_back({t, d.chance});
        }
    };
    addList(gen->floorCollection, floors, "floor");
    addList(gen->troubleCollection, troubles, "trouble");
    gen->mainTextAssets = tables;
    return *gen;
}

TemplateRef LevelFixture::HandmadeLevel(const std::string& name, int length) {
    return Templates::Register("test/" + name, [name, length](SceneObject& root) {
        root.name = name;
        root.AddComponent<LevelController>().myLength = length;
    });
}

// A piece marked for destruction stays a child of the track until the destroy is carried out, so
// it is skipped here.
std::vector<std::string> LevelFixture::TrackNames() const {
    std::vector<std::string> names;
    for (Transform* t : track->transform.children())
        if (!t->object().IsDestroyPending()) names.push_back(t->object().name);
    return names;
}

// Uses the same filter and child order as TrackNames, so index i means the same piece in both
// lists if no frame runs between the two calls.
std::vector<float> LevelFixture::TrackZ() const {
    std::vector<float> z;
    for (Transform* t : track->transform.children())
        if (!t->object().IsDestroyPending()) z.push_back(t->position().z);
    return z;
}
