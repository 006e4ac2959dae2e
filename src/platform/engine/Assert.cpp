/*
 * Turns a failed assertion into one logged error with its reason, condition and place, then aborts
 * the process.
 */
#include "platform/engine/Assert.h"

#include <cstdlib>
#include <string>

#include "platform/engine/Log.h"

namespace engine {

void AssertFailed(const char* condition, const char* reason, const char* file, int line) {
    LogError(std::string("assertion failed: ") + reason + " (" + condition + ") at " + file + ":" +
             std::to_string(line));
    std::abort();
}

} // namespace engine
