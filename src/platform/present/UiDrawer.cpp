/*
 * Turns the live UI objects of the loaded scenes into Dear ImGui draw commands and builds the font
 * atlas their texts need. Each frame takes two steps: Prepare walks the scenes into a sorted
 * element list that holds bare object pointers, then Draw paints that list back to front, so the
 * objects must outlive the gap between them. The atlas is built by one path, Load calling Build,
 * either directly from Init or on a worker from StartAtlas. That worker writes the same font and
 * glyph members the frame code reads, so it has to be joined, as AtlasBuiltAhead does, before they
 * are used.
 */
#include "platform/present/UiDrawer.h"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <GameGlyphs.h> // made by the build (cmake/GameFont.cmake)

#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/input/Pointer.h"
#include "platform/present/StartTrace.h"
#include "platform/render/data/Render.h"
#include "platform/render/gl/Gl.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"

namespace present {

using namespace engine;

namespace {

// Glyphs are rasterised once at this height, and texts of other sizes scale the same bitmaps.
constexpr float kFontPixels = 56.0f;

// Channels are clamped before rounding, so a value above 1 cannot spill into the neighbouring
// byte: 0.5 gives 128 and 1.3 gives 255. The extra alpha is multiplied in before the clamp.
ImU32 ToU32(const Color& c, float alpha = 1.0f) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a * alpha));
}

// Alpha is left alone, so a pressed button gets darker without becoming more see-through.
Color Scaled(const Color& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// Walks depth first, parent before children. An inactive object ends the walk for its whole
// subtree. The sort order is passed by value and the counter by reference: a canvas with order 5
// gives 5 to everything beneath it, while its next sibling still gets the order of their common
// parent.
void Gather(SceneObject& o, int sortOrder, int& order, std::vector<UiDrawer::Element>& out) {
    if (!o.IsActive()) return;
    // One pass over the components for both questions (the first live Canvas, any live UIRect): this
    // walk meets every object of the world each frame.
    const Canvas* canvas = nullptr;
    bool rect = false;
    for (auto& c : o.components()) {
        if (!*c->LifeTokenOf()) continue;
        if (!canvas) canvas = As<Canvas>(c.get());
        if (!rect) rect = As<UIRect>(c.get()) != nullptr;
    }
    // Only the first live canvas counts; if it is disabled, the order inherited from above stays
    // in force.
    if (canvas && canvas->IsActiveAndEnabled()) sortOrder = canvas->sortOrder;
    ++order;
    if (rect) out.push_back({&o, sortOrder, order});
    for (Transform* k : o.transform.children())
        Gather(k->object(), sortOrder, order, out);
}

struct Box {
    ImVec2 min, max;
    float w() const { return max.x - min.x; }
    float h() const { return max.y - min.y; }
    ImVec2 c() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    float s() const { return std::min(w(), h()); }
};

// Maps icon coordinates, -1 to 1 with v pointing down, onto the largest centred square of the box,
// so icons keep their proportions in an oblong box. In a box of 100 x 60 at the origin, (0.5, -1)
// lands on (65, 0).
ImVec2 At(const Box& b, float u, float v) {
    return {b.c().x + u * b.s() * 0.5f, b.c().y + v * b.s() * 0.5f};
}

// A switch filling the box: a green track with the knob on the right when on, grey with the knob on
// the left when off.
void Switch(ImDrawList& dl, const Box& b, bool on, float alpha) {
    // The radius is half the height, which makes the track's ends round. A track of 100 x 40 at
    // the origin has its knob centred at x = 80 when on and x = 20 when off.
    const float rr = b.h() * 0.5f;
    dl.AddRectFilled(b.min, b.max,
                     on ? IM_COL32(76, 217, 100, static_cast<int>(255 * alpha))
                        : IM_COL32(190, 190, 198, static_cast<int>(255 * alpha)),
                     rr);
    const float kx = on ? b.max.x - rr : b.min.x + rr;
    dl.AddCircleFilled({kx, b.c().y}, rr * 0.82f, IM_COL32(255, 255, 255, static_cast<int>(255 * alpha)), 32);
}

// Draws the icon from plain shapes, so no image files are needed. `col` already carries its
// opacity; `alpha` is there for the parts with fixed colours, which would otherwise stay solid
// while the rest fades.
void Icon(ImDrawList& dl, const std::string& name, const Box& b, ImU32 col, float alpha) {
    const float r = b.s() * 0.5f;
    const ImVec2 c = b.c();
    const ImU32 white = IM_COL32(255, 255, 255, static_cast<int>(255 * alpha));
    // The stroke width follows the icon's size but never drops under 1.5 pixels, so small icons
    // keep visible lines.
    const float line = std::max(1.5f, r * 0.16f);
    if (name == "circle") {
        dl.AddCircleFilled(c, r, col);
    } else if (name == "coin") {
        dl.AddCircleFilled(c, r, IM_COL32(230, 160, 20, static_cast<int>(255 * alpha)));
        dl.AddCircleFilled(c, r * 0.82f, IM_COL32(255, 205, 50, static_cast<int>(255 * alpha)));
        dl.AddCircle(c, r * 0.6f, IM_COL32(230, 160, 20, static_cast<int>(255 * alpha)), 0, line * 0.7f);
    } else if (name == "check") {
        const ImVec2 p[] = {At(b, -0.6f, 0.0f), At(b, -0.15f, 0.45f), At(b, 0.65f, -0.45f)};
        dl.AddPolyline(p, 3, col, 0, line * 1.4f);
    } else if (name == "cross") {
        dl.AddLine(At(b, -0.55f, -0.55f), At(b, 0.55f, 0.55f), col, line * 1.4f);
        dl.AddLine(At(b, -0.55f, 0.55f), At(b, 0.55f, -0.55f), col, line * 1.4f);
    } else if (name == "play") {
        dl.AddTriangleFilled(At(b, -0.4f, -0.6f), At(b, 0.65f, 0.0f), At(b, -0.4f, 0.6f), col);
    } else if (name == "pause") {
        dl.AddRectFilled(At(b, -0.5f, -0.6f), At(b, -0.15f, 0.6f), col, r * 0.08f);
        dl.AddRectFilled(At(b, 0.15f, -0.6f), At(b, 0.5f, 0.6f), col, r * 0.08f);
    } else if (name == "gear") {
        // Eight thick strokes, 45 degrees apart, make the teeth. The disc drawn after them hides
        // their inner ends, which start at half the radius, inside its 0.62.
        for (int i = 0; i < 8; ++i) {
            const float a = i * 3.14159265f / 4;
            const ImVec2 d(std::cos(a), std::sin(a));
            dl.AddLine({c.x + d.x * r * 0.5f, c.y + d.y * r * 0.5f},
                       {c.x + d.x * r * 0.92f, c.y + d.y * r * 0.92f}, col, r * 0.3f);
        }
        dl.AddCircleFilled(c, r * 0.62f, col);
        dl.AddCircleFilled(c, r * 0.26f, white);
    } else if (name == "sound" || name == "mute") {
        const ImVec2 body[] = {At(b, -0.7f, -0.25f), At(b, -0.35f, -0.25f), At(b, 0.05f, -0.6f),
                               At(b, 0.05f, 0.6f),   At(b, -0.35f, 0.25f),  At(b, -0.7f, 0.25f)};
        dl.AddConvexPolyFilled(body, 6, col);
        if (name == "sound") {
            // PathArcTo only collects points; PathStroke draws them and empties the path. Each arc
            // therefore needs its own stroke, or the two would be joined by a line.
            dl.PathArcTo(At(b, 0.05f, 0), r * 0.35f, -0.8f, 0.8f);
            dl.PathStroke(col, 0, line);
            dl.PathArcTo(At(b, 0.05f, 0), r * 0.62f, -0.8f, 0.8f);
            dl.PathStroke(col, 0, line);
        } else {
            dl.AddLine(At(b, 0.25f, -0.3f), At(b, 0.75f, 0.3f), col, line);
            dl.AddLine(At(b, 0.25f, 0.3f), At(b, 0.75f, -0.3f), col, line);
        }
    } else if (name == "vibro") {
        dl.AddRectFilled(At(b, -0.3f, -0.65f), At(b, 0.3f, 0.65f), col, r * 0.12f);
        for (float s : {-1.0f, 1.0f}) {
            dl.AddLine(At(b, s * 0.5f, -0.35f), At(b, s * 0.5f, 0.35f), col, line);
            dl.AddLine(At(b, s * 0.7f, -0.2f), At(b, s * 0.7f, 0.2f), col, line);
        }
    } else if (name == "star") {
        // The points alternate between the full radius and 0.42 of it, starting at the top, since
        // y grows downwards and the angle begins at -90 degrees.
        ImVec2 p[10];
        for (int i = 0; i < 10; ++i) {
            const float a = -3.14159265f / 2 + i * 3.14159265f / 5, rr = (i % 2 ? 0.42f : 1.0f) * r;
            p[i] = {c.x + std::cos(a) * rr, c.y + std::sin(a) * rr};
        }
        // A star is not convex, so it is filled as triangles around the centre. Each even index is
        // a tip and makes one triangle with either neighbour; for tip 0 these are points 1 and 9,
        // the latter through the wrap (0 + 9) % 10.
        for (int i = 0; i < 10; i += 2)
            dl.AddTriangleFilled(c, p[i], p[(i + 1) % 10], col),
                dl.AddTriangleFilled(c, p[(i + 9) % 10], p[i], col);
    } else if (name == "arrow") {
        dl.AddTriangleFilled(At(b, 0, -0.7f), At(b, 0.6f, -0.05f), At(b, -0.6f, -0.05f), col);
        dl.AddRectFilled(At(b, -0.22f, -0.1f), At(b, 0.22f, 0.65f), col);
    } else if (name == "ad") {
        dl.AddRectFilled(At(b, -0.9f, -0.6f), At(b, 0.9f, 0.6f), col, r * 0.2f);
        dl.AddTriangleFilled(At(b, -0.25f, -0.3f), At(b, 0.35f, 0.0f), At(b, -0.25f, 0.3f), white);
    } else if (name == "lock") {
        // With y pointing down, the angles from pi to two pi trace the upper half of the circle,
        // so the shackle's ends meet the top edge of the body at v = -0.2.
        dl.PathArcTo(At(b, 0, -0.2f), r * 0.38f, 3.14159265f, 2 * 3.14159265f);
        dl.PathStroke(col, 0, line * 1.3f);
        dl.AddRectFilled(At(b, -0.55f, -0.2f), At(b, 0.55f, 0.65f), col, r * 0.1f);
    } else if (name == "hand") {
        dl.AddRectFilled(At(b, -0.15f, -0.75f), At(b, 0.15f, 0.1f), col, r * 0.15f);
        dl.AddRectFilled(At(b, -0.45f, -0.05f), At(b, 0.45f, 0.75f), col, r * 0.3f);
    } else if (name == "swipe_hand") {
        // A hand with its fingertip on a ring of touch, and a chevron each side: swipe left and right.
        const ImU32 ink = IM_COL32(38, 48, 72, static_cast<int>(200 * alpha));
        const ImU32 glowCol = IM_COL32(255, 255, 255, static_cast<int>(90 * alpha));
        dl.AddCircleFilled(At(b, 0, -0.62f), r * 0.26f, glowCol, 32);
        dl.AddCircle(At(b, 0, -0.62f), r * 0.34f, white, 32, line * 0.6f);
        for (float sx : {-1.0f, 1.0f}) {
            const ImVec2 p[] = {At(b, sx * 0.62f, -0.82f), At(b, sx * 0.86f, -0.62f),
                                At(b, sx * 0.62f, -0.42f)};
            dl.AddPolyline(p, 3, white, 0, line * 0.9f);
        }
        // Finger, then the palm and the folded fingers, outlined so it reads on any colour.
        const ImVec2 f0 = At(b, -0.11f, -0.62f), f1 = At(b, 0.11f, 0.1f);
        const ImVec2 p0 = At(b, -0.42f, -0.05f), p1 = At(b, 0.42f, 0.78f);
        // Both dark shapes, two pixels larger on each side, go down before either fill. Drawing
        // finger and palm one after the other would leave a dark line where they join.
        dl.AddRectFilled({f0.x - 2, f0.y - 2}, {f1.x + 2, f1.y + 2}, ink, r * 0.13f);
        dl.AddRectFilled({p0.x - 2, p0.y - 2}, {p1.x + 2, p1.y + 2}, ink, r * 0.3f);
        dl.AddRectFilled(f0, f1, col, r * 0.11f);
        dl.AddRectFilled(p0, p1, col, r * 0.28f);
        dl.AddRectFilled(At(b, -0.62f, 0.05f), At(b, -0.3f, 0.42f), col, r * 0.14f); // the thumb
    } else if (name == "upgrade_people") {
        // Two people and a third stepping in with a plus: one more in the starting group.
        const ImU32 shade = IM_COL32(0, 0, 0, static_cast<int>(40 * alpha));
        for (float x : {-0.55f, 0.05f}) {
            dl.AddCircleFilled(At(b, x, -0.38f), r * 0.2f, col, 24);
            dl.AddRectFilled(At(b, x - 0.26f, -0.12f), At(b, x + 0.26f, 0.62f), col, r * 0.22f,
                             ImDrawFlags_RoundCornersTop);
        }
        // The shaded disc is slightly larger and lower than the badge, which sets the badge apart
        // from the figure behind it in the same colour.
        dl.AddCircleFilled(At(b, 0.62f, 0.05f), r * 0.42f, shade, 32);
        dl.AddCircleFilled(At(b, 0.6f, 0.0f), r * 0.4f, col, 32);
        const ImU32 plus = IM_COL32(255, 140, 40, static_cast<int>(255 * alpha));
        dl.AddRectFilled(At(b, 0.53f, -0.24f), At(b, 0.67f, 0.24f), plus, r * 0.04f);
        dl.AddRectFilled(At(b, 0.36f, -0.07f), At(b, 0.84f, 0.07f), plus, r * 0.04f);
    } else if (name == "upgrade_income") {
        // A stack of coins beside a clock: money that keeps coming while the game is closed.
        const ImU32 rim = IM_COL32(0, 0, 0, static_cast<int>(45 * alpha));
        // Coins are stacked from the bottom up, at y = 0.55, 0.31, 0.07 and -0.17. Each rim
        // reaches 0.04 below its coin, and that strip is what separates a coin from the one
        // beneath.
        for (int i = 0; i < 4; ++i) {
            const float y = 0.55f - 0.24f * static_cast<float>(i);
            dl.AddRectFilled(At(b, -0.85f, y - 0.1f), At(b, -0.05f, y + 0.12f), rim, r * 0.1f);
            dl.AddRectFilled(At(b, -0.85f, y - 0.14f), At(b, -0.05f, y + 0.08f), col, r * 0.1f);
        }
        const ImVec2 c0 = At(b, 0.45f, 0.05f);
        dl.AddCircleFilled(c0, r * 0.5f, col, 40);
        dl.AddCircle(c0, r * 0.5f, rim, 40, line * 0.8f);
        const ImU32 hand = IM_COL32(60, 70, 90, static_cast<int>(230 * alpha));
        dl.AddLine(c0, At(b, 0.45f, -0.28f), hand, line);
        dl.AddLine(c0, At(b, 0.7f, 0.05f), hand, line);
        dl.AddCircleFilled(c0, line * 0.7f, hand, 12);
    } else if (name == "person") {
        dl.AddCircleFilled(At(b, 0, -0.45f), r * 0.3f, col);
        dl.AddRectFilled(At(b, -0.45f, -0.05f), At(b, 0.45f, 0.8f), col, r * 0.35f,
                         ImDrawFlags_RoundCornersTop);
    } else {
        // A name that matches no icon fills the box with a rounded block in the image's colour, so
        // the element still shows.
        dl.AddRectFilled(b.min, b.max, col, r * 0.25f);
    }
}

} // namespace

// ----------------------------------------------------------------------------------------------- text

std::vector<unsigned> DecodeUtf8(const std::string& s) {
    // The lead byte tells how many continuation bytes follow, and each of those adds six bits. For
    // the bytes C3 A9, n is 1, the lead leaves 3, and (3 << 6) | 0x29 gives U+00E9.
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the string is rejected here, before any byte past the
        // end is read.
        bool ok = n >= 0 && i + n < s.size();
        unsigned cp = ok ? (n == 0 ? c : c & (0x3Fu >> n)) : 0;
        for (int k = 1; ok && k <= n; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // After an error only one byte is skipped, so decoding picks up again at the next valid
        // lead byte. A character that lost its last byte thus gives one U+FFFD for each byte that
        // remains.
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

// Repeated characters do no harm here, because Build collects them in a set.
const char* UiDrawer::BaseCharacters() {
    return " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
           "×·•…—–‘’“”€¥£©®°±"
           "，。！？：；、（）《》「」【】～％＋－"
           "关卡完成等级开始游戏点击屏幕拖动滑控制继续重试跳过下一再来次领取奖励免费获得观看视频广告不了谢"
           "胜利失败恭喜通升人数收入离线金币暂停返回主页设置声音效乐振震最大满新倍闭打确定消同意接受拒绝"
           "隐私政策使用条款个性化据我们您的和是否在用户协议请选择保存版本调试项日志信息警错误加载中网络可稍"
           "后欢迎开时赚翻全部集按住并左右移方向轮小速度更多员价格钱元分秒钟天今每提示教程爬墙桥终点完美太"
           "棒厉害哇好差就成功你输赢金额总计得到观领双三";
}

const char* UiDrawer::GameCharacters() {
    return kGameGlyphs;
}

// The draw list is filled by hand, without ImGui's drawing calls, which is why it can do without
// shared data. The size must be positive, since the backend returns early for an empty
// framebuffer, and the atlas texture must already be uploaded because its id is read here.
void UiDrawer::WarmDrawCode(int width, int height) {
    ImDrawList list(nullptr);
    // The three corners in one point, in a clip rectangle of one pixel: the atlas is sampled and
    // blended as in every frame, and nothing is drawn.
    ImDrawVert v{};
    v.col = IM_COL32_WHITE;
    list.VtxBuffer.resize(3, v);
    for (ImDrawIdx i = 0; i < 3; ++i)
        list.IdxBuffer.push_back(i);
    ImDrawCmd cmd;
    cmd.ClipRect = ImVec4(0, 0, 1, 1);
    cmd.TextureId = ImGui::GetIO().Fonts->TexID;
    cmd.ElemCount = 3;
    list.CmdBuffer.push_back(cmd);
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    // The backend trusts these counts, so they have to agree with the three vertices and three
    // indices put in the list.
    data.TotalVtxCount = data.TotalIdxCount = 3;
    data.DisplayPos = ImVec2(0, 0);
    data.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    data.FramebufferScale = ImVec2(1, 1);
    ImGui_ImplOpenGL3_RenderDrawData(&data);
    // Waits until GL has carried out the draw, so the work is done when this returns and not put
    // off to a later call.
    glFinish();
}

const char* UiDrawer::GameFontPath() {
#ifdef PW_GAME_FONT
    return PW_GAME_FONT;
#else
    return "fonts/peoplewheel-cjk.ttf";
#endif
}

const char* UiDrawer::SystemFontPath() {
#ifdef PW_SYSTEM_FONT
    return PW_SYSTEM_FONT;
#else
    return "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
#endif
}

UiDrawer::UiDrawer() = default;

// Destroying a thread that is still joinable ends the program, and the worker also writes to this
// object's members, so it must finish before they go.
UiDrawer::~UiDrawer() {
    if (aheadWorker_.joinable()) aheadWorker_.join();
}

// Pairs with the IM_NEW in StartAtlas: ImGui objects are freed through ImGui's own allocator,
// which the default deleter would bypass.
void UiDrawer::AtlasDeleter::operator()(ImFontAtlas* atlas) const {
    IM_DELETE(atlas);
}

// The prebuilt atlas counts only if the current context was really created with it, hence the
// pointer comparison; the paths given here are then ignored. With any other atlas the font is
// loaded on the spot. Calling AtlasBuiltAhead first joins the worker, which makes reading
// aheadLoaded_ free of a race.
bool UiDrawer::Init(const std::string& fontPath, const std::string& fallbackPath) {
    ImFontAtlas* ahead = AtlasBuiltAhead();
    if (ahead && ImGui::GetIO().Fonts == ahead) return aheadLoaded_;
    return Load(*ImGui::GetIO().Fonts, fontPath, fallbackPath);
}

void UiDrawer::StartAtlas(const std::string& fontPath, const std::string& fallbackPath) {
    // An earlier worker may still be writing into the atlas that the next line deletes.
    if (aheadWorker_.joinable()) aheadWorker_.join();
    ahead_.reset(IM_NEW(ImFontAtlas)());
    aheadLoaded_ = false;
    // The paths are captured by copy because the worker can outlive the caller's strings. Until it
    // is joined, the font, glyph and range members belong to it.
    aheadWorker_ = std::thread([this, fontPath, fallbackPath] {
        const double began = MsSinceStart();
        aheadLoaded_ = Load(*ahead_, fontPath, fallbackPath);
        // The pixels as the GL backend uploads them, converted here rather than in the first frame's way.
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // The atlas keeps and owns the converted pixels, so the local pointer needs no freeing.
        ahead_->GetTexDataAsRGBA32(&pixels, &w, &h);
        MarkStartSpan("UI font atlas made ahead", began);
    });
}

ImFontAtlas* UiDrawer::AtlasBuiltAhead() {
    // After the join the thread is no longer joinable, so further calls return at once.
    if (aheadWorker_.joinable()) aheadWorker_.join();
    return ahead_.get();
}

// Tries the game's font, then the fallback, then ImGui's built-in one. A file that exists but
// cannot be read moves on just like a missing one, as Build returns false for it. The error_code
// overloads keep a file system error from throwing.
bool UiDrawer::Load(ImFontAtlas& atlas, const std::string& fontPath, const std::string& fallbackPath) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(fontPath, ec) && Build(atlas, fontPath, true)) return true;
    if (!fallbackPath.empty() && std::filesystem::is_regular_file(fallbackPath, ec)) {
        LogWarning("ui: the game's font " + fontPath + " is missing or unreadable; using the system font " +
                   fallbackPath);
        if (Build(atlas, fallbackPath, false)) return true;
    }
    LogError("ui: no CJK font (" + fontPath + (fallbackPath.empty() ? "" : ", " + fallbackPath) +
             "); Chinese texts will not show");
    // An empty path selects the built-in font. The result is still false, to tell the caller that
    // the wanted glyphs are absent.
    Build(atlas, "", false);
    return false;
}

// Clears everything an earlier attempt left before it starts, so Load can call it again after a
// failure. On success the font, the glyph sets and the atlas describe the same file; on failure
// font_ is null and the atlas empty.
bool UiDrawer::Build(ImFontAtlas& atlas, const std::string& path, bool wholeFont) {
    // The whole font is the cut-down one: every glyph in the basic plane that it has. Another font gets
    // the game's characters only (a whole CJK font would take a tenth of a second and 90 MB).
    ranges_.clear();
    if (wholeFont) {
        // Ranges are pairs of first and last code point, both included.
        ranges_ = {0x20, 0xFFFF};
    } else {
        std::set<unsigned> wanted;
        for (unsigned cp : DecodeUtf8(GameCharacters()))
            wanted.insert(cp);
        for (unsigned cp : DecodeUtf8(BaseCharacters()))
            wanted.insert(cp);
        // Merges neighbouring code points into ranges, which relies on the set being sorted. The
        // points 41, 42, 43 and 61 (hex) become the pairs 41-43 and 61-61.
        for (auto it = wanted.begin(); it != wanted.end();) {
            const unsigned first = *it;
            unsigned last = first;
            for (++it; it != wanted.end() && *it == last + 1; ++it)
                last = *it;
            ranges_.push_back(static_cast<unsigned short>(first));
            ranges_.push_back(static_cast<unsigned short>(last));
        }
    }
    // The zero ends the list for ImGui. ImGui keeps the pointer and does not copy the ranges, so
    // they live in a member and must not change until the atlas is built.
    ranges_.push_back(0);
    atlas.Clear();
    font_ = nullptr;
    fontFile_.clear();
    glyphs_.clear();
    asciiGlyphs_.reset();
    if (!path.empty()) {
        ImFontConfig cfg;
        cfg.FontNo = 0;
        // One sample per pixel keeps the atlas small, which matters with thousands of CJK glyphs.
        cfg.OversampleH = 1;
        cfg.OversampleV = 1;
        cfg.PixelSnapH = true;
        font_ = atlas.AddFontFromFileTTF(path.c_str(), kFontPixels, &cfg, ranges_.data());
        // A file ImGui cannot read as a font adds nothing (and asserts in a debug build of ImGui).
        if (font_ && !atlas.Build()) font_ = nullptr;
        if (!font_) {
            LogError("ui: the font " + path + " cannot be read");
            atlas.Clear();
            return false;
        }
        // Set only after a successful build; Prepare takes a non-empty path as the sign that
        // missing glyphs are worth reporting.
        fontFile_ = path;
    } else {
        ImFontConfig cfg;
        cfg.SizePixels = 26;
        font_ = atlas.AddFontDefault(&cfg);
        atlas.Build();
    }
    // Records the glyphs the font really supplied, not those asked for, so a requested character
    // the file lacks is still reported by Check.
    for (const ImFontGlyph& g : font_->Glyphs)
        glyphs_.insert(g.Codepoint);
    asciiGlyphs_.reset();
    for (unsigned cp : glyphs_)
        if (cp < 0x80) asciiGlyphs_.set(cp);
    ++atlasBuilds_;
    return true;
}

void UiDrawer::Check(const std::string& text) {
    // Every text on screen is checked every frame: one in ASCII that the font has throughout is
    // answered without decoding it.
    if (std::all_of(text.begin(), text.end(), [&](char ch) {
            const auto b = static_cast<unsigned char>(ch);
            // The order of the tests matters: bitset::test throws for 128 and above, so the range
            // is checked first. Control characters such as a line break pass, as they need no
            // glyph.
            return b < 0x20 || (b < 0x80 && asciiGlyphs_.test(b));
        }))
        return;
    for (unsigned cp : DecodeUtf8(text)) {
        // The insert comes last, so only characters that are truly missing enter reported_; it
        // fails for one already there, which keeps the warning from repeating every frame.
        if (cp < 0x20 || glyphs_.count(cp) || !reported_.insert(cp).second) continue;
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", cp);
        LogWarning(std::string("ui: the font has no glyph for ") + code + " (in \"" + text + "\")");
    }
}

void UiDrawer::Prepare(const std::vector<render::ProjectedLabel>& labels) {
    elements_.clear();
    int order = 0;
    for (Scene* s : Scene::Loaded())
        ForEachRoot(*s, [&](SceneObject& r) { Gather(r, 0, order, elements_); });
    // The sort must be stable: elements with equal sort order keep the depth-first order they were
    // gathered in, so children stay on top of their parents.
    std::stable_sort(elements_.begin(), elements_.end(),
                     [](const Element& a, const Element& b) { return a.sortOrder < b.sortOrder; });
    // With ImGui's built-in font the check is skipped, as Load has already logged that Chinese
    // texts will not show.
    if (!fontFile_.empty()) {
        for (const Element& e : elements_)
            for (auto& c : e.object->components())
                if (*c->LifeTokenOf())
                    if (const Text* t = As<Text>(c.get())) Check(t->text);
        for (const auto& l : labels)
            Check(l.text);
    }
}

// -------------------------------------------------------------------------------------------- drawing

namespace {

// Splits the text into lines, finds one size at which the widest fits, then draws line by line.
// All lines share that size, so one long line shrinks the whole text; the height is not limited.
void DrawTextIn(ImDrawList& dl, ImFont* font, const Text& t, const Box& b, float scale, float alpha) {
    if (t.text.empty()) return;
    std::vector<std::pair<const char*, const char*>> lines;
    const char* s = t.text.c_str();
    const char* end = s + t.text.size();
    // The end of the string closes the last line, so a trailing line break adds an empty line that
    // still takes up height: "a\n" counts as two.
    for (const char* p = s;; ++p) {
        if (p == end || *p == '\n') {
            lines.push_back({s, p});
            if (p == end) break;
            s = p + 1;
        }
    }
    float size = t.fontSize * scale;
    float widest = 0;
    for (auto& [a, z] : lines)
        widest = std::max(widest, font->CalcTextSizeA(size, FLT_MAX, 0, a, z).x);
    if (widest > b.w() && widest > 0) size *= b.w() / widest;
    const float lineH = size * 1.15f;
    // Centres the block and puts half of each line's extra spacing above it. At size 20 with two
    // lines around y = 100, lineH is 23 and the first line starts at 100 - 23 + 1.5 = 78.5.
    float y = b.c().y - lineH * lines.size() * 0.5f + (lineH - size) * 0.5f;
    const ImU32 col = ToU32(t.color, alpha);
    const bool outline = t.outline.a > 0;
    const ImU32 ocol = ToU32(t.outline, alpha);
    const float o = std::max(1.0f, size * 0.06f);
    for (auto& [a, z] : lines) {
        // Measured again because the size may have been reduced since the first pass.
        const float w = font->CalcTextSizeA(size, FLT_MAX, 0, a, z).x;
        float x = t.align == TextAlign::Left    ? b.min.x
                  : t.align == TextAlign::Right ? b.max.x - w
                                                : b.c().x - w * 0.5f;
        x = std::round(x);
        // Only the drawn position is rounded; y keeps its fraction, so the rounding does not add
        // up from line to line.
        const ImVec2 p(x, std::round(y));
        if (outline) {
            // The border is eight copies of the line shifted in a circle, and they must be drawn
            // before the text or they would cover it.
            for (int i = 0; i < 8; ++i) {
                const float ang = i * 3.14159265f / 4;
                dl.AddText(font, size, {p.x + std::cos(ang) * o, p.y + std::sin(ang) * o}, ocol, a, z);
            }
        }
        dl.AddText(font, size, p, col, a, z);
        // Bold is a second copy moved right by at least one pixel; the measured width does not
        // include that shift.
        if (t.bold) dl.AddText(font, size, {p.x + std::max(1.0f, size * 0.03f), p.y}, col, a, z);
        y += lineH;
    }
}

} // namespace

// Paints the list left by the last Prepare. Drawing goes to the background list, so ImGui windows
// appear above the game's UI.
void UiDrawer::Draw(const Vec2* pressedAt, Vec2 origin) {
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();
    ImFont* font = font_ ? font_ : ImGui::GetFont();

    const Button* pressed = nullptr;
    if (pressedAt) {
        // The hit object may be a child of the button, such as its label, so the button is looked
        // up through the parents.
        if (SceneObject* hit = PointerDispatcher::HitTest(*pressedAt))
            pressed = hit->GetComponentInParent<Button>();
    }
    // The smaller ratio is used, so text fits in both directions: a view twice the reference width
    // but of the same height gives 1. It scales font sizes and the corner limit; the rectangles
    // already come in screen pixels.
    const float scale = std::min(static_cast<float>(Screen::width()) / Screen::kReferenceWidth,
                                 static_cast<float>(Screen::height()) / Screen::kReferenceHeight);

    for (const Element& e : elements_) {
        SceneObject& o = *e.object;
        const float alpha = OpacityGroup::EffectiveAlpha(o);
        // At this opacity even a full channel rounds to about one step of 255, so nothing visible
        // is lost by skipping the element.
        if (alpha <= 0.002f) continue;
        // The UIRect is used without a null check because Gather listed only objects with a live
        // one; it must not be removed between Prepare and Draw.
        const Rect r = o.GetComponent<UIRect>()->ScreenRect();
        const Box b{{origin.x + r.x, origin.y + r.y}, {origin.x + r.x + r.w, origin.y + r.y + r.h}};
        auto* image = o.GetComponent<Image>();
        auto* toggle = o.GetComponent<Toggle>();
        if (image && image->IsActiveAndEnabled()) {
            Color c = image->color;
            if (auto* button = o.GetComponent<Button>()) {
                // An unusable button is pulled towards grey and made fainter: white becomes 0.8,
                // black 0.1, and alpha drops to 60 percent.
                if (!button->interactable || !OpacityGroup::AllowsInteraction(o))
                    c = {c.r * 0.7f + 0.1f, c.g * 0.7f + 0.1f, c.b * 0.7f + 0.1f, c.a * 0.6f};
                else if (button == pressed)
                    c = Scaled(c, 0.82f);
            }
            const bool isSwitch =
                image->sprite == "switch" || image->sprite == "switch_on" || image->sprite == "switch_off";
            // The two fixed switch sprites decide for themselves; any other image follows its
            // toggle, and one without an active toggle counts as on, so ordinary images are never
            // dimmed.
            const bool on = image->sprite == "switch_on" ||
                            (image->sprite != "switch_off" &&
                             (!toggle || !toggle->IsActiveAndEnabled() || toggle->isOn()));
            float a = alpha;
            if (!on && !isSwitch) a *= 0.45f;
            const ImU32 col = ToU32(c, a);
            const float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
            if (fill > 0) {
                if (isSwitch) {
                    Switch(dl, b, on, a);
                } else if (!image->sprite.empty()) {
                    // The image's own alpha is passed on as well, so the icon's fixed colours fade
                    // together with `col`.
                    Icon(dl, image->sprite, b, col, a * c.a);
                } else {
                    // Only the right edge moves: a bar 200 wide at a fill of 0.25 is drawn 50
                    // wide. Icons and switches ignore the amount, apart from vanishing at zero.
                    const Box fb{b.min, {b.min.x + b.w() * fill, b.max.y}};
                    switch (image->shape) {
                    case ImageShape::Rect:
                        dl.AddRectFilled(fb.min, fb.max, col);
                        break;
                    case ImageShape::Rounded:
                        // The radius comes from the full box, so it does not change as the bar
                        // fills. A box of 300 x 60 gets 18; at scale 1, one of 200 x 200 is held
                        // to 28.
                        dl.AddRectFilled(fb.min, fb.max, col, std::min(b.s() * 0.3f, 28.0f * scale));
                        break;
                    case ImageShape::Circle:
                        if (fill >= 0.999f)
                            dl.AddCircleFilled(b.c(), b.s() * 0.5f, col, 48);
                        else {
                            // A partly filled circle is the whole circle cut by a clip rectangle,
                            // so it is uncovered from the left and keeps its shape.
                            dl.PushClipRect(fb.min, fb.max, true);
                            dl.AddCircleFilled(b.c(), b.s() * 0.5f, col, 48);
                            dl.PopClipRect();
                        }
                        break;
                    }
                }
            }
        } else if (toggle && toggle->IsActiveAndEnabled()) {
            Switch(dl, b, toggle->isOn(), alpha);
        }
        // Texts come after the image of the same object so that they lie on top of it. They use
        // the undimmed alpha, which keeps the label of a switched-off toggle fully readable.
        for (auto* t : o.GetComponents<Text>())
            if (t->IsActiveAndEnabled()) DrawTextIn(dl, font, *t, b, scale, alpha);
    }
}

} // namespace present
