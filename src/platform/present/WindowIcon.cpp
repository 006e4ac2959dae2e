/*
 * Decodes the icon picture into pixels, lends them to an SDL surface and hands that to the window;
 * each failure only logs a warning.
 */
#include "platform/present/WindowIcon.h"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <stb_image.h>
#endif

#include "platform/engine/Assets.h"
#include "platform/engine/Log.h"

namespace present {

void SetWindowIcon(SDL_Window* window) {
#ifdef __EMSCRIPTEN__
    (void)window; // a page has no window icon: index.html names the same picture as the page's icon
#else
    const auto path = engine::Assets::Root() / "icons" / "peoplewheel.png";
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        engine::LogWarning("window: no icon (" + path.string() + ": " + stbi_failure_reason() + ")");
        return;
    }
    // Four channels were asked for, so a row is w * 4 bytes; the surface borrows the pixels, which
    // must therefore be freed after it.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    } else {
        engine::LogWarning(std::string("window: no icon (") + SDL_GetError() + ")");
    }
    stbi_image_free(pixels);
#endif
}

} // namespace present
