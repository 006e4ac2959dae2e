#pragma once
// The generated level: the game scene "Main" with its track made by MapGenerator instead of the
// level builder. The level source is chosen for the whole process (the command line's
// --level-source, or a debug option) and takes effect at the next load of the game scene.
//
// In a generated level the level builder stays in the scene but lays nothing (its component is
// disabled): it still forms the ring and carries the level's length and track end, which the wheel,
// the ring and the pivot motions read. The generator's templates ("gen/Floor", "gen/Fall",
// "gen/Wall", "gen/Trampoline", "gen/Money") use the track's shared materials, so the palette colours
// them; the person, the finish and the buildings are the round levels' own templates.
namespace engine {
class SceneObject;
}
class NewMapGenerator;

namespace content {

enum class LevelSource { Rounds, Generated };

void SetLevelSource(LevelSource source);
LevelSource GetLevelSource();
// One call for a debug option: switches the level source and reloads the game scene with it.
void PlayGeneratedLevels(bool on);

// Adds the generator to the level object `level` of the game scene being built (its builder
// `builder` is switched off); `wheel` is the wheel's root object.
void AddGeneratedLevel(engine::SceneObject& level, NewMapGenerator& builder, engine::SceneObject& wheel);

// Registers the generator's templates (once per process, or again after Templates::Clear).
void RegisterGeneratorTemplates();

} // namespace content
