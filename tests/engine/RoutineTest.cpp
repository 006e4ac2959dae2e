/*
 * Checks how a component's routines and delayed calls behave while the test advances the game's
 * clock by hand. Each step of a probe routine appends a value to a list, so the length of the list
 * tells how far the routine got and the values tell when or in what order. The tests start
 * routines by registered name or from a routine object, then advance frames, time scale or object
 * state, and read the list back. The fixture makes a new probe for each test.
 */
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

class Timed : public Component {
public:
    std::vector<double> marks; // scaled time at each step
    int calls = 0;
    Timed() {
        RegisterRoutine("Steps", [this] { return Steps(); });
        RegisterCall("Ping", [this] { ++calls; });
    }
    Routine Steps() {
        marks.push_back(Time::now());
        co_await WaitSeconds(1.0);
        marks.push_back(Time::now());
        co_await WaitSeconds(0);
        marks.push_back(Time::now());
    }
    Routine Real(double s) {
        co_await WaitRealSeconds(s);
        marks.push_back(Time::realtime());
    }
    // Inner and Outer mark constants, not times, so the list shows which of them finished first.
    Routine Inner() {
        co_await WaitSeconds(0.5);
        marks.push_back(1);
    }
    Routine Outer() {
        co_await Inner();
        marks.push_back(2);
    }
};

class RoutineTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        tp = &SceneObject::Create("t").AddComponent<Timed>();
    }
    Timed* tp = nullptr;
// The macro replaces every later token `t` in this file, so no local may take that name before the
// #undef.
#define t (*tp)
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenWaitsScaledTime) {
    t.StartRoutine("Steps");
    ASSERT_EQ(t.marks.size(), 1u); // before any frame
    Seconds(0.95);
    EXPECT_EQ(t.marks.size(), 1u);
    // Steps frame by frame to stop on the very frame of the second mark; the limit of 2 keeps a
    // routine that never resumes from hanging the test.
    while (t.marks.size() < 2 && Time::now() < 2)
        Frames(1);
    ASSERT_EQ(t.marks.size(), 2u);
    EXPECT_NEAR(t.marks[1], 1.0, 1e-6);
    Frames(1); // a wait of 0 lasts one frame
    EXPECT_EQ(t.marks.size(), 3u);
    EXPECT_EQ(t.RunningRoutineCount(), 0);
}

TEST_F(RoutineTest, ScaledWaitsStandStillAtScaleZeroAndResume) {
    t.StartRoutine("Steps");
    Seconds(0.5);
    Time::SetScale(0);
    Seconds(10);
    EXPECT_EQ(t.marks.size(), 1u);
    Time::SetScale(1);
    // 0.5 s before the freeze plus 0.45 s makes 0.95 scaled seconds, still short of 1; the next
    // 0.06 s passes it. The ten seconds at scale 0 add nothing.
    Seconds(0.45);
    EXPECT_EQ(t.marks.size(), 1u);
    Seconds(0.06);
    EXPECT_GE(t.marks.size(), 2u);
    EXPECT_NEAR(t.marks[1], 1.0, 1e-6);
}

TEST_F(RoutineTest, RealTimeWaitsFinishAtScaleZero) {
    Time::SetScale(0);
    t.StartRoutine(t.Real(2.0));
    Seconds(1.9);
    EXPECT_TRUE(t.marks.empty());
    Seconds(0.2);
    ASSERT_EQ(t.marks.size(), 1u);
    EXPECT_GE(t.marks[0], 2.0 - 1e-6);
}

TEST_F(RoutineTest, NestedRoutineIsAwaited) {
    t.StartRoutine(t.Outer());
    Seconds(0.6);
    EXPECT_EQ(t.marks, (std::vector<double>{1, 2}));
}

TEST_F(RoutineTest, DestroyedOrDeactivatedOwnerNeverResumes) {
    t.StartRoutine("Steps");
    auto& other = SceneObject::Create("o").AddComponent<Timed>();
    other.StartRoutine("Steps");
    // Deactivating ends the routine for good: waking the object later does not revive it, so its
    // one mark stays alone.
    other.object().SetActive(false);
    SceneObject::Destroy(t.object());
    Frames(1);
    other.object().SetActive(true);
    Seconds(3); // under AddressSanitizer a resume of the dead component would be caught
    EXPECT_EQ(other.marks.size(), 1u);
    EXPECT_EQ(Engine::Get().routineCount(), 0);
}

TEST_F(RoutineTest, DelayedCallByNameAndCancel) {
    t.CallLater("Ping", 0.5f);
    EXPECT_TRUE(t.IsCallPending("Ping"));
    Seconds(0.6);
    EXPECT_EQ(t.calls, 1);
    EXPECT_FALSE(t.IsCallPending("Ping"));
    t.CallLater("Ping", 0.5f);
    t.CancelCall("Ping");
    Seconds(1);
    EXPECT_EQ(t.calls, 1);
    // Counted from a baseline, since earlier log lines may exist. Each unknown name adds one error
    // at the call itself, with no frame run in between.
    const int errors = LogCount(LogLevel::Error);
    t.CallLater("Nope", 0);
    t.StartRoutine("Nope");
    EXPECT_EQ(LogCount(LogLevel::Error), errors + 2);
}

#undef t

} // namespace
