#pragma once
// The page around the browser build (src/platform/web/page): what the game's platform asks of the
// browser. Only the browser build links this folder; it replaces present/Present.cpp (the desktop's
// window loop) with its own RunWindowed, driven by the browser's animation frames.
#include <string>

namespace web {

// A haptic pulse of `ms` milliseconds through the browser's vibration call, where it has one.
void Vibrate(int ms);
// Opens an address in a new tab (the page's own files by their path relative to the page).
void OpenInNewTab(const std::string& url);
// The time since the page began to load, in milliseconds (the browser's high-resolution clock).
double PageMs();

} // namespace web
