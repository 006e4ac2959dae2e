#include "platform/present/Present.h"

#include "platform/engine/Log.h"

namespace present {

int RunWindowed(const WindowOptions&) {
    engine::LogWarning("this build has no window yet; running headless");
    return -1;
}

} // namespace present
