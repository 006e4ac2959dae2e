#include "content/WorldMotions.h"

#include <algorithm>

#include "game/MainController.h"
#include "game/SettingsKeys.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/data/Render.h"
#include "platform/render/data/WorldBend.h"
#include "platform/storage/Settings.h"
#include "wheel/CameraMover.h"
#include "wheel/CirlceMover.h"
#include "wheel/PivotMover.h"

using namespace engine;

namespace content {
namespace {

// The level hook: when the run starts, the pivot's first motion by the level number ("level"); then
// it only keeps the bend's start at the pivot, once a frame.
class RaceFormStarter : public Component {
public:
    Ref<PivotMover> pivot;
    Ref<CirlceMover> wheel;
    Ref<WorldBend> bend;
    int firstLevel = 2; // levels before it stay straight
    int waveEvery = 4;  // levels firstLevel, firstLevel + waveEvery, ... open with a wave

    void Update() override {
        if (!pivot || !bend) return;
        if (!started_ && wheel && wheel->cntrl && wheel->cntrl->isGame) {
            started_ = true;
            const int level = Settings::GetInt(keys::kLevel, 0);
            if (level >= firstLevel)
                pivot->StartRoutine((level - firstLevel) % waveEvery == 0 ? "OnWave" : "SetNextRaceForm");
        }
        const Camera* cam = Camera::Main();
        if (!cam) return;
        bend->startDistance = std::max(0.0f, pivot->transform().position().z - cam->transform().position().z);
    }

private:
    bool started_ = false;
};

} // namespace

void AddWorldMotions(SceneObject& wheel, SceneObject& camera) {
    auto& bendObject = SceneObject::Create("WorldBend");
    auto& bend = bendObject.AddComponent<WorldBend>();
    // A wave sinks the world by 3 at most, a curve bends it by 15: drawn five times deeper, the wave's
    // dip of the track ahead reads as clearly as a curve.
    bend.verticalScale = 5;

    auto& pivotObject = SceneObject::Create("Pivot");
    pivotObject.transform.SetPosition(wheel.transform.position());
    auto& pivot = pivotObject.AddComponent<PivotMover>();
    pivot.circlePos = &wheel;
    pivot.worldBend = &bend;
    pivot.camMove = camera.GetComponent<CameraMover>();

    auto& starter = pivotObject.AddComponent<RaceFormStarter>();
    starter.pivot = &pivot;
    starter.wheel = wheel.GetComponent<CirlceMover>();
    starter.bend = &bend;
}

} // namespace content
