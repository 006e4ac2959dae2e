#pragma once
// A game-scene stand-in for the level builder: a ring (the real CircleStack), a member template that is
// a bare object, and small piece templates whose FloorConfig values are given by the test. Pieces are
// named "<list><index>" ("floor1", "trouble0") so a test reads the track back from the object names.
#include <string>
#include <vector>

#include "level/FloorConfig.h"
#include "level/NewMapGenerator.h"
#include "platform/engine/Template.h"
#include "support/HeadlessGame.h"
#include "wheel/CircleStack.h"

struct PieceDims {
    int length = 10, height = 0, humans = 0;
    float chance = 0;
};

class LevelFixture : public HeadlessGame {
protected:
    void SetUp() override;

    // A builder with these piece lists and round tables; the first frame (run by the caller) builds.
    NewMapGenerator& MakeBuilder(const std::vector<PieceDims>& floors, const std::vector<PieceDims>& troubles,
                                 const std::vector<std::string>& tables = {});
    // A hand-made level template of this length (its root carries LevelController).
    engine::TemplateRef HandmadeLevel(const std::string& name, int length);

    // The names of the track's pieces in placement order (finish and top-finish included).
    std::vector<std::string> TrackNames() const;
    // The z of each placed piece root, in order.
    std::vector<float> TrackZ() const;

    NewMapGenerator* gen = nullptr;
    CircleStack* ring = nullptr;
    engine::SceneObject* track = nullptr;
    engine::SceneObject* buildings = nullptr;
};
