#pragma once
// The social app-events service: initialisation and the activate-app report. The local implementation
// logs each call; initialisation completes at the end of the frame in which it was asked for (through
// the main-thread queue), then calls its completion callback. The app id comes from services.json
// ("social/appId").
#include <functional>

namespace engine {

class SocialEvents {
public:
    static bool IsInitialized();
    // `onInitComplete` runs once initialised; `onHideGame(isGameShown)` when the service hides or
    // shows the game (the local service never does). A call while initialising or initialised only
    // queues the completion.
    static void Init(std::function<void()> onInitComplete, const std::function<void(bool)>& onHideGame = {});
    static void ActivateApp();
    static int activateAppCount();
    // Uninitialised, count zero (tests, restarts).
    static void Reset();
};

} // namespace engine
