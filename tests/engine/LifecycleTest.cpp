#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

std::vector<std::string> gCalls;

class Probe : public Component {
public:
    std::string id;
    explicit Probe(std::string i) : id(std::move(i)) {}
    void OnCreate() override { gCalls.push_back(id + ".OnCreate"); }
    void OnEnable() override { gCalls.push_back(id + ".OnEnable"); }
    void Start() override { gCalls.push_back(id + ".Start"); }
    void Update() override {
        if (!updated) gCalls.push_back(id + ".Update");
        updated = true;
    }
    void OnDisable() override { gCalls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(id + ".OnDestroy"); }
    bool updated = false;
};

// Reads a partner's field in OnCreate: fields set by the builder must already be in place.
class Reader : public Component {
public:
    int value = 0;
    int seenOnCreate = -1;
    void OnCreate() override { seenOnCreate = value; }
};

class LifecycleTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        gCalls.clear();
        SceneManager::ClearRegistry();
        SceneManager::Register("A", [](Scene&) {
            auto& a = SceneObject::Create("a");
            a.AddComponent<Probe>("a");
            auto& keep = SceneObject::Create("keep");
            keep.AddComponent<Probe>("keep");
            SceneObject::KeepAcrossScenes(keep);
            auto& r = SceneObject::Create("reader");
            r.AddComponent<Reader>().value = 7;
        });
        SceneManager::Register("B", [](Scene&) { SceneObject::Create("b").AddComponent<Probe>("b"); });
    }
};

TEST_F(LifecycleTest, OrderAcrossCreationFirstFrameAndSceneLoad) {
    LoadScene("A");
    Frames(1); // the load happens at the end of this frame
    EXPECT_EQ(SceneObject::FindFirst<Reader>()->seenOnCreate, 7);
    Frames(1);
    LoadScene(1);
    Frames(2);
    const std::vector<std::string> expected = {
        "a.OnCreate",  "a.OnEnable",  "keep.OnCreate", "keep.OnEnable", // woken after the build
        "a.Start",     "keep.Start",  "a.Update",      "keep.Update",   // first frame
        "a.OnDisable", "a.OnDestroy",                                   // scene A torn down
        "b.OnCreate",  "b.OnEnable",  "b.Start",       "b.Update",      // B; keep lives on
    };
    EXPECT_EQ(gCalls, expected);
    ASSERT_NE(SceneObject::FindByName("keep"), nullptr);
    EXPECT_EQ(SceneObject::FindByName("a"), nullptr);
}

TEST_F(LifecycleTest, DeactivationDefersCreationAndStopsHooks) {
    auto& o = SceneObject::Create("o");
    o.SetActive(false);
    auto& p = o.AddComponent<Probe>("p");
    Frames(1);
    EXPECT_TRUE(gCalls.empty()); // an inactive object's components are not created yet
    o.SetActive(true);
    Frames(1);
    o.SetActive(false);
    Frames(1);
    EXPECT_EQ(gCalls,
              (std::vector<std::string>{"p.OnCreate", "p.OnEnable", "p.Start", "p.Update", "p.OnDisable"}));
    p.SetEnabled(true); // already enabled: nothing
    EXPECT_EQ(gCalls.size(), 5u);
}

TEST_F(LifecycleTest, DeferredDestroyKeepsChildCountUntilFrameEnd) {
    auto& parent = SceneObject::Create("parent");
    Ref<SceneObject> child1 = &SceneObject::Create("c1", parent);
    SceneObject::Create("c2", parent);
    SceneObject::Create("grandchild", *child1);
    auto& probe = child1->AddComponent<Probe>("c1");
    Ref<Probe> probeRef = &probe;
    SceneObject::Destroy(*child1);
    EXPECT_EQ(parent.transform.childCount(), 2);
    EXPECT_TRUE(child1.IsAlive());
    Frames(1);
    EXPECT_EQ(parent.transform.childCount(), 1);
    EXPECT_FALSE(child1.IsAlive());
    EXPECT_FALSE(probeRef.IsAlive());
    EXPECT_EQ(SceneObject::FindByName("grandchild"), nullptr);
}

TEST_F(LifecycleTest, SpawnWakesAfterTheTemplateIsBuilt) {
    auto t = Templates::Register("thing", [](SceneObject& root) {
        root.AddComponent<Reader>().value = 3;
        SceneObject::Create("part", root).tag = "part";
    });
    SceneObject* s = Spawn(t, Vec3(1, 2, 3));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetComponent<Reader>()->seenOnCreate, 3);
    EXPECT_EQ(s->transform.position(), Vec3(1, 2, 3));
    EXPECT_EQ(s->transform.childCount(), 1);
    EXPECT_EQ(Spawn(nullptr), nullptr);
}

// Every loaded scene's objects in list order, as a full scan finds them.
std::vector<SceneObject*> ScanByTag(const std::string& tag) {
    std::vector<SceneObject*> out;
    for (Scene* s : Scene::Loaded())
        for (auto& o : s->objects())
            if (o->IsActive() && !o->IsDestroyed() && o->tag == tag) out.push_back(o.get());
    return out;
}

// The tag look-ups go through an index: after each kind of change (tagging, retagging, deactivation,
// moving into the kept scene, deferred and immediate destroys, a scene load) they must give what a
// scan of every object gives, in the same order.
TEST_F(LifecycleTest, TagLookUpsMatchAScanAfterEveryKindOfChange) {
    const std::vector<std::string> tags = {"x", "y", "Untagged"};
    auto same = [&](const char* step) {
        for (const auto& t : tags) {
            EXPECT_EQ(SceneObject::FindAllByTag(t), ScanByTag(t)) << step << ", tag " << t;
            auto scan = ScanByTag(t);
            EXPECT_EQ(SceneObject::FindByTag(t), scan.empty() ? nullptr : scan.front())
                << step << ", tag " << t;
        }
    };
    LoadScene("A");
    Frames(1);
    std::vector<SceneObject*> made;
    for (int i = 0; i < 8; ++i) {
        auto& o = SceneObject::Create(std::string("o") + std::to_string(i),
                                      i % 3 == 2 ? &made[i - 1]->transform : nullptr);
        o.tag = i % 2 ? "x" : "y";
        made.push_back(&o);
    }
    same("created");
    made[2]->tag = "y";
    made[3]->tag = "y";
    made[3]->tag = "x"; // back: it keeps its place in the scene's order
    made[5]->tag = "Untagged";
    same("retagged");
    made[1]->SetActive(false); // takes its child o2 with it
    same("deactivated");
    made[1]->SetActive(true);
    SceneObject::KeepAcrossScenes(*made[4]);
    SceneObject::KeepAcrossScenes(*made[0]); // listed after o4 there, though made first
    same("kept across scenes");
    SceneObject::Destroy(*made[6]);
    same("destroy pending");
    Frames(1);
    same("destroyed at frame end");
    SceneObject::DestroyNow(*made[7]);
    same("destroyed now");
    auto& late = SceneObject::Create("late");
    late.tag = "x";
    same("created after destroys");
    LoadScene(1);
    Frames(2);
    same("next scene");
    EXPECT_TRUE(SceneObject::FindAllByTag("x").empty());
    EXPECT_EQ(SceneObject::FindAllByTag("y"), (std::vector<SceneObject*>{made[4], made[0]})); // kept
}

// Components for the look-ups by type: a base and two classes derived from it.
class Base : public Component {};
class Left : public Base {};
class Right : public Base {};

// The first active object's component of type T, as a scan of every object with dynamic_cast finds it.
template <class T> T* ScanFirst() {
    for (Scene* s : Scene::Loaded())
        for (auto& o : s->objects())
            if (o->IsActive() && !o->IsDestroyed())
                for (auto& c : o->components())
                    if (*c->LifeTokenOf())
                        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

// FindFirst keeps its answer between changes, and its type test reads a table: after each kind of
// change that can move the answer it must still give what a full scan with dynamic_cast gives, for a
// base class and for the classes derived from it.
TEST_F(LifecycleTest, FindFirstMatchesAScanAfterEveryKindOfChange) {
    auto same = [&](const char* step) {
        EXPECT_EQ(SceneObject::FindFirst<Base>(), ScanFirst<Base>()) << step;
        EXPECT_EQ(SceneObject::FindFirst<Left>(), ScanFirst<Left>()) << step;
        EXPECT_EQ(SceneObject::FindFirst<Right>(), ScanFirst<Right>()) << step;
        EXPECT_EQ(SceneObject::FindFirst<Probe>(), ScanFirst<Probe>()) << step;
    };
    LoadScene("A");
    Frames(1);
    same("loaded");
    auto& a = SceneObject::Create("a");
    auto& b = SceneObject::Create("b");
    auto& child = SceneObject::Create("child", a);
    same("made, no components");
    auto& right = b.AddComponent<Right>();
    same("a component added");
    EXPECT_EQ(SceneObject::FindFirst<Base>(), &right) << "a derived class is a Base";
    EXPECT_EQ(SceneObject::FindFirst<Left>(), nullptr);
    child.AddComponent<Left>();
    same("an earlier object gets one");
    a.SetActive(false); // takes the child with it
    same("its parent deactivated");
    a.SetActive(true);
    same("reactivated");
    child.transform.SetParent(&b.transform);
    same("moved under another parent");
    child.name = "renamed"; // a look-up by type does not depend on names
    same("renamed");
    b.RemoveComponent(right);
    same("removed");
    b.AddComponent<Right>();
    SceneObject::KeepAcrossScenes(b);
    same("kept across scenes");
    auto& x = SceneObject::Create("x");
    auto& xLeft = x.AddComponent<Left>();
    same("made in the active scene");
    EXPECT_EQ(SceneObject::FindFirst<Left>(), &xLeft) << "the active scene is searched first";
    x.transform.SetParent(&b.transform); // into the kept scene, after the child
    same("moved into another scene");
    EXPECT_NE(SceneObject::FindFirst<Left>(), &xLeft);
    SceneObject::Destroy(child);
    same("destroy pending");
    Frames(1);
    same("destroyed at frame end");
    EXPECT_EQ(SceneObject::FindFirst<Left>(), &xLeft) << "the child is gone";
    auto& late = SceneObject::Create("late");
    auto& lateLeft = late.AddComponent<Left>();
    same("another made");
    SceneObject::DestroyNow(x); // the cached answer goes
    same("destroyed now");
    EXPECT_EQ(SceneObject::FindFirst<Left>(), &lateLeft);
    LoadScene(1);
    Frames(2);
    same("next scene");
    EXPECT_NE(SceneObject::FindFirst<Right>(), nullptr) << "kept across scenes";
    EXPECT_NE(SceneObject::FindFirst<Probe>(), nullptr) << "scene B's";
}

} // namespace
