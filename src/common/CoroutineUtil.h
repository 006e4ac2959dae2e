#pragma once
// Routines that count real time (unaffected by the time scale). Await them from another routine:
//   co_await Quorvex::Utils::CoroutineUtil::WaitForRealSeconds(2);
#include <functional>

#include "platform/engine/Event.h"
#include "platform/engine/Routine.h"

namespace Quorvex::Utils {

class CoroutineUtil {
public:
    // Ends once `time` real seconds have passed since its first step (at once for time <= 0).
    static engine::Routine WaitForRealSeconds(float time);
    // Waits that many real seconds, then raises the event once; nothing when the event (with the
    // object that owns it) has been destroyed during the wait.
    static engine::Routine InvokeEventAfterSeconds(float timeInRealSeconds, engine::Event<>& event);
};

} // namespace Quorvex::Utils
