/*
 * Answers two phone requests through replaceable handlers, each with a fallback when none is set.
 */
#include "common/AndroidUtils.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace Quorvex {

bool AndroidUtils::CheckIfAppInstalled(const std::string& packageName) {
    // Calling an empty std::function would throw, so a missing handler is answered first.
    if (!launchIntentQuery) return false;
    try {
        return launchIntentQuery(packageName);
    } catch (...) {
        return false; // a failing query counts as not installed
    }
}

void AndroidUtils::SendAppToBackground() {
    if (moveTaskToBack)
        moveTaskToBack();
    else
        engine::Engine::Get().AppPause(true);
}

} // namespace Quorvex
