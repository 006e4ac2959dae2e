#pragma once
// Draws the UI components (platform/ui) with Dear ImGui draw lists, in the CJK
// font, scaled from the 720 x 1280 reference layout to the window. Elements are drawn in the order the
// pointer dispatcher hit-tests them in reverse: canvases by ascending sortOrder, then the hierarchy in
// depth-first order, so what is drawn on top is what takes the press.
//
// - Image: a flat rectangle (Rect), rounded rectangle (Rounded) or circle (Circle) in its colour,
//   filled from the left to fillAmount; a named sprite draws an icon instead: "circle", "coin",
//   "check", "cross", "play", "pause", "gear", "sound", "mute", "vibro", "star", "arrow", "ad",
//   "lock", "hand", "person", "switch" (a switch showing the state of the Toggle on the same
//   object), and "switch_on" / "switch_off" (a switch in that state). A Button's image darkens while pressed
//   and greys out while the button cannot be used.
// - Text: its string in its colour, aligned in its rectangle and centred vertically, one line per
//   '\n', shrunk to fit the rectangle's width; `bold` thickens it, `outline` draws a border.
// - Toggle: its Image (the pointer needs one to hit), dimmed while off unless it is a "switch"; on an
//   object without an Image, a switch.
// - OpacityGroup alpha multiplies everything below it.
// The font atlas is built once, at Init, from the game's cut-down font: every glyph the game can show
// (cut from the system's CJK font at build time). It is never rebuilt while the game runs; a text with
// a character the atlas lacks shows ImGui's fallback glyph and logs a warning once for that character.
// The window builds it on a worker while it starts (StartAtlas), before any ImGui context exists.
#include <bitset>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/render/gl/Renderer.h"

struct ImFont;
struct ImFontAtlas;
namespace engine {
class SceneObject;
}

namespace present {

class UiDrawer {
public:
    UiDrawer();
    ~UiDrawer();
    UiDrawer(const UiDrawer&) = delete;
    UiDrawer& operator=(const UiDrawer&) = delete;

    // The game's cut-down font, made by the build (every glyph it has goes into the atlas), and the
    // system font used when that file is missing (with the glyphs of kGameGlyphs).
    static const char* GameFontPath();
    static const char* SystemFontPath();
    // Loads the font into the current ImGui context and builds the atlas. Without the game's font it
    // warns and uses `fallbackPath`; without either it logs an error, ImGui's own font is used, Chinese
    // glyphs do not show and Init returns false.
    bool Init(const std::string& fontPath = GameFontPath(),
              const std::string& fallbackPath = SystemFontPath());
    // Builds the atlas as Init does, on a worker, into an atlas of this drawer's own; the ImGui context
    // is then made with AtlasBuiltAhead() and Init takes what the worker built (with its result).
    void StartAtlas(const std::string& fontPath = GameFontPath(),
                    const std::string& fallbackPath = SystemFontPath());
    // Waits for that worker: the atlas to make the ImGui context with (ImGui::CreateContext), or null
    // when none was started. It stays this drawer's and lives until the next StartAtlas or the
    // drawer's end, so the context must be destroyed before either.
    ImFontAtlas* AtlasBuiltAhead();
    // Before ImGui::NewFrame: gathers this frame's UI elements, and warns once for each character of a
    // text (or a world label) that the atlas lacks.
    void Prepare(const std::vector<render::ProjectedLabel>& labels);
    // Inside an ImGui frame, after PrepareFonts: the UI, in the game's view whose top-left corner is at
    // `origin` (window pixels). `pressedAt` is where the pointer is held down (pixels of the view), if
    // it is.
    void Draw(const engine::Vec2* pressedAt, engine::Vec2 origin = {0, 0});
    // Draws one UI triangle with nothing rasterised through ImGui's renderer, in the calling thread's
    // current GL context (on the window's framebuffer, `width` x `height` pixels): a software
    // rasteriser then holds the UI's code in its shader cache before the first frame draws the UI. Any
    // thread, once the renderer's device objects exist (ImGui_ImplOpenGL3_CreateDeviceObjects); it
    // only reads the ImGui context.
    static void WarmDrawCode(int width, int height);
    // The font the texts are drawn in (the world labels use it too).
    ImFont* font() const { return font_; }

    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    bool HasGlyph(unsigned codepoint) const { return glyphs_.count(codepoint) > 0; }
    const std::set<unsigned>& glyphs() const { return glyphs_; }
    // The path of the font the atlas was built from (empty: ImGui's own).
    const std::string& fontFile() const { return fontFile_; }
    // How many times the atlas was built (once per Init).
    int atlasBuilds() const { return atlasBuilds_; }
    // The texts' characters that the game writes or may write (the build's glyph scan reads them here
    // too, with every other text of the sources).
    static const char* BaseCharacters();
    // Every character of the game's sources and assets, as the build collected them: what the game
    // can show, and what the cut-down font was cut to.
    static const char* GameCharacters();

    struct Element {
        engine::SceneObject* object;
        int sortOrder;
        int order;
    };

private:
    bool Load(ImFontAtlas& atlas, const std::string& fontPath, const std::string& fallbackPath);
    bool Build(ImFontAtlas& atlas, const std::string& path, bool wholeFont);
    void Check(const std::string& text);

    std::string fontFile_;
    std::set<unsigned> glyphs_;
    std::bitset<128> asciiGlyphs_; // which of the ASCII code points glyphs_ holds
    std::set<unsigned> reported_;
    std::vector<unsigned short> ranges_;
    ImFont* font_ = nullptr;
    int atlasBuilds_ = 0;
    std::vector<Element> elements_;
    // The atlas built ahead, its worker and what its loading returned.
    struct AtlasDeleter {
        void operator()(ImFontAtlas* atlas) const;
    };
    std::unique_ptr<ImFontAtlas, AtlasDeleter> ahead_;
    std::thread aheadWorker_;
    bool aheadLoaded_ = false;
};

// Decodes UTF-8 (invalid bytes become U+FFFD).
std::vector<unsigned> DecodeUtf8(const std::string& s);

} // namespace present
