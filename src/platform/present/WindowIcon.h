#pragma once
// The window's icon: icons/peoplewheel.png of the assets folder (drawn by scripts/make-icons).
struct SDL_Window;

namespace present {

// Sets the icon; a missing or unreadable picture is logged and the window keeps the desktop's default.
void SetWindowIcon(SDL_Window* window);

} // namespace present
