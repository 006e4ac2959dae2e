// The per-frame hook lists keep live components only; a frame's walk must still visit exactly the
// components it would visit if every component stayed listed: those live and started when the walk
// reaches them, in creation order, once each, whatever earlier hooks enable, disable or destroy.
#include <functional>
#include <string>
#include <vector>

#include "support/HeadlessGame.h"

using namespace engine;

namespace {

std::vector<std::string> gTicks;

class Ticker : public Component {
public:
    std::string id;
    std::function<void()> onUpdate; // what this one does to the others when it ticks
    explicit Ticker(std::string i) : id(std::move(i)) {}
    void Update() override {
        gTicks.push_back(id);
        if (onUpdate) onUpdate();
    }
};

// A ticker whose Update matters to drawn frames only.
class DrawnTicker : public Ticker {
public:
    static constexpr bool kUpdatesOnlyWhenDrawn = true;
    using Ticker::Ticker;
};

class TickListTest : public HeadlessGame {
protected:
    // Five tickers a..e on objects of their own, created in that order, started.
    void SetUp() override {
        HeadlessGame::SetUp();
        gTicks.clear();
        for (const char* id : {"a", "b", "c", "d", "e"}) {
            auto& o = SceneObject::Create(id);
            tickers.push_back(&o.AddComponent<Ticker>(id));
        }
        Frames(1);
    }
    // One frame's ticks, after `settle` frames (a tick-list compaction runs every 30 frames, so 31
    // settle frames take a disabled ticker out of the list before the frame looked at).
    std::string Tick(int settle = 0) {
        Frames(settle);
        gTicks.clear();
        Frames(1);
        std::string s;
        for (auto& t : gTicks)
            s += t;
        return s;
    }
    Ticker& T(int i) { return *tickers[static_cast<size_t>(i)]; }
    std::vector<Ticker*> tickers;
};

TEST_F(TickListTest, TheWalkVisitsWhatIsLiveWhenItGetsThereAsComponentsComeAndGo) {
    EXPECT_EQ(Tick(), "abcde");

    // Disabled long enough to leave the list: b and d are enabled again by c, during the walk. b is
    // behind the walk (it waits for the next frame), d ahead of it (it ticks now).
    T(1).SetEnabled(false);
    T(3).SetEnabled(false);
    EXPECT_EQ(Tick(31), "ace");
    T(2).onUpdate = [this] {
        T(1).SetEnabled(true);
        T(3).SetEnabled(true);
    };
    EXPECT_EQ(Tick(), "acde");
    T(2).onUpdate = nullptr;
    EXPECT_EQ(Tick(), "abcde");

    // An object put to sleep and woken again by an earlier ticker, within the same walk.
    T(3).object().SetActive(false);
    Tick(31);
    T(0).onUpdate = [this] { T(3).object().SetActive(true); };
    EXPECT_EQ(Tick(), "abcde");
    T(0).onUpdate = nullptr;

    // Disabled by an earlier ticker: skipped at once, although still listed.
    T(1).onUpdate = [this] { T(2).SetEnabled(false); };
    EXPECT_EQ(Tick(), "abde");
    T(1).onUpdate = nullptr;
    T(2).SetEnabled(true);
    EXPECT_EQ(Tick(), "abcde");
}

TEST_F(TickListTest, DestroyingDuringTheWalkNeitherSkipsNorRepeatsTheOthers) {
    // c removes itself while it ticks: d and e follow once each.
    T(2).onUpdate = [this] { T(2).object().RemoveComponent(T(2)); };
    EXPECT_EQ(Tick(), "abcde");
    EXPECT_EQ(Tick(), "abde");

    // d removes a (behind the walk) and e (ahead of it) while it ticks.
    T(3).onUpdate = [this] {
        T(0).object().RemoveComponent(T(0));
        T(4).object().RemoveComponent(T(4));
    };
    EXPECT_EQ(Tick(), "abd");
    T(3).onUpdate = nullptr;
    EXPECT_EQ(Tick(), "bd");

    // A component added and woken during the walk ticks from the next frame, after its Start.
    T(1).onUpdate = [this] {
        T(1).onUpdate = nullptr;
        SceneObject::Create("f").AddComponent<Ticker>("f");
    };
    EXPECT_EQ(Tick(), "bd");
    EXPECT_EQ(Tick(), "bdf");
}

TEST_F(TickListTest, DrawnOnlyUpdatesWaitForTheFirstDrawnFrameThenTickInTheirPlace) {
    auto& x = SceneObject::Create("x").AddComponent<DrawnTicker>("x");
    SceneObject::Create("f").AddComponent<Ticker>("f");
    auto& y = SceneObject::Create("y").AddComponent<DrawnTicker>("y");
    y.SetEnabled(false);
    Tick();
    EXPECT_EQ(Tick(), "abcdef"); // headless: x and y are not walked

    Engine::Get().render = [] {};
    EXPECT_EQ(Tick(), "abcdexf"); // x where it was made; y disabled
    y.SetEnabled(true);
    EXPECT_EQ(Tick(), "abcdexfy");
    x.SetEnabled(false);
    SceneObject::Create("z").AddComponent<DrawnTicker>("z"); // woken while frames are drawn
    Tick();
    EXPECT_EQ(Tick(), "abcdefyz");
    Engine::Get().render = nullptr;
}

} // namespace
