// The include check on small planted trees: the project's own layers, with one bad include planted.
#include <gtest/gtest.h>

#include <fstream>

#include "IncludeCheck.h"
#include "support/HeadlessGame.h"

namespace {

// Each test plants a small source tree on disk, runs the real check with the project's own layers
// and compares the complete list of findings, so an extra finding fails a test just as a missing
// one does.
class IncludeCheckTest : public ::testing::Test {
protected:
    // The root is a "src" folder inside the unique one, which is why findings start with "src/"
    // and why TearDown removes the parent. The first Plant creates "src" itself.
    void SetUp() override { root = MakeTempDir("pw-include-check") / "src"; }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root.parent_path(), ec);
    }
    // Writes a file below the planted source folder.
    void Plant(const std::string& rel, const std::string& text) {
        // An ofstream creates no folders, so they must exist before the file is opened.
        std::filesystem::create_directories((root / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Findings reads it. Planting the same path again replaces the file.
        std::ofstream(root / rel) << text;
    }
    std::vector<std::string> Findings() {
        std::vector<std::string> out;
        for (const auto& f : includecheck::Check(root, includecheck::ProjectLayers()))
            out.push_back(f.ToString());
        return out;
    }
    // A tree that keeps the layers: each layer includes one below it.
    void PlantSoundTree() {
        Plant("platform/engine/Object.h", "#pragma once\n#include <string>\n");
        Plant("platform/input/Pointer.h", "#pragma once\n#include \"platform/engine/Object.h\"\n");
        Plant("platform/ui/Button.h", "#pragma once\n#include \"platform/input/Pointer.h\"\n");
        // The bare name has to be found beside the including file, not below the root.
        Plant("platform/ui/Button.cpp", "#include \"Button.h\"\n");
        // Money.h and Ring.h include each other on purpose: "game" and "wheel" belong to one
        // layer, so this is no cycle between layers.
        Plant("game/Money.h", "#pragma once\n#include \"platform/ui/Button.h\"\n#include \"wheel/Ring.h\"\n");
        Plant("wheel/Ring.h", "#pragma once\n#include \"game/Money.h\"\n");
        Plant("content/Scenes.cpp", "#include \"game/Money.h\"\n");
        // If the check read includes inside comments, the absent nowhere.h would add a finding to
        // every test that uses this tree.
        Plant("app/main.cpp", "// #include \"nowhere.h\" in a comment\n#include \"content/Scenes.cpp\"\n");
    }
    std::filesystem::path root;
};

TEST_F(IncludeCheckTest, ASoundTreePassesAndTheGameFoldersMayIncludeEachOther) {
    PlantSoundTree();
    EXPECT_EQ(Findings(), std::vector<std::string>{});
}

TEST_F(IncludeCheckTest, AnIncludeThatGoesUpIsNamedByFileAndLine) {
    PlantSoundTree();
    Plant("platform/physics/Body.h", "#pragma once\n#include <vector>\n\n#include \"game/Money.h\"\n");
    EXPECT_EQ(Findings(),
              std::vector<std::string>{"src/platform/physics/Body.h:4: includes game/Money.h: physics "
                                       "may not include game components, a layer above it"});
}

TEST_F(IncludeCheckTest, ACycleNamesTheLayersItJoins) {
    PlantSoundTree();
    // input -> ui, while ui already includes input.
    Plant("platform/input/Pointer.cpp", "#include \"Pointer.h\"\n#include \"platform/ui/Button.h\"\n");
    // The game's folders include content, which includes the game's folders.
    Plant("wheel/Flow.cpp", "#include \"content/Scenes.cpp\"\n");
    // One include gives one finding even when it both goes up and closes a cycle; the second
    // reason is appended to the same text.
    EXPECT_EQ(Findings(),
              (std::vector<std::string>{
                  "src/platform/input/Pointer.cpp:2: includes platform/ui/Button.h: input may not "
                  "include ui, a layer above it; it closes a cycle between the layers input, ui",
                  "src/wheel/Flow.cpp:1: includes content/Scenes.cpp: game components may not "
                  "include content, a layer above it; it closes a cycle between the layers game "
                  "components, content",
              }));
}

TEST_F(IncludeCheckTest, PeersUnknownFoldersAndMissingFilesAreReported) {
    PlantSoundTree();
    Plant("platform/audio/Clip.h", "#pragma once\n#include \"platform/csv/Reader.h\"\n");
    // This file exists so that the include in Clip.h resolves and is judged by its layer, not
    // reported as missing.
    Plant("platform/csv/Reader.h", "#pragma once\n");
    Plant("tools/Helper.h", "#pragma once\n");
    Plant("game/Lost.cpp", "#include \"game/Gone.h\"\n");
    EXPECT_EQ(Findings(), (std::vector<std::string>{
                              "src/game/Lost.cpp:1: includes \"game/Gone.h\", which is no file",
                              "src/platform/audio/Clip.h:2: includes platform/csv/Reader.h: audio may not "
                              "include csv, a layer beside it",
                              "src/tools/Helper.h:0: no layer holds the folder of this file",
                          }));
}

} // namespace
