// Contact and trigger events: seams, walls, trigger entries, colliders leaving mid-contact, layers.
#include "physics/PhysicsFixture.h"

using namespace pwtest;
using engine::Vec3;

namespace {

class ContactTest : public PhysicsTest {};

struct TrackCase {
    const char* name;
    float pieceLength;
    float radius;
    bool steer;
};
void PrintTo(const TrackCase& c, std::ostream* os) {
    *os << c.name;
}

class SeamTest : public PhysicsTest, public ::testing::WithParamInterface<TrackCase> {};

} // namespace

// A wheel driven along 40 floor pieces laid end to end at the same height touches each piece once: one
// begin and one end per piece, in track order, and it never leaves the floor.
TEST_P(SeamTest, RollingAcrossSeamsGivesOneBeginAndOneEndPerPiece) {
    const TrackCase tc = GetParam();
    // The pieces are built under a root that is moved into place afterwards, as the level builder does.
    auto& track = engine::SceneObject::Create("Track");
    track.transform.SetPosition(Vec3(0, -7, 0));
    for (int i = 0; i < 40; ++i) {
        auto& piece = engine::SceneObject::Create("Piece", track);
        piece.transform.SetLocalPosition(Vec3(0, 0, (i + 0.5f) * tc.pieceLength));
        auto& floor = engine::SceneObject::Create("floor" + std::to_string(i), piece);
        floor.tag = "floor";
        floor.transform.SetLocalPosition(Vec3(0, -0.5f, 0));
        floor.transform.SetLocalScale(Vec3(10, 1, tc.pieceLength));
        floor.AddComponent<engine::BoxCollider>();
    }
    track.transform.SetPosition(Vec3(0, 0, 0));
    Wheel w = MakeWheel(Vec3(0, tc.radius, 0.5f), tc.radius, true);
    auto* driver = w.object->GetComponent<Driver>();

    const float end = 40 * tc.pieceLength - 2;
    float worstHeight = 0, worstVy = 0;
    for (int step = 0; w.rb->position().z < end; ++step) {
        if (tc.steer) driver->targetX = (step / 40) % 2 ? 3.0f : -3.0f;
        Steps(1);
        worstHeight = std::max(worstHeight, std::abs(w.rb->position().y - tc.radius));
        worstVy = std::max(worstVy, std::abs(w.rb->velocity().y));
        ASSERT_LT(step, 5000);
    }
    Steps(engine::PhysicsWorld::kContactEndDelaySteps + 1);

    std::vector<std::string> begins;
    for (const auto& e : w.recorder->events)
        if (e.rfind("begin ", 0) == 0) begins.push_back(e.substr(6));
    std::vector<std::string> expected;
    expected.reserve(40);
    for (int i = 0; i < 40; ++i)
        expected.push_back("floor" + std::to_string(i));
    EXPECT_EQ(begins, expected);
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(w.recorder->Count("end floor" + std::to_string(i)), 1) << i;
    EXPECT_EQ(w.recorder->Count("end floor39"), 0);
    EXPECT_LT(worstHeight, 0.01f);
    EXPECT_LT(worstVy, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SeamTest,
                         ::testing::Values(TrackCase{"long_pieces", 10.0f, 1.15f, false},
                                           TrackCase{"short_pieces_steering", 3.0f, 2.0f, true},
                                           TrackCase{"odd_length_small_wheel", 7.3f, 0.95f, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ContactTest, WallContactBeginsOnceAndEndsOnce) {
    Floor("floor", -5, 40);
    auto& wall = Box("Wall", Vec3(0, 5, 12), Vec3(10, 10, 1), "wall");
    auto& wallRec = wall.AddComponent<Recorder>();
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f, true);
    auto* driver = w.object->GetComponent<Driver>();

    Steps(80); // reaches the wall after about 30 steps and keeps pressing against it
    EXPECT_EQ(w.recorder->Count("begin Wall"), 1);
    EXPECT_EQ(w.recorder->Count("end Wall"), 0);
    EXPECT_EQ(wallRec.events, std::vector<std::string>{"begin Wheel"});
    EXPECT_NEAR(w.rb->position().z, 12 - 0.5f - 1.15f, 0.05f);

    const engine::Contact& c = w.recorder->begins.at(1); // [0] is the floor
    EXPECT_EQ(c.other->name, "Wall");
    EXPECT_EQ(c.thisCollider.get(), w.collider);
    EXPECT_EQ(c.otherCollider.get(), wall.GetComponent<engine::BoxCollider>());
    ASSERT_FALSE(c.points.empty());
    EXPECT_LT(c.points[0].normal.z, -0.9f) << "normals point from the wall toward the wheel";

    driver->speed = -17;
    Steps(30);
    EXPECT_EQ(w.recorder->Count("begin Wall"), 1);
    EXPECT_EQ(w.recorder->Count("end Wall"), 1);
    EXPECT_EQ(wallRec.events, (std::vector<std::string>{"begin Wheel", "end Wheel"}));
    EXPECT_EQ(w.recorder->Count("begin floor"), 1);
    EXPECT_EQ(w.recorder->Count("end floor"), 0);
}

namespace {
// A pick-up that switches its object off when the wheel takes it (as money does).
struct PickUp : engine::Component {
    int taken = 0;
    void OnTriggerBegin(engine::Collider&) override {
        ++taken;
        object().SetActive(false);
    }
};
} // namespace

TEST_F(ContactTest, TriggersReportEntryOncePerPairAndNeverPairWithStaticColliders) {
    auto& floor = Floor("floor", -5, 60);
    auto& floorRec = floor.AddComponent<Recorder>();
    // Two pass-through triggers, one pick-up, and one lying half inside the floor.
    auto& a = Trigger("A", Vec3(0, 1, 10), 0.5f);
    auto& b = Trigger("B", Vec3(0, 1, 20), 0.5f);
    auto& coin = Trigger("Coin", Vec3(0, 1, 30), 0.5f);
    auto& low = Trigger("Low", Vec3(0, 0, 40), 0.5f);
    auto& aRec = a.AddComponent<Recorder>();
    auto& lowRec = low.AddComponent<Recorder>();
    auto& pick = coin.AddComponent<PickUp>();
    Steps(3);
    EXPECT_TRUE(lowRec.events.empty()) << "a static trigger touching the static floor reports nothing";

    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f, true);
    Steps(160); // past all four
    for (const char* name : {"trigger A", "trigger B", "trigger Coin", "trigger Low"})
        EXPECT_EQ(w.recorder->Count(name), 1) << name;
    EXPECT_EQ(aRec.events, std::vector<std::string>{"trigger WheelCollider"});
    EXPECT_EQ(lowRec.events, std::vector<std::string>{"trigger WheelCollider"});
    EXPECT_EQ(pick.taken, 1);
    EXPECT_FALSE(coin.IsActive());
    EXPECT_EQ(b.GetComponent<engine::SphereCollider>()->IsInWorld(), true);
    EXPECT_EQ(floorRec.Count("trigger A") + floorRec.Count("trigger Low"), 0);

    // Leaving and entering again is a new entry; the pick-up, switched off, is not met again.
    w.object->GetComponent<Driver>()->speed = -17;
    Steps(120); // back past Low, the switched-off pick-up and B, not as far as A
    EXPECT_EQ(w.recorder->Count("trigger Low"), 2);
    EXPECT_EQ(w.recorder->Count("trigger B"), 2);
    EXPECT_EQ(w.recorder->Count("trigger Coin"), 1);
    EXPECT_EQ(pick.taken, 1);
}

namespace {
enum class LeaveBy { DisableFloorCollider, DisableWheelCollider, DeactivateFloorObject, DestroyFloorObject };
struct LeaveCase {
    const char* name;
    LeaveBy how;
    bool wheelGetsEnd;
    bool canRejoin;
};
void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.name;
}

class LeaveTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};
} // namespace

// Whatever takes a collider out of the world in the middle of a contact ends that contact at the next
// step (or silently when the other side no longer exists), the wheel falls, and nothing breaks.
TEST_P(LeaveTest, LeavingTheWorldMidContactEndsTheContact) {
    const LeaveCase lc = GetParam();
    auto& floor = Floor("floor", -5, 5);
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f);
    Steps(5);
    ASSERT_EQ(w.recorder->events, std::vector<std::string>{"begin floor"});

    auto* box = floor.GetComponent<engine::BoxCollider>();
    switch (lc.how) {
    case LeaveBy::DisableFloorCollider:
        box->SetEnabled(false);
        break;
    case LeaveBy::DisableWheelCollider:
        w.collider->SetEnabled(false);
        break;
    case LeaveBy::DeactivateFloorObject:
        floor.SetActive(false);
        break;
    case LeaveBy::DestroyFloorObject:
        engine::SceneObject::Destroy(floor);
        break;
    }
    Steps(1);
    const std::vector<std::string> ended = lc.wheelGetsEnd
                                               ? std::vector<std::string>{"begin floor", "end floor"}
                                               : std::vector<std::string>{"begin floor"};
    EXPECT_EQ(w.recorder->events, ended);

    if (lc.canRejoin) {
        if (lc.how == LeaveBy::DisableFloorCollider)
            box->SetEnabled(true);
        else
            w.collider->SetEnabled(true);
        Steps(2);
        EXPECT_EQ(w.recorder->Count("begin floor"), 2) << "back in the world, the contact begins again";
        if (lc.how == LeaveBy::DisableFloorCollider)
            box->SetEnabled(false);
        else
            w.collider->SetEnabled(false);
    }
    const float y = w.rb->position().y;
    Steps(30);
    EXPECT_LT(w.rb->position().y, y - 0.5f) << "nothing holds the wheel up any more";
    EXPECT_TRUE(w.rb->IsInWorld());
    EXPECT_EQ(world().bodyCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveTest,
    ::testing::Values(LeaveCase{"disable_floor_collider", LeaveBy::DisableFloorCollider, true, true},
                      LeaveCase{"disable_wheel_collider", LeaveBy::DisableWheelCollider, true, true},
                      LeaveCase{"deactivate_floor_object", LeaveBy::DeactivateFloorObject, true, false},
                      LeaveCase{"destroy_floor_object", LeaveBy::DestroyFloorObject, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ContactTest, LayersThatDoNotCollideNeverTouch) {
    auto& floor = Floor("floor", -5, 5);
    floor.layer = 9;
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f);
    w.object->layer = 8;
    Steps(3);
    EXPECT_EQ(w.recorder->events, std::vector<std::string>{"begin floor"});

    world().SetLayersCollide(8, 9, false);
    EXPECT_FALSE(world().LayersCollide(9, 8));
    Steps(20);
    EXPECT_EQ(w.recorder->events, (std::vector<std::string>{"begin floor", "end floor"}));
    EXPECT_LT(w.rb->position().y, 0.5f) << "falls through the floor";

    world().SetLayersCollide(8, 9, true);
    w.object->transform.SetPosition(Vec3(0, 1.15f, 0));
    w.rb->SetVelocity(Vec3(0));
    Steps(5);
    EXPECT_EQ(w.recorder->Count("begin floor"), 2);
    EXPECT_NEAR(w.rb->position().y, 1.15f, 0.02f);
}

TEST_F(ContactTest, HandlersMayChangeTheWorldWhileEventsAreDelivered) {
    // On its first contact the wheel destroys what it hit, adds a collider to itself and disables the
    // other floor: all of it takes effect at the next step, without a crash.
    struct Wrecker : engine::Component {
        void OnContactBegin(const engine::Contact& c) override {
            if (done++) return;
            engine::SceneObject::Destroy(*c.other);
            object().AddComponent<engine::SphereCollider>().SetRadius(0.2f);
            if (auto* other = engine::SceneObject::FindByName("floor2")) other->SetActive(false);
        }
        int done = 0;
    };
    Floor("floor1", -5, 5);
    auto& floor2 = Floor("floor2", -5, 5, -3.0f);
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f);
    w.object->AddComponent<Wrecker>();
    Steps(3);
    EXPECT_EQ(engine::SceneObject::FindByName("floor1"), nullptr);
    EXPECT_FALSE(floor2.IsActive());
    Steps(30);
    EXPECT_TRUE(w.rb->IsInWorld());
    EXPECT_LT(w.rb->position().y, 0.0f);
    EXPECT_EQ(w.recorder->events, std::vector<std::string>{"begin floor1"});
}

TEST_F(ContactTest, TriggerOnABodyFollowsItAndMeetsOnlyOtherBodies) {
    Floor("floor", -5, 40);
    auto& crate = Box("Crate", Vec3(0, 0.5f, 13), Vec3(1));
    crate.AddComponent<engine::RigidBody>();
    auto& crateRec = crate.AddComponent<Recorder>();
    Trigger("Coin", Vec3(0, 1, 8), 0.5f);
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f, true);
    auto& sensor = engine::SceneObject::Create("Sensor", *w.object);
    sensor.transform.SetLocalPosition(Vec3(0, 0, 3)); // reaches 3 + 0.8 ahead of the wheel's centre
    auto& sphere = sensor.AddComponent<engine::SphereCollider>();
    sphere.SetRadius(0.8f);
    sphere.SetTrigger(true);
    auto& sensorRec = sensor.AddComponent<Recorder>();
    Steps(29); // the wheel's centre at about z = 9.8: the sensor has met the crate, the wheel not yet

    EXPECT_EQ(sphere.attachedBody(), w.rb);
    EXPECT_EQ(sensorRec.events, std::vector<std::string>{"trigger Crate"}) << "not the floor, not the coin";
    EXPECT_EQ(crateRec.Count("trigger Sensor"), 1);
    EXPECT_EQ(crateRec.Count("trigger WheelCollider"), 0);
    EXPECT_EQ(w.recorder->Count("trigger Crate"), 1) << "the body's object hears its sensor too";
    EXPECT_EQ(w.recorder->Count("trigger Coin"), 1) << "met by the wheel's own collider, once";
    EXPECT_EQ(w.recorder->Count("begin Crate"), 0);
}

TEST_F(ContactTest, ChangingATriggerOrLayerAtRunTimeRejoins) {
    Floor("floor", -5, 5);
    Wheel w = MakeWheel(Vec3(0, 1.15f, 0), 1.15f);
    Steps(3);
    auto* box = engine::SceneObject::FindByName("floor")->GetComponent<engine::BoxCollider>();
    box->SetTrigger(true); // the wheel falls into it and reports one entry
    Steps(3);
    EXPECT_EQ(w.recorder->events, (std::vector<std::string>{"begin floor", "end floor", "trigger floor"}));
    box->SetTrigger(false);
    w.object->transform.SetPosition(Vec3(0, 1.15f, 0));
    w.rb->SetVelocity(Vec3(0));
    Steps(3);
    EXPECT_EQ(w.recorder->Count("begin floor"), 2);
    world().SetLayersCollide(0, 5, false);
    box->object().layer = 5; // taken in at the next step
    Steps(20);
    EXPECT_EQ(w.recorder->Count("end floor"), 2);
    EXPECT_LT(w.rb->position().y, 1.0f);
}
