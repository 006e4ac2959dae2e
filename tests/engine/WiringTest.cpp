// A component's scene references (Component::ListWiring) are named with its type when unset, and a
// reference left unset stops the game: when the scene that made the component has been built (before
// any of it wakes), or before Start for a component added outside a build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Assert.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Wiring.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace wiring_test {

class Wired : public Component {
public:
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> parts;
    void ListWiring(Wiring& w) const override {
        w.Need("target", target);
        w.NeedAll("parts", parts);
    }
};

} // namespace wiring_test

namespace {

using wiring_test::Wired;

class WiringTest : public HeadlessGame {};

TEST_F(WiringTest, UnsetReferencesAreNamedWithTheirType) {
    auto& a = SceneObject::Create("a");
    auto& b = SceneObject::Create("b");
    auto& gone = SceneObject::Create("gone");
    SceneObject::DestroyNow(gone);
    struct Case {
        const char* name;
        SceneObject* target;
        std::vector<SceneObject*> parts;
        std::vector<std::string> unset;
    };
    const Case cases[] = {
        {"nothing set", nullptr, {}, {"wiring_test::Wired.target", "wiring_test::Wired.parts"}},
        {"an empty list", &a, {}, {"wiring_test::Wired.parts"}},
        {"a list with a gap", &a, {&b, nullptr}, {"wiring_test::Wired.parts"}},
        {"everything set", &a, {&b, &a}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& o = SceneObject::Create("holder");
        o.SetActive(false); // never started: only listed
        auto& w = o.AddComponent<Wired>();
        w.target = c.target;
        for (SceneObject* p : c.parts)
            w.parts.emplace_back(p);
        EXPECT_EQ(UnsetReferences(w), c.unset);
    }
    // A destroyed target is no reference.
    auto& o = SceneObject::Create("late");
    o.SetActive(false);
    auto& w = o.AddComponent<Wired>();
    w.parts = {Ref<SceneObject>(a)};
    auto& doomed = SceneObject::Create("doomed");
    w.target = &doomed;
    EXPECT_TRUE(UnsetReferences(w).empty());
    SceneObject::DestroyNow(doomed);
    EXPECT_EQ(UnsetReferences(w), std::vector<std::string>{"wiring_test::Wired.target"});
}

TEST_F(WiringTest, AReferenceLeftUnsetStopsTheGame) {
#if !PW_ASSERTIONS_ON
    GTEST_SKIP() << "assertions are compiled out in this build (configure with -DPW_ASSERTS=ON)";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SceneManager::ClearRegistry();
    SceneManager::Register("Unwired", [](Scene&) {
        auto& o = SceneObject::Create("wheel");
        o.AddComponent<Wired>().parts = {Ref<SceneObject>(o)};
    });
    SceneManager::Register("Wired", [](Scene&) {
        auto& o = SceneObject::Create("wheel");
        auto& w = o.AddComponent<Wired>();
        w.target = &o;
        w.parts = {Ref<SceneObject>(o)};
    });
    EXPECT_DEATH(
        {
            SceneManager::LoadScene("Unwired");
            Engine::Get().LoadQueuedScene();
        },
        "assertion failed: the scene that made 'wheel' sets wiring_test::Wired.target");
    // Added by code, outside any build: checked before its first Start.
    EXPECT_DEATH(
        {
            SceneObject::Create("added").AddComponent<Wired>();
            Frames(1);
        },
        "the scene that made 'added' sets wiring_test::Wired.target");
    SceneManager::LoadScene("Wired");
    Frames(2);
    EXPECT_TRUE(SceneObject::FindFirst<Wired>() != nullptr);
}

} // namespace
