// Every scene as the content builds it sets every reference its game components read
// (Component::ListWiring): the game scene of a first launch with its consent windows and the debug
// panel's on-screen log, on the round tables and on the generated track, with the level laid and a log
// line made; the win scene; the lose scene. Once a scene is built, before anything of it runs, the
// engine asserts its wiring (a reference left unset stops the test there, naming it); the test then
// looks at every component itself, those of inactive objects (closed panels and windows) included, so
// that a build without assertions also names what is missing, and checks that the components it
// expects were there to be checked.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "content/Boot.h"
#include "content/GeneratedLevel.h"
#include "content/MainScene.h"
#include "platform/engine/Assert.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Wiring.h"
#include "services/GdprConsentManager.h"
#include "services/Logger.h"
#include "support/GameFixture.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

struct Survey {
    std::vector<std::string> unset; // "scene: object: Type.field"
    std::set<std::string> types;    // the types that name references
};

// Every component of every loaded scene, inactive objects included.
Survey Look() {
    Survey s;
    for (Scene* scene : Scene::Loaded()) {
        for (const auto& o : scene->objects()) {
            if (!o || o->IsDestroyed()) continue;
            for (const auto& c : o->components()) {
                Wiring w;
                c->ListWiring(w);
                if (w.named() == 0) continue;
                s.types.insert(ComponentTypeName(*c));
                for (const std::string& missing : UnsetReferences(*c))
                    s.unset.push_back(scene->name() + ": " + o->name + ": " + missing);
            }
        }
    }
    return s;
}

// Builds the queued scene, as the end of a frame does, and looks at it before anything of it runs.
Survey BuildQueued() {
    Engine::Get().LoadQueuedScene();
    return Look();
}

void ExpectWired(const Survey& s, const std::vector<std::string>& expected) {
    EXPECT_TRUE(s.unset.empty()) << "unset: " << ::testing::PrintToString(s.unset);
    for (const std::string& type : expected)
        EXPECT_TRUE(s.types.count(type)) << type << " was not in the scene to be checked";
}

class SceneWiringTest : public GameFixture, public ::testing::WithParamInterface<content::LevelSource> {
protected:
    void TearDown() override {
        content::SetLevelSource(content::LevelSource::Rounds);
        GameFixture::TearDown();
    }
};

TEST_P(SceneWiringTest, EverySceneSetsWhatItsComponentsRead) {
    const bool generated = GetParam() == content::LevelSource::Generated;
    content::SetLevelSource(GetParam());
    content::BootHeadless(dataDir); // a first launch: the game scene is queued
    const Survey main = BuildQueued();
    ASSERT_TRUE(Quorvex::GdprConsentManager::Instance);
    EXPECT_TRUE(Quorvex::GdprConsentManager::Instance->consentSettingWindow) << "no consent windows built";
    ASSERT_TRUE(Quorvex::Logger::_instance) << "no on-screen log built";
    std::vector<std::string> mainTypes = {"MainController",
                                          "CirlceMover",
                                          "WheelFeel",
                                          "FingerRaycaster",
                                          "CameraMover",
                                          "SmoothTrail",
                                          "PivotMover",
                                          "PauseScreen",
                                          "MoneyEmitter",
                                          "NewMapGenerator",
                                          "PassiveIncomeController",
                                          "Quorvex::Logger",
                                          "Quorvex::GDPR::ConsentSettingUI"};
    if (generated) mainTypes.push_back("MapGenerator");
    ExpectWired(main, mainTypes);

    // The level is laid before the first frame; a log line is a copy of the log's template.
    Frames(2);
    Quorvex::Logger::Log("wiring");
    std::vector<std::string> laidTypes = {"Quorvex::LogDisplay"};
    if (!generated) laidTypes.push_back("PieceActivator");
    ExpectWired(Look(), laidTypes);

    SceneManager::LoadScene("Win");
    ExpectWired(BuildQueued(), {"LevelUI", "LoadSceneScript"});
    SceneManager::LoadScene("Lose");
    ExpectWired(BuildQueued(), {"LoseLevelUI", "LoseController", "LoadSceneScript"});
    Frames(2); // and each runs as built
}

INSTANTIATE_TEST_SUITE_P(LevelSources, SceneWiringTest,
                         ::testing::Values(content::LevelSource::Rounds, content::LevelSource::Generated),
                         [](const auto& p) {
                             return p.param == content::LevelSource::Generated ? "generated" : "rounds";
                         });

// The game scene with one reference the content forgets: its build stops, naming the reference.
class SceneWiringDeathTest : public GameFixture {};

TEST_F(SceneWiringDeathTest, AReferenceTheContentForgetsStopsTheBuild) {
#if !PW_ASSERTIONS_ON
    GTEST_SKIP() << "assertions are compiled out in this build (configure with -DPW_ASSERTS=ON)";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    content::BootHeadless(dataDir);
    SceneManager::Register("ForgetfulMain", [](Scene& scene) {
        content::BuildMainScene(scene);
        for (const auto& o : scene.objects())
            if (auto* mover = o->GetComponent<CirlceMover>()) mover->rotator = nullptr;
    });
    EXPECT_DEATH(
        {
            SceneManager::LoadScene("ForgetfulMain");
            Engine::Get().LoadQueuedScene();
        },
        "the scene that made 'Wheel' sets CirlceMover.rotator");
}

} // namespace
