#pragma once
// Test fixture that boots the real game content (content::BootHeadless) on a virtual clock (1/60 s frames)
// with a fresh temporary data folder and a fixed seed, then plays the game scene "Main". The debug
// options panel starts hidden and empty.
//
// The settings store is open from SetUp on, so a test may store keys before calling Launch(), which
// boots and runs the frames that load the scene and start it (creation and the steps before the first
// frame are done when it returns).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Boots and loads the game scene; the scene's Start hooks have run on return.
    void Launch();
    void Frames(int n) { engine::Engine::Get().RunFrames(n); }
    // The ad network fills and the player has given advertising consent: the banner shows once loaded.
    void AllowBanner();
    void Seconds(double s) { engine::Engine::Get().RunSeconds(s); }
    // Runs frames until `pred` holds or `maxSeconds` of unscaled time have passed; returns `pred`.
    template <class Pred> bool RunUntil(Pred pred, double maxSeconds = 10) {
        const double end = engine::Time::unscaledNow() + maxSeconds;
        while (!pred() && engine::Time::unscaledNow() < end)
            Frames(1);
        return pred();
    }
    // Pointer actions at reference-layout positions (720 x 1280).
    void Press(engine::Vec2 p);
    void Move(engine::Vec2 p);
    void Release();
    void Tap(engine::Vec2 p);
    // Clicks the button or toggle of the active object of that name.
    bool Click(const std::string& objectName);
    std::string ActiveSceneName() const;
    // Loads a scene by name and runs the frames that build and start it.
    void LoadAndStart(const std::string& name);
    // Keeps the wheel where it is (its body turns kinematic), so a run's timing can be tested apart
    // from what the track holds.
    void HoldWheel();
    // Removes the people waiting on the track (the ring's members stay).
    void ClearPeople();

    // The first active component of type T (fails the test when there is none).
    template <class T> T& Get() {
        T* c = engine::SceneObject::FindFirst<T>();
        if (!c) {
            ADD_FAILURE() << "no active component of the type asked for";
            std::abort();
        }
        return *c;
    }

    std::filesystem::path dataDir;
};

// The analytics progression events recorded so far, as "status name" (e.g. "start Level-0001").
std::vector<std::string> Progressions();
// The analytics resource events of a flow ("source" or "sink") recorded so far, as
// "item_type item_id amount" (e.g. "Upgrade people_001 250").
std::vector<std::string> ResourceEvents(const std::string& flow);
