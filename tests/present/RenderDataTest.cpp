// The data side of rendering: the unit meshes' documented sizes, the world bend formula and the
// level-of-detail choice.
#include <glm/geometric.hpp>

#include <set>

#include "content/Figures.h"
#include "platform/engine/Scene.h"
#include "platform/present/FrameStats.h"
#include "platform/present/UiDrawer.h"
#include "platform/render/data/LodMesh.h"
#include "platform/render/data/Render.h"
#include "platform/render/data/WorldBend.h"
#include "platform/render/gl/Meshes.h"
#include "support/HeadlessGame.h"

using namespace engine;

namespace {

// Starts inside out, with min at 1e9 and max at -1e9 on each axis, so the first vertex sets both
// ends. With no vertices it stays inside out, which is why the size check first asserts that the
// mesh has indices.
struct Extent {
    Vec3 min{1e9f}, max{-1e9f};
};

// Vertices are a flat array of six floats each, position first and then normal. The loop steps by
// six and reads the first three, so a change to the vertex layout has to be made here and in the
// triangle loop below.
Extent Bounds(const render::MeshData& m) {
    Extent e;
    for (size_t i = 0; i < m.vertices.size(); i += 6) {
        const Vec3 p(m.vertices[i], m.vertices[i + 1], m.vertices[i + 2]);
        e.min = glm::min(e.min, p);
        e.max = glm::max(e.max, p);
    }
    return e;
}

// Sizes are checked for the named table only, but winding is checked for each name MeshNames()
// gives, so a newly listed mesh gets the winding check without an edit here.
TEST(Meshes, UnitSizesAsDocumentedAndTrianglesFacingTheirNormals) {
    const struct {
        const char* name;
        Vec3 half; // half extents
    } table[] = {
        {"box", {0.5f, 0.5f, 0.5f}},        {"cylinder", {0.5f, 0.5f, 0.5f}},
        {"sphere", {0.5f, 0.5f, 0.5f}},     {"capsule", {0.5f, 1.0f, 0.5f}},
        {"cone", {0.5f, 0.5f, 0.5f}},       {"coin", {0.5f, 0.5f, 0.06f}},
        {"banknote", {0.5f, 0.02f, 0.25f}}, {"plane", {5, 0, 5}},
        {"quad", {0.5f, 0.5f, 0}},
    };
    for (auto& row : table) {
        SCOPED_TRACE(row.name);
        const auto m = render::BuildMesh(row.name);
        ASSERT_FALSE(m.indices.empty());
        const Extent e = Bounds(m);
        // Both ends are compared with the same half extent, so the mesh must be centred on the
        // origin as well as the right size. The 0.02 tolerance leaves room for round shapes whose
        // facets fall just short of the full radius.
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(e.max[a], row.half[a], 0.02f);
            EXPECT_NEAR(e.min[a], -row.half[a], 0.02f);
        }
    }
    for (const std::string& name : render::MeshNames()) {
        SCOPED_TRACE(name);
        const auto m = render::BuildMesh(name);
        ASSERT_EQ(m.indices.size() % 3, 0u);
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            Vec3 p[3], n(0);
            for (int k = 0; k < 3; ++k) {
                const std::uint32_t i = m.indices[t + k];
                // An assert rather than an expect: the next lines index the vertex array with i,
                // so a bad index has to end the test before it is read.
                ASSERT_LT(i, static_cast<std::uint32_t>(m.vertexCount()));
                p[k] = {m.vertices[i * 6], m.vertices[i * 6 + 1], m.vertices[i * 6 + 2]};
                // Sums the three corner normals; only the direction of the sum matters, so it is
                // not normalised.
                n += Vec3(m.vertices[i * 6 + 3], m.vertices[i * 6 + 4], m.vertices[i * 6 + 5]);
            }
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, and that must agree with the normals. Zero passes, so a triangle
            // with no area is accepted.
            EXPECT_GE(glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), n), 0.0f);
        }
    }
    // An unknown name gives an empty mesh rather than a failure.
    EXPECT_TRUE(render::BuildMesh("no such mesh").vertices.empty());
}

// Registers two scenes, one with a WorldBend and one without, and starts each test in the bent
// one. Neither holds a camera, which the main camera test relies on.
class WorldBendTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        SceneManager::ClearRegistry();
        SceneManager::Register("Bend", [](Scene&) { SceneObject::Create("bend").AddComponent<WorldBend>(); });
        SceneManager::Register("Flat", [](Scene&) { SceneObject::Create("nothing"); });
        LoadScene("Bend");
        Frames(1);
    }
};

// The expected offset is amount * ((distance ahead - start) / 100) squared, with the distance
// taken along z from the camera. At 150 ahead, 15 becomes 15 * 2.25 = 33.75; with a start of 20, a
// point at 120 gets the full 10.
TEST_F(WorldBendTest, BendGrowsWithTheSquareOfTheDistanceAhead) {
    const struct {
        float h, v, start;
        Vec3 p, camera, expected;
    } table[] = {
        {0, 0, 0, {1, 2, 100}, {0, 5, 0}, {1, 2, 100}},   // straight
        {15, 0, 0, {0, 0, 100}, {0, 5, 0}, {15, 0, 100}}, // 15 units to the right at 100
        {15, 0, 0, {0, 0, 150}, {0, 0, 0}, {33.75f, 0, 150}},
        {-15, -3, 0, {2, 1, 140}, {0, 0, 40}, {-13, -2, 140}}, // left and down, from the camera's z
        {15, 0, 0, {0, 0, 30}, {0, 0, 40}, {0, 0, 30}},        // behind the camera: untouched
        {10, 0, 20, {0, 0, 120}, {0, 0, 0}, {10, 0, 120}},     // straight for the first 20 units
    };
    for (auto& row : table) {
        const Vec3 got = WorldBend::Apply(row.p, row.camera, row.h, row.v, row.start);
        EXPECT_NEAR(got.x, row.expected.x, 1e-3f);
        EXPECT_NEAR(got.y, row.expected.y, 1e-3f);
        // Compared exactly, unlike x and y, because the bend shifts a point sideways and up or
        // down but leaves its depth alone.
        EXPECT_EQ(got.z, row.expected.z);
    }
}

TEST_F(WorldBendTest, AmountsComeFromTheActiveComponentOfTheScene) {
    WorldBend* b = WorldBend::Current();
    ASSERT_NE(b, nullptr);
    b->horizontal = 15;
    b->vertical = -3;
    EXPECT_EQ(WorldBend::Horizontal(), 15);
    EXPECT_EQ(WorldBend::Vertical(), -3);
    // Without explicit amounts, Apply takes them from the scene's component.
    EXPECT_NEAR(WorldBend::Apply({0, 0, 100}, {0, 0, 0}).x, 15, 1e-3f);
    // A wave is drawn verticalScale times deeper: -3 at five times reads like a curve's 15.
    b->verticalScale = 5;
    EXPECT_NEAR(WorldBend::Apply({0, 0, 100}, {0, 0, 0}).y, -15, 1e-3f);
    EXPECT_EQ(WorldBend::Vertical(), -3) << "the amount itself stays the pivot motions' own";
    b->verticalScale = 1;
    // A disabled component counts as no bend, though its horizontal field still holds 15.
    b->SetEnabled(false);
    EXPECT_EQ(WorldBend::Horizontal(), 0);
    b->SetEnabled(true);
    // b belongs to the Bend scene, so nothing below may use it.
    LoadScene("Flat");
    Frames(1);
    EXPECT_EQ(WorldBend::Current(), nullptr) << "a new scene starts straight";
    EXPECT_EQ(WorldBend::Apply({0, 0, 100}, {0, 0, 0}), Vec3(0, 0, 100));
}

TEST_F(WorldBendTest, LevelOfDetailSwapsByDistanceAndDisappears) {
    auto& holder = SceneObject::Create("character");
    content::BuildFigure(holder, 0);
    auto& lod = holder.AddComponent<LodMesh>();
    lod.meshData = content::FigureLodData();
    lod.neverCull = false;
    lod.disappearDistance = 175;
    // Hidden before the meshes are collected, so the count below, which includes inactive
    // children, shows that an inactive part is collected too.
    holder.transform.Find("head.mesh", true)->object().SetActive(false);
    lod.CollectMeshes();
    EXPECT_EQ(lod.collected().size(), holder.GetComponentsInChildren<MeshRenderer>(true).size());
    EXPECT_EQ(lod.LevelAt(0), 0);
    EXPECT_EQ(lod.LevelAt(175), 0) << "the disappear distance itself still shows";
    // The limit is inclusive: 175 still gives level 0 and 175.5 is hidden.
    EXPECT_EQ(lod.LevelAt(175.5f), LodMesh::kHidden);
    const MeshRenderer& head =
        *holder.transform.Find("head.mesh", true)->object().GetComponent<MeshRenderer>();
    const MeshRenderer& foot =
        *holder.transform.Find("foot.mesh", true)->object().GetComponent<MeshRenderer>();
    const MeshRenderer& eye =
        *holder.transform.Find("eyes.mesh", true)->object().GetComponent<MeshRenderer>();
    EXPECT_EQ(lod.MeshFor(head, 0), "sphere.low");
    EXPECT_EQ(lod.MeshFor(foot, 0), "box") << "a mesh the level does not list keeps its mesh";
    EXPECT_EQ(lod.MeshFor(eye, 0), "") << "an empty replacement hides the part";
    // Level -1 stands for the full meshes, so the part's own mesh comes back.
    EXPECT_EQ(lod.MeshFor(head, -1), head.mesh);
    EXPECT_EQ(lod.MeshFor(head, LodMesh::kHidden), "");

    // neverCull overrides the disappear distance: 1000 is far past 175 and still gives level 0.
    lod.neverCull = true;
    EXPECT_EQ(lod.LevelAt(1000), 0);
    lod.meshData = nullptr;
    EXPECT_EQ(lod.LevelAt(10), -1) << "without mesh data the full meshes show";
}

// The main camera is the first camera, in scene order, of an active object tagged "MainCamera".
TEST_F(WorldBendTest, MainCameraIsTheFirstActiveTaggedCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& untagged = SceneObject::Create("untagged");
    untagged.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), nullptr);
    auto& a = SceneObject::Create("a");
    a.tag = "MainCamera";
    Camera& ca = a.AddComponent<Camera>();
    auto& b = SceneObject::Create("b");
    b.tag = "MainCamera";
    Camera& cb = b.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), &ca); // two candidates: the scene's order
    // Disabling the component and, below, deactivating its object each take the camera out of the
    // choice, and undoing either restores it to first place.
    ca.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &cb);
    ca.SetEnabled(true);
    a.SetActive(false);
    EXPECT_EQ(Camera::Main(), &cb);
    // a is still inactive here, so once b loses its tag no candidate is left.
    b.tag = "Untagged";
    EXPECT_EQ(Camera::Main(), nullptr);
    a.SetActive(true);
    EXPECT_EQ(Camera::Main(), &ca);
    // Takes effect without a frame in between. ca dangles from here on.
    SceneObject::DestroyNow(a);
    EXPECT_EQ(Camera::Main(), nullptr);
}

// Nearest rank returns a value from the list and never interpolates. The input runs from 100 down
// to 1, so the function cannot rely on sorted input; of 100 values the 95th smallest is 95. A
// single value answers for any percentile, and an empty list gives 0.
TEST(FrameStats, PercentilesByNearestRank) {
    std::vector<double> v;
    for (int i = 1; i <= 100; ++i)
        v.push_back(101 - i);
    EXPECT_EQ(present::FrameStats::Percentile(v, 50), 50);
    EXPECT_EQ(present::FrameStats::Percentile(v, 95), 95);
    EXPECT_EQ(present::FrameStats::Percentile(v, 100), 100);
    EXPECT_EQ(present::FrameStats::Percentile({7}, 99), 7);
    EXPECT_EQ(present::FrameStats::Percentile({}, 50), 0);
}

// A run of 2 seconds at 60 frames a second whose frames take 10 ms, with a slow start (frames of 80 ms
// in the first second, not counted) and two slow frames later: one of 21 ms (just over twice the
// median) and one of 40 ms, which also makes the interval after it long.
TEST(FrameStats, HitchesAfterTheFirstSecondAgainstTwiceTheMedian) {
    present::FrameStats s;
    double at = 0;
    for (int i = 0; i < 120; ++i) {
        const double work = i < 3 ? 80 : i == 90 ? 21 : i == 100 ? 40 : 10;
        const double interval = i == 0 ? 0 : (i == 101 ? 40 : 16.67);
        // Time adds up in milliseconds, so frame 60 is the first past one second, at 60 * 16.67 =
        // 1000.2. The 80 ms frames fall before it and the slow frames 90 and 100 after it.
        at += interval;
        s.Add(work, work, interval, 1, 1);
        s.AddWhole(work, 1, at);
    }
    const auto frame = s.FrameHitches();
    EXPECT_DOUBLE_EQ(frame.median, 10);
    EXPECT_DOUBLE_EQ(frame.worst, 40);
    // The limit is twice the median of 10, so 21 and 40 both count.
    EXPECT_EQ(frame.over, 2);
    const auto interval = s.IntervalHitches();
    EXPECT_DOUBLE_EQ(interval.median, 16.67);
    EXPECT_DOUBLE_EQ(interval.worst, 40);
    // Here the limit is 2 * 16.67 = 33.34, which only the 40 ms interval after frame 100 exceeds.
    EXPECT_EQ(interval.over, 1);
    EXPECT_NE(s.Report().find("worst whole frame 40.00 ms, 2 over twice the median"), std::string::npos);
    // Nothing after the first second: nothing to count.
    present::FrameStats start;
    start.AddWhole(80, 1, 0);
    EXPECT_EQ(start.FrameHitches().over, 0);
    EXPECT_EQ(start.FrameHitches().worst, 0);
}

TEST(Glyphs, Utf8DecodingAndTheGamesOwnTextsInTheBaseCharacters) {
    EXPECT_EQ(present::DecodeUtf8("关卡 1"), (std::vector<unsigned>{0x5173, 0x5361, 0x20, 0x31}));
    // E5 opens a three-byte character but only 85 follows, so each of the two stray bytes becomes
    // its own U+FFFD.
    EXPECT_EQ(present::DecodeUtf8("a\xE5\x85"), (std::vector<unsigned>{'a', 0xFFFD, 0xFFFD})) << "cut short";
    // FF can never occur in UTF-8; decoding resumes at the next byte. The literal is split because
    // b is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(present::DecodeUtf8("\xFF"
                                  "b"),
              (std::vector<unsigned>{0xFFFD, 'b'}));
    const auto base = present::DecodeUtf8(present::UiDrawer::BaseCharacters());
    const std::set<unsigned> have(base.begin(), base.end());
    for (const char* text : {"关卡 12345", "等级 6", "99% 完成", "max", "x10", "+250", "Version 1.0.0"})
        for (unsigned cp : present::DecodeUtf8(text))
            EXPECT_TRUE(have.count(cp)) << text << " U+" << std::hex << cp;
}

} // namespace
