/*
 * Exercises the small shared helpers on a headless engine: singletons, real-time waits, child
 * clearing, shuffling, enum listings and the installed-app query. The tests build scene objects
 * directly, then step the engine with Frames or Seconds and compare what is left with what was
 * there before. Some state is static and outlives a test body, such as the scene registry, the
 * raise counter and the query hook, so the tests that use it set or clear it themselves.
 */
#include <string>
#include <vector>

#include "common/AndroidUtils.h"
#include "common/CoroutineUtil.h"
#include "common/EnumUtils.h"
#include "common/Extensions.h"
#include "common/Singleton.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace Quorvex::Test {
// The namespace is part of the check: the object made by Instance() is expected to carry the
// qualified type name with dots.
class Manager : public Singleton<Manager> {};
} // namespace Quorvex::Test

// Declared out of numeric order on purpose of the check below: sorting by value gives Apple (1),
// Plum (3), Pear (5), which differs from the declaration order.
enum class Fruit { Pear = 5, Apple = 1, Plum = 3 };
// Stands at global scope because a specialization cannot be declared from inside the unnamed
// namespace, which does not enclose Quorvex.
template <> struct Quorvex::EnumNames<Fruit> {
    static constexpr std::pair<Fruit, const char*> items[] = {
        {Fruit::Pear, "Pear"}, {Fruit::Apple, "Apple"}, {Fruit::Plum, "Plum"}};
};

namespace {

using Quorvex::Test::Manager;

class CommonTest : public HeadlessGame {};

TEST_F(CommonTest, SingletonInstanceCreatesExactlyOneObject) {
    // Taken as a baseline, so objects that already exist do not affect the count.
    const int before = Engine::Get().liveObjectCount();
    Manager& a = Manager::Instance();
    Manager& b = Manager::Instance();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(Engine::Get().liveObjectCount(), before + 1);
    EXPECT_EQ(a.object().name, "Quorvex.Test.Manager");
}

TEST_F(CommonTest, SecondSingletonDestroysItsOwnObject) {
    auto& first = SceneObject::Create("first").AddComponent<Manager>();
    // Held through a Ref because the object is gone after the next frame, when a plain reference
    // would dangle.
    Ref<SceneObject> second = &SceneObject::Create("second");
    second->AddComponent<Manager>();
    Frames(1);
    EXPECT_FALSE(second.IsAlive());
    EXPECT_EQ(&Manager::Instance(), &first);
}

class Waiter : public Component {
public:
    bool done = false;
    Routine Run(float s) {
        co_await Quorvex::Utils::CoroutineUtil::WaitForRealSeconds(s);
        done = true;
    }
};

TEST_F(CommonTest, RealSecondsWaitIgnoresTimeScale) {
    auto& w = SceneObject::Create("w").AddComponent<Waiter>();
    // Scaled time stands still from here, so a wait counted in it would never end.
    Time::SetScale(0);
    w.StartRoutine(w.Run(2));
    Seconds(1.9);
    EXPECT_FALSE(w.done);
    // 1.9 + 0.2 = 2.1 seconds, just past the wait of 2.
    Seconds(0.2);
    EXPECT_TRUE(w.done);

    auto& z = SceneObject::Create("z").AddComponent<Waiter>();
    z.StartRoutine(z.Run(0)); // no wait at all
    EXPECT_TRUE(z.done);
}

TEST_F(CommonTest, InvokeEventAfterRealSeconds) {
    auto& w = SceneObject::Create("w").AddComponent<Waiter>();
    Event<> ev;
    int raised = 0;
    ev.Subscribe([&] { ++raised; });
    w.StartRoutine(Quorvex::Utils::CoroutineUtil::InvokeEventAfterSeconds(1.0f, ev));
    Seconds(0.9);
    EXPECT_EQ(raised, 0);
    Seconds(0.2);
    EXPECT_EQ(raised, 1);
}

// The event's owner dies during the wait (its scene is unloaded): the runner, which lives on, raises
// nothing and calls into nothing destroyed.
class EventOwner : public Component {
public:
    Event<> onDone;
    // Static, so the count can still be read after the owner is destroyed.
    static inline int raised = 0;
    void OnCreate() override {
        onDone.Subscribe([] { ++raised; });
    }
};

TEST_F(CommonTest, InvokeEventWhoseOwnerDiesDuringTheWait) {
    SceneManager::ClearRegistry();
    SceneManager::Register("A", [](Scene&) { SceneObject::Create("owner").AddComponent<EventOwner>(); });
    SceneManager::Register("B", [](Scene&) {});
    LoadScene("A");
    Frames(1);
    auto& runner = SceneObject::Create("runner").AddComponent<Waiter>();
    // The runner must survive the load of B, or its routine would end with scene A and the test
    // would prove nothing.
    SceneObject::KeepAcrossScenes(runner.object());
    EventOwner::raised = 0;
    runner.StartRoutine(Quorvex::Utils::CoroutineUtil::InvokeEventAfterSeconds(
        0.5f, SceneObject::FindFirst<EventOwner>()->onDone));
    // Requested while the 0.5 second wait is pending; the full second that follows covers both the
    // load and the end of the wait.
    LoadScene("B");
    Seconds(1);
    EXPECT_EQ(EventOwner::raised, 0);
    EXPECT_EQ(SceneObject::FindFirst<EventOwner>(), nullptr);
    EXPECT_TRUE(SceneObject::FindByName("runner"));
}

TEST_F(CommonTest, ClearAllChildDefersToFrameEnd) {
    auto& p = SceneObject::Create("p");
    for (int i = 0; i < 3; ++i)
        SceneObject::Create("c", p);
    // A grandchild, to show that whole subtrees go.
    SceneObject::Create("g", *p.transform.GetChild(0));
    Quorvex::Extensions::ClearAllChild(p.transform);
    EXPECT_EQ(p.transform.childCount(), 3);
    Frames(1);
    EXPECT_EQ(p.transform.childCount(), 0);
    EXPECT_EQ(SceneObject::FindByName("g"), nullptr);
    Quorvex::Utils::ObjectUtils::ClearAllChild(p); // no children: nothing happens
    Frames(1);
    EXPECT_TRUE(SceneObject::FindByName("p"));
}

TEST_F(CommonTest, ShufflePermutesAndLeavesTinyListsAlone) {
    std::vector<int> empty, one{7};
    Quorvex::Extensions::Shuffle(empty);
    Quorvex::Extensions::Shuffle(one);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    std::vector<int> v(50);
    for (int i = 0; i < 50; ++i)
        v[i] = i;
    SplitMix64 a(42), b(42);
    auto v1 = v, v2 = v;
    Quorvex::Extensions::ShuffleWith(v1, a);
    Quorvex::Extensions::ShuffleWith(v2, b);
    EXPECT_EQ(v1, v2); // same seed, same order
    EXPECT_NE(v1, v);
    // Sorting back to 0..49 shows that no element was lost or duplicated.
    std::sort(v1.begin(), v1.end());
    EXPECT_EQ(v1, v);
}

TEST_F(CommonTest, EnumValuesAscendWithNames) {
    EXPECT_EQ(Quorvex::EnumUtils::GetValues<Fruit>(),
              (std::vector<Fruit>{Fruit::Apple, Fruit::Plum, Fruit::Pear}));
    EXPECT_EQ(Quorvex::EnumUtils::GetValuesAsStringArray<Fruit>(),
              (std::vector<std::string>{"Apple", "Plum", "Pear"}));
}

TEST_F(CommonTest, AppInstalledQueryErrorsCountAsNotInstalled) {
    EXPECT_FALSE(Quorvex::AndroidUtils::CheckIfAppInstalled("com.example.none"));
    // The hook is static, so it is cleared at the end to keep it from answering for later tests.
    Quorvex::AndroidUtils::launchIntentQuery = [](const std::string& p) -> bool {
        if (p == "bad") throw std::runtime_error("query failed");
        return p == "there";
    };
    EXPECT_TRUE(Quorvex::AndroidUtils::CheckIfAppInstalled("there"));
    EXPECT_FALSE(Quorvex::AndroidUtils::CheckIfAppInstalled("bad"));
    Quorvex::AndroidUtils::launchIntentQuery = nullptr;
}

} // namespace
