// Nothing pops into view: on a generated track the unbuilt end always lies beyond the fog's end, and
// every track object, person or coin that comes into being (or wakes) during a run does so beyond it,
// or else grows out of nothing. Depth is measured as the renderer's fog measures it, along the main
// camera's view.
#include <algorithm>
#include <map>

#include "content/GeneratedLevel.h"
#include "game/SettingsKeys.h"
#include "level/MapGenerator.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"
#include "platform/storage/Settings.h"
#include "support/GameFixture.h"
#include "wheel/CirlceMover.h"

using namespace engine;

namespace {

class TrackEndTest : public GameFixture, public ::testing::WithParamInterface<content::LevelSource> {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        content::SetLevelSource(GetParam());
    }
    void TearDown() override {
        content::SetLevelSource(content::LevelSource::Rounds);
        GameFixture::TearDown();
    }
    static float Depth(const Vec3& p) {
        const Camera* cam = Camera::Main();
        return glm::dot(p - cam->transform().position(), cam->transform().forward());
    }
};

TEST_P(TrackEndTest, NothingComesIntoBeingInsideTheFog) {
    const bool generated = GetParam() == content::LevelSource::Generated;
    Settings::SetInt(keys::kLevel, 3);
    Launch();
    ASSERT_TRUE(RenderSettings::fog);
    const float fogEnd = RenderSettings::fogEnd;
    MapGenerator* gen = SceneObject::FindFirst<MapGenerator>();
    ASSERT_EQ(gen != nullptr, generated);
    // A straight run with nothing that could end it early (what is laid already stays).
    if (gen) gen->isWallEn = gen->isFallEn = false;
    const char* tags[] = {"floor", "wall", "trampoline", "money", "part"};
    std::map<const SceneObject*, bool> seen;
    auto look = [&](bool first) {
        for (const char* tag : tags)
            for (SceneObject* o : SceneObject::FindAllByTag(tag)) {
                if (!o->IsActive() || !seen.emplace(o, true).second || first) continue;
                // Its near side: slabs are 2 long, walls 1 deep, figures and coins smaller. Nearer
                // than the fog's end it must be coming out of nothing (drawn at a fraction of its size).
                const float d = Depth(o->transform.position()) - 1.5f;
                const auto* drawn = o->GetComponent<DrawOffset>();
                const bool emerging = drawn && drawn->IsEnabled() && drawn->scale.x < 0.5f;
                EXPECT_TRUE(d > fogEnd || emerging) << tag << " '" << o->name << "' appears at depth " << d;
            }
    };
    look(true);
    Press({360, 900});
    int frames = 0;
    float nearestEnd = 1e9f;
    RunUntil(
        [&] {
            if (ActiveSceneName() != "Main") return true;
            look(false);
            if (++frames % 3) return false;
            if (gen && !gen->isFinishCreated) {
                // The nearest of the three lanes' ends.
                float end = 1e9f;
                for (float lane : {MapGenerator::kLeft, MapGenerator::kMiddle, MapGenerator::kRight}) {
                    float z = -1e9f, y = 0;
                    for (SceneObject* o : SceneObject::FindAllByTag("floor")) {
                        const Vec3 p = o->transform.position();
                        const bool wide = o->transform.localScale().x > 5;
                        if ((wide || std::abs(p.x - lane) < 1.0f) && p.z > z) z = p.z, y = p.y;
                    }
                    end = std::min(end, Depth({lane, y, z + 1}));
                }
                nearestEnd = std::min(nearestEnd, end);
            }
            return false;
        },
        40);
    Release();
    EXPECT_GT(frames, 600) << "the run went on long enough to build on";
    if (generated) {
        EXPECT_GT(nearestEnd, fogEnd) << "the unbuilt end of the track is hidden by the fog";
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, TrackEndTest,
                         ::testing::Values(content::LevelSource::Generated, content::LevelSource::Rounds),
                         [](const auto& p) {
                             return p.param == content::LevelSource::Generated ? "Generated" : "Laid";
                         });

} // namespace
