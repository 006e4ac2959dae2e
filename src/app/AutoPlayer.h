#pragma once
// The autoplay bot: plays level after level through the same pointer path a player uses. In the game
// scene it presses the play area to start, then keeps the finger down and drags toward what is worth
// most ahead: towers of people first (a person with its companions), a trampoline pad (it throws the
// wheel over the obstacle behind it), then money; walls and gaps span the track, so there is nothing
// to steer around. On a result scene it presses the continue button. While a full-screen ad is on
// screen it waits, and closes the ad once its close button shows. It prints one JSON line per level
// played ("money" is the stored money when the level began).
//
// What lies on the track stands still until it is taken, so the bot gathers it twice a second and
// only checks, each frame, which of it is still there.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class CirlceMover;
class CircleStack;
class MainController;

namespace app {

class AutoPlayer {
public:
    explicit AutoPlayer(int levels, std::FILE* out = stdout) : levels_(levels), out_(out) {}
    // Call once before every engine frame.
    void BeforeFrame();
    // Every level played and the last result screen left (so its payout is made), or stuck.
    bool Done() const { return played_ >= levels_ && (clicked_ || stuck_); }
    int played() const { return played_; }
    int wins() const { return wins_; }
    // True when a level ran past the time limit (the bot then stops).
    bool Stuck() const { return stuck_; }
    static constexpr double kLevelTimeLimit = 300; // game seconds

private:
    struct Target {
        engine::Ref<engine::SceneObject> object;
        engine::Vec3 position;
        float value; // people it brings (a tower counts each), or the worth of a pad or a coin
        bool person;
    };
    void InGame();
    void OnResult(const std::string& scene);
    void PressAt(float refX, float refY);
    void Gather();
    // The sideways position to head for, seen from the wheel at `wheel`.
    float ChooseX(const engine::Vec3& wheel) const;

    std::vector<Target> targets_;
    // The game scene's wheel, ring and controller (looked up again in every new scene).
    engine::Ref<CirlceMover> mover_;
    engine::Ref<CircleStack> stack_;
    engine::Ref<MainController> cntrl_;
    double gatheredAt_ = -1;

    int levels_;
    std::FILE* out_;
    int played_ = 0, wins_ = 0;
    bool stuck_ = false;
    std::string scene_;
    double sceneStart_ = 0, levelStart_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    // The current level.
    int level_ = 0;
    int moneyAtStart_ = 0;
    bool started_ = false, pressed_ = false, reported_ = false;
    float pointerX_ = 0, pointerY_ = 0;
    int membersStart_ = 0, membersMax_ = 0, finishCounter_ = 0, moneyPicked_ = 0;
    bool clicked_ = false;
};

} // namespace app
