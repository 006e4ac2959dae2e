#pragma once
// The autoplay bot: plays level after level through the same pointer path a player uses. In the game
// scene it presses the play area to start, then keeps the finger down and drags toward the people
// ahead (money when no person is in reach); on a result scene it presses the continue button. It
// prints one JSON line per level played.
#include <chrono>
#include <cstdio>
#include <string>

namespace app {

class AutoPlayer {
public:
    explicit AutoPlayer(int levels, std::FILE* out = stdout) : levels_(levels), out_(out) {}
    // Call once before every engine frame.
    void BeforeFrame();
    bool Done() const { return played_ >= levels_; }
    int played() const { return played_; }
    int wins() const { return wins_; }
    // True when a level ran past the time limit (the bot then stops).
    bool Stuck() const { return stuck_; }
    static constexpr double kLevelTimeLimit = 300; // game seconds

private:
    void InGame();
    void OnResult(const std::string& scene);
    void PressAt(float refX, float refY);

    int levels_;
    std::FILE* out_;
    int played_ = 0, wins_ = 0;
    bool stuck_ = false;
    std::string scene_;
    double sceneStart_ = 0, levelStart_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    // The current level.
    int level_ = 0;
    bool started_ = false, pressed_ = false, reported_ = false;
    float pointerX_ = 0, pointerY_ = 0;
    int membersStart_ = 0, membersMax_ = 0, finishCounter_ = 0, moneyPicked_ = 0;
    bool clicked_ = false;
};

} // namespace app
