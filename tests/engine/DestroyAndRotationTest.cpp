// Object removal keeps the scene's order and count right, whichever way objects go; the Euler turn
// gives the same rotation as the product of its three axis turns.
#include <cmath>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

class DestroyTest : public HeadlessGame {
protected:
    static std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (auto& o : Scene::Active()->objects())
            out.push_back(o->name);
        return out;
    }
};

// Destroys another object when it is destroyed, and makes a new one.
class Takes : public Component {
public:
    Ref<SceneObject> other;
    bool makeOne = false;
    void OnDestroy() override {
        if (other) SceneObject::DestroyNow(*other);
        if (makeOne) SceneObject::Create("MadeOnDestroy");
    }
};

TEST_F(DestroyTest, RemovalKeepsCreationOrderAndTheCount) {
    auto& a = SceneObject::Create("a");
    auto& b = SceneObject::Create("b", a);
    SceneObject::Create("c", b);
    auto& d = SceneObject::Create("d");
    auto& e = SceneObject::Create("e");
    SceneObject::Create("f", e);
    auto& g = SceneObject::Create("g");
    // A hook that takes another object with it: both leave the list in one call.
    d.AddComponent<Takes>().other = &g;
    EXPECT_EQ(Engine::Get().liveObjectCount(), 7);

    SceneObject::DestroyNow(b); // a subtree in the middle
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "d", "e", "f", "g"}));
    EXPECT_EQ(Engine::Get().liveObjectCount(), 5);
    SceneObject::DestroyNow(d);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "e", "f"}));
    EXPECT_EQ(SceneObject::FindByName("g"), nullptr);

    SceneObject::Destroy(e); // deferred: counted until the frame ends
    EXPECT_EQ(Engine::Get().liveObjectCount(), 3);
    Frames(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Engine::Get().liveObjectCount(), 1);
}

// A frame's deferred destroys go together at its end, with what their hooks destroy and make.
TEST_F(DestroyTest, AFramesDeferredDestroysLeaveTogether) {
    std::vector<SceneObject*> row;
    row.reserve(8);
    for (int i = 0; i < 8; ++i)
        row.push_back(&SceneObject::Create(std::string("o") + std::to_string(i)));
    SceneObject::Create("kid", *row[2]);
    auto& t = row[4]->AddComponent<Takes>();
    t.other = row[7]; // destroyed at once by the hook, in the middle of the batch
    t.makeOne = true;
    for (int i : {6, 0, 2, 4})
        SceneObject::Destroy(*row[i]);
    SceneObject::Destroy(*row[6]); // twice: once is enough
    Frames(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"o1", "o3", "o5", "MadeOnDestroy"}));
    EXPECT_EQ(Engine::Get().liveObjectCount(), 4);
    EXPECT_EQ(Engine::Get().peakLiveObjectCount(), 4);
}

TEST_F(DestroyTest, SceneTeardownTakesEverythingAndWhatHooksMake) {
    SceneManager::ClearRegistry();
    SceneManager::Register("One", [](Scene&) {
        auto& root = SceneObject::Create("root");
        for (int i = 0; i < 200; ++i)
            SceneObject::Create("child" + std::to_string(i), root);
        auto& loose = SceneObject::Create("loose");
        auto& t = root.AddComponent<Takes>();
        t.other = &loose;
        t.makeOne = true;
    });
    SceneManager::Register("Two", [](Scene&) { SceneObject::Create("only"); });
    SceneManager::LoadScene("One");
    Frames(1);
    EXPECT_EQ(Engine::Get().liveObjectCount(), 202);
    SceneManager::LoadScene("Two");
    Frames(1);
    EXPECT_EQ(Scene::Active()->name(), "Two");
    EXPECT_EQ(Names(), std::vector<std::string>{"only"});
    EXPECT_EQ(Engine::Get().liveObjectCount(), 1);
}

TEST(EulerToQuat, SameAsTheProductOfItsAxisTurns) {
    auto reference = [](const Vec3& e) {
        return AngleAxis(e.y, {0, 1, 0}) * AngleAxis(e.x, {1, 0, 0}) * AngleAxis(e.z, {0, 0, 1});
    };
    Random::Seed(7);
    std::vector<Vec3> cases = {{0, 0, 0},       {90, 0, 0},   {0, -45, 0},     {0, 0, 30},
                               {-0.0f, 180, 0}, {10, 20, 30}, {0, 720.5f, -3}, {359.999f, 0, 0.001f}};
    for (int i = 0; i < 300; ++i) {
        Vec3 e(Random::Range(-400.0f, 400.0f), Random::Range(-400.0f, 400.0f),
               Random::Range(-400.0f, 400.0f));
        // Most figure poses leave one or two angles at zero.
        if (i % 3 == 0) e.x = 0;
        if (i % 4 == 0) e.z = 0;
        if (i % 5 == 0) e.y = 0;
        cases.push_back(e);
    }
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << " " << e.y << " " << e.z);
        const Quat q = EulerToQuat(e), r = reference(e);
        // Bit for bit (a zero may differ in its sign only, which == ignores).
        EXPECT_EQ(q.w, r.w);
        EXPECT_EQ(q.x, r.x);
        EXPECT_EQ(q.y, r.y);
        EXPECT_EQ(q.z, r.z);
    }
}

} // namespace
