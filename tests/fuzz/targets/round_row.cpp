// A round table (its row 0 is the level) read and built by the level builder of the running game
// scene, with the shipped pieces: whatever the row says, the level gets its finish and stays within
// what a level may hold.
#include "FuzzSupport.h"

#include "game/SettingsKeys.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/storage/Settings.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureGame();
    auto* shipped = SceneObject::FindFirst<NewMapGenerator>();
    fuzz::Check(shipped != nullptr, "the game scene has a level builder");

    SceneObject& root = SceneObject::Create("FuzzLevel");
    SceneObject& track = SceneObject::Create("FuzzTrack", root);
    auto& gen = root.AddComponent<NewMapGenerator>();
    gen.floorParent = &track;
    gen.finishPrefab = shipped->finishPrefab;
    gen.topFinish = shipped->topFinish;
    gen.humanPrefab = shipped->humanPrefab;
    gen.floorCollection = shipped->floorCollection;
    gen.troubleCollection = shipped->troubleCollection;
    gen.crclStack = shipped->crclStack;
    gen.mainTextAssets = {fuzz::Text(data, size)};
    Settings::SetInt(keys::kLevel, 0);
    // The builder starts on the next frame and lays a row at once; a generated level gets its finish a
    // quarter second later.
    bool finish = false;
    for (int frame = 0; frame < 20 && !finish; ++frame) {
        Engine::Get().RunFrames(1);
        for (Transform* child : track.transform.children())
            finish = finish || child->object().name.find("Finish") != std::string::npos;
    }
    fuzz::Check(finish, "the level has its finish");
    fuzz::Check(track.transform.children().size() <= NewMapGenerator::kMaxRowPieces + 64,
                "the level holds no more pieces than a row may lay");
    SceneObject::Destroy(root);
    Engine::Get().RunFrames(1);
    return 0;
}
