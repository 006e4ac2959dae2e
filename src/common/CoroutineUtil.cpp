/*
 * Two waits in real time: one polls once per frame, the other raises an event afterwards.
 */
#include "common/CoroutineUtil.h"

#include "platform/engine/Time.h"

namespace Quorvex::Utils {

engine::Routine CoroutineUtil::WaitForRealSeconds(float time) {
    const double start = engine::Time::realtime();
    while (engine::Time::realtime() < start + time)
        co_await engine::NextFrame();
}

engine::Routine CoroutineUtil::InvokeEventAfterSeconds(float timeInRealSeconds, engine::Event<>& event) {
    // The event may be destroyed during the wait; its reference is used only if this token has not
    // expired.
    const std::weak_ptr<const void> alive = event.Life();
    co_await engine::WaitRealSeconds(timeInRealSeconds);
    if (!alive.expired()) event.Raise();
}

} // namespace Quorvex::Utils
