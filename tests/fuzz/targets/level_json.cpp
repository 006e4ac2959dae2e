// Hand-made level files and piece catalogues: any text is parsed, and whatever parses is built in the
// running game scene (a level with the shipped pieces, each piece of a catalogue on its own), within
// the limits of what a level may hold.
#include "FuzzSupport.h"

#include "content/LevelData.h"
#include "content/LevelPieces.h"
#include "level/LevelController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::EnsureGame();
    const std::string text = fuzz::Text(data, size);
    std::string error;
    if (auto level = content::ParseHandmadeLevel(text, &error)) {
        fuzz::Check(level->pieces.size() <= static_cast<size_t>(content::kMaxLevelPieces), "level pieces");
        SceneObject& root = SceneObject::Create("FuzzHandmade");
        content::BuildHandmade(root, *level);
        auto* lc = root.GetComponent<LevelController>();
        fuzz::Check(lc != nullptr, "a hand-made level has its LevelController");
        fuzz::Check(lc->myLength >= -10, "the level's length");
        SceneObject::Destroy(root);
    }
    if (auto catalogue = content::ParsePieces(text, &error)) {
        for (const auto* list : {&catalogue->floors, &catalogue->troubles})
            for (const content::PieceDef& piece : *list) {
                fuzz::Check(piece.length >= 1 && piece.length <= content::kMaxPieceLength, "piece length");
                SceneObject& root = SceneObject::Create("FuzzPiece");
                content::BuildPiece(root, piece, catalogue->width);
                SceneObject::Destroy(root);
            }
    }
    Engine::Get().RunFrames(1);
    return 0;
}
