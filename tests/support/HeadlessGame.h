#pragma once
// Test fixture: boots the engine on a virtual clock (1/60 s frames) with a fresh temporary data folder,
// an open settings store in it and a fixed random seed. Steps frames or seconds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

class HeadlessGame : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Frames(int n) { engine::Engine::Get().RunFrames(n); }
    // Runs frames until `s` seconds of unscaled time have passed.
    void Seconds(double s) { engine::Engine::Get().RunSeconds(s); }
    // Closes and reopens the settings store (as a restart of the game would).
    void ReopenSettings();

    std::filesystem::path dataDir;
};

// A unique empty temporary folder, removed by the caller.
std::filesystem::path MakeTempDir(const std::string& prefix);
