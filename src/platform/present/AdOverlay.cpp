/*
 * Draws the test ads and the mediation debugger as Dear ImGui windows laid over the game's view.
 * DrawAdOverlay works out one scale from the view's width and hands it to the banner, the
 * full-screen ad and the debugger, and each of them asks AdMediation whether it has something to
 * show. No state is kept here between frames: what is drawn is read afresh, and a press is only
 * reported through UserInput. It must run inside an ImGui frame, after NewFrame and before Render.
 */
#include "platform/present/AdOverlay.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/services/AdMediation.h"
#include "platform/services/UserInput.h"

namespace present {
namespace {

using engine::AdMediation;

// Layout sizes are in units of a view 720 wide and get multiplied by the scale s; a 360-pixel view
// gives s = 0.5, so the banner is 50 pixels tall.
constexpr float kRefWidth = 720.0f;
constexpr float kBannerHeight = 100.0f; // reference pixels: an adaptive banner on a 720-wide screen
// NoBackground leaves only the shapes put in the draw list visible, and NoSavedSettings keeps
// these windows out of ImGui's ini file.
constexpr ImGuiWindowFlags kOverlayFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBackground |
                                           ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

// Packs channels in the range 0..1 into ImGui's 32-bit colour; opaque unless an alpha is given.
ImU32 Rgba(float r, float g, float b, float a = 1.0f) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(r, g, b, a));
}

// `centre` is the middle of the text in screen pixels, while AddText wants the top left corner, so
// half the measured extent is taken off: a 100 x 40 text centred on (360, 50) starts at (310, 30).
void CenteredText(ImDrawList& dl, ImFont* font, float size, ImVec2 centre, ImU32 colour,
                  const std::string& text) {
    // The huge maximum width and the wrap width of 0 keep the text on one line.
    const ImVec2 extent = font->CalcTextSizeA(size, 1e6f, 0, text.c_str());
    dl.AddText(font, size, ImVec2(centre.x - extent.x / 2, centre.y - extent.y / 2), colour, text.c_str());
}

// A window covering `min`..`max` that takes the pointer there. `front`: kept in front of every other
// window (a full-screen ad); otherwise it never comes forward (the banner stays under other windows).
bool BeginArea(const char* name, ImVec2 min, ImVec2 max, bool front) {
    ImGui::SetNextWindowPos(min);
    ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y));
    if (front) ImGui::SetNextWindowFocus();
    // Without padding or border the window's clip area reaches its edges, so shapes drawn up to
    // `min` and `max` are not cut off.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    const bool open =
        ImGui::Begin(name, nullptr, kOverlayFlags | (front ? 0 : ImGuiWindowFlags_NoBringToFrontOnFocus));
    // Begin has already taken these values; popping them here keeps them from leaking into later
    // windows. The caller still owes an ImGui::End, even when the result is false.
    ImGui::PopStyleVar(2);
    return open;
}

void DrawBanner(ImFont* font, float s, ImVec2 o, ImVec2 size) {
    const auto banner = AdMediation::VisibleBanner();
    // Returns before any window is begun, so no End is owed.
    if (!banner) return;
    const float h = kBannerHeight * s;
    const bool top = banner->position == engine::BannerPosition::TopCenter;
    // Any position other than TopCenter lands at the bottom: in a 720 x 1280 view at the origin
    // the strip runs from y = 1180 to 1280.
    const ImVec2 min(o.x, top ? o.y : o.y + size.y - h), max(o.x + size.x, top ? o.y + h : o.y + size.y);
    if (BeginArea("##ad-banner", min, max, false)) {
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        const auto& c = banner->background;
        dl.AddRectFilled(min, max, Rgba(c.r, c.g, c.b, c.a));
        // The separator goes on the edge that faces the game: the lower one for a top banner, the
        // upper one for a bottom banner.
        dl.AddLine(ImVec2(min.x, top ? max.y : min.y), ImVec2(max.x, top ? max.y : min.y),
                   Rgba(0.75f, 0.75f, 0.78f), 2 * s);
        // The "AD" badge, a logo block and two lines of text.
        const ImVec2 badge(min.x + 16 * s, min.y + 14 * s);
        dl.AddRectFilled(badge, ImVec2(badge.x + 46 * s, badge.y + 26 * s), Rgba(0.98f, 0.68f, 0.1f), 4 * s);
        CenteredText(dl, font, 20 * s, ImVec2(badge.x + 23 * s, badge.y + 13 * s), Rgba(1, 1, 1), "AD");
        const ImVec2 logo(min.x + 78 * s, min.y + 14 * s);
        dl.AddRectFilled(logo, ImVec2(logo.x + 72 * s, logo.y + 72 * s), Rgba(0.2f, 0.55f, 0.95f), 12 * s);
        CenteredText(dl, font, 40 * s, ImVec2(logo.x + 36 * s, logo.y + 36 * s), Rgba(1, 1, 1), "广告");
        dl.AddText(font, 30 * s, ImVec2(logo.x + 90 * s, min.y + 16 * s), Rgba(0.12f, 0.12f, 0.15f),
                   "Test banner - LocalMediation");
        dl.AddText(font, 24 * s, ImVec2(logo.x + 90 * s, min.y + 56 * s), Rgba(0.45f, 0.45f, 0.5f),
                   "A local test ad. Tap to click it.");
        const ImVec2 cta(max.x - 130 * s, min.y + 26 * s);
        dl.AddRectFilled(cta, ImVec2(cta.x + 110 * s, cta.y + 48 * s), Rgba(0.2f, 0.55f, 0.95f), 24 * s);
        CenteredText(dl, font, 26 * s, ImVec2(cta.x + 55 * s, cta.y + 24 * s), Rgba(1, 1, 1), "OPEN");
        // Draw list calls don't move the layout cursor, so it is set by hand. The button spans the
        // whole strip; the "OPEN" pill is only a picture.
        ImGui::SetCursorScreenPos(min);
        if (ImGui::InvisibleButton("##banner-click", ImVec2(max.x - min.x, max.y - min.y)))
            engine::UserInput::BannerClick();
    }
    ImGui::End();
}

void DrawFullscreen(ImFont* font, float s, ImVec2 o, ImVec2 size) {
    // The window and its dark backdrop cover the whole display, including bars around the game's
    // view, while the card and the close button are placed inside the view.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const auto ad = AdMediation::FullscreenAd();
    if (!ad) return;
    const bool rewarded = ad->format == engine::AdFormat::Rewarded;
    if (BeginArea("##ad-fullscreen", ImVec2(0, 0), display, true)) {
        ImDrawList& dl = *ImGui::GetWindowDrawList();
        dl.AddRectFilled(ImVec2(0, 0), display, Rgba(0.06f, 0.06f, 0.1f, 0.97f));
        // The creative: a coloured card with the fake ad, in the game's view.
        const ImVec2 cmin(o.x + 60 * s, o.y + size.y * 0.2f),
            cmax(o.x + size.x - 60 * s, o.y + size.y * 0.72f);
        const ImU32 top = rewarded ? Rgba(0.55f, 0.25f, 0.9f) : Rgba(0.1f, 0.6f, 0.85f);
        const ImU32 bottom = rewarded ? Rgba(0.95f, 0.4f, 0.55f) : Rgba(0.15f, 0.85f, 0.55f);
        // Corners go clockwise from the upper left, so this order gives a vertical gradient.
        dl.AddRectFilledMultiColor(cmin, cmax, top, top, bottom, bottom);
        dl.AddRect(cmin, cmax, Rgba(1, 1, 1, 0.9f), 0, 0, 4 * s);
        const float cx = (cmin.x + cmax.x) / 2;
        CenteredText(dl, font, 90 * s, ImVec2(cx, cmin.y + 140 * s), Rgba(1, 1, 1), "TEST AD");
        CenteredText(dl, font, 64 * s, ImVec2(cx, cmin.y + 240 * s), Rgba(1, 1, 1), "广告");
        CenteredText(dl, font, 34 * s, ImVec2(cx, cmin.y + 330 * s), Rgba(1, 1, 1, 0.9f),
                     rewarded ? "Rewarded video - LocalMediation" : "Interstitial - LocalMediation");
        CenteredText(dl, font, 26 * s, ImVec2(cx, cmax.y - 60 * s), Rgba(1, 1, 1, 0.8f),
                     "Not a real ad: the local test network");
        ImGui::SetCursorScreenPos(cmin);
        if (ImGui::InvisibleButton("##ad-click", ImVec2(cmax.x - cmin.x, cmax.y - cmin.y)))
            engine::UserInput::AdClick();

        // The countdown bar and, for a rewarded ad, what it pays.
        const float done = ad->seconds > 0 ? static_cast<float>(1.0 - ad->secondsLeft / ad->seconds) : 1.0f;
        // `done` is the share of the ad already played: with 5 s in total and 1.25 s left it is
        // 0.75. An ad of zero length counts as finished, which also avoids dividing by zero.
        const ImVec2 bmin(cmin.x, cmax.y + 40 * s), bmax(cmax.x, cmax.y + 56 * s);
        dl.AddRectFilled(bmin, bmax, Rgba(1, 1, 1, 0.2f), 8 * s);
        // The clamp keeps the fill inside its track if the time left falls outside 0..seconds.
        dl.AddRectFilled(bmin, ImVec2(bmin.x + (bmax.x - bmin.x) * std::clamp(done, 0.0f, 1.0f), bmax.y),
                         Rgba(1, 1, 1, 0.9f), 8 * s);
        char line[96];
        if (rewarded) {
            // The test network's reward names no amount: what the game pays for it is the game's.
            if (ad->rewardGranted)
                std::snprintf(line, sizeof line, "Reward granted");
            else
                std::snprintf(line, sizeof line, "Reward in %d s",
                              static_cast<int>(std::ceil(ad->secondsLeft)));
        } else {
            // The closing text has no %d; printf-style functions evaluate and ignore the spare
            // argument. Rounding up shows 1.25 s as 2, and 0 only once no time is left.
            std::snprintf(line, sizeof line, ad->closeOffered ? "You can close the ad" : "Ad ends in %d s",
                          static_cast<int>(std::ceil(ad->secondsLeft)));
        }
        CenteredText(dl, font, 40 * s, ImVec2(cx, bmax.y + 60 * s), Rgba(1, 1, 1), line);

        // Top right: the seconds left, then the close button.
        const ImVec2 c(o.x + size.x - 70 * s, o.y + 80 * s);
        // The circle's radius; the cross reaches 0.45 of it each way, and the square button around
        // the circle also takes presses just outside its corners.
        const float r = 40 * s;
        // The close button exists only once closing is offered; until then the same spot shows the
        // countdown and takes no press of its own.
        if (ad->closeOffered) {
            dl.AddCircleFilled(c, r, Rgba(1, 1, 1, 0.95f));
            const float k = r * 0.45f;
            dl.AddLine(ImVec2(c.x - k, c.y - k), ImVec2(c.x + k, c.y + k), Rgba(0.1f, 0.1f, 0.15f), 6 * s);
            dl.AddLine(ImVec2(c.x - k, c.y + k), ImVec2(c.x + k, c.y - k), Rgba(0.1f, 0.1f, 0.15f), 6 * s);
            ImGui::SetCursorScreenPos(ImVec2(c.x - r, c.y - r));
            if (ImGui::InvisibleButton("##ad-close", ImVec2(2 * r, 2 * r))) engine::UserInput::AdClose();
        } else {
            dl.AddCircle(c, r, Rgba(1, 1, 1, 0.8f), 0, 4 * s);
            CenteredText(dl, font, 40 * s, c, Rgba(1, 1, 1),
                         std::to_string(static_cast<int>(std::ceil(ad->secondsLeft))));
        }
    }
    ImGui::End();
}

void DrawDebugger(float s, ImVec2 o, ImVec2 size) {
    if (!AdMediation::IsMediationDebuggerShown()) return;
    // Placed only when the window appears, so it can be dragged afterwards.
    ImGui::SetNextWindowPos(ImVec2(o.x + size.x * 0.02f, o.y + size.y * 0.1f), ImGuiCond_Appearing);
    // Cleared by the title bar's cross or by the Close button below; both end in the single
    // DebuggerClose call after End.
    bool open = true;
    if (ImGui::Begin("Mediation Debugger", &open,
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize)) {
        // The text follows the view's scale but not below 0.2: s = 1 gives 0.3, while s = 0.5
        // would give 0.15 and is raised to 0.2.
        ImGui::SetWindowFontScale(std::max(0.2f, 0.3f * s));
        ImGui::Text("Network mode: %s", AdMediation::Name(AdMediation::Script().mode));
        ImGui::Text("SDK initialised: %s   user consent: %s", AdMediation::IsInitialized() ? "yes" : "no",
                    AdMediation::HasUserConsent() ? "yes" : "no");
        ImGui::Separator();
        ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(3, 1));
        // The column count must match the header names and the cells filled in each row. EndTable
        // may only be called when BeginTable returned true.
        if (ImGui::BeginTable("units", 7,
                              ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg |
                                  ImGuiTableFlags_SizingFixedFit)) {
            for (const char* h : {"Ad unit", "Format", "State", "Error", "Retries", "Loads", "Shows"})
                ImGui::TableSetupColumn(h);
            ImGui::TableHeadersRow();
            for (const auto& u : AdMediation::Units()) {
                ImGui::TableNextRow();
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(u.adUnitId.c_str());
                ImGui::TableNextColumn();
                ImGui::TextUnformatted(AdMediation::Name(u.format));
                ImGui::TableNextColumn();
                ImGui::Text("%s%s", AdMediation::Name(u.state),
                            u.format == engine::AdFormat::Banner && u.bannerVisible ? ", shown" : "");
                ImGui::TableNextColumn();
                ImGui::Text("%d", u.lastErrorCode);
                ImGui::TableNextColumn();
                ImGui::Text("%d", u.retryCount);
                ImGui::TableNextColumn();
                ImGui::Text("%d", u.loads);
                ImGui::TableNextColumn();
                ImGui::Text("%d", u.shows);
            }
            ImGui::EndTable();
        }
        // Outside the table's branch, because the padding was pushed whether or not the table
        // opened.
        ImGui::PopStyleVar();
        if (ImGui::Button("Close")) open = false;
    }
    // ImGui requires End after every Begin, also when the window is collapsed and its contents
    // were skipped.
    ImGui::End();
    if (!open) engine::UserInput::DebuggerClose();
}

} // namespace

void DrawAdOverlay(ImFont* font, const Viewport& view) {
    // The fallback must come first, since CenteredText calls through the pointer to measure text.
    if (!font) font = ImGui::GetFont();
    // An empty view would give a scale of zero or less, and ImGui's InvisibleButton asserts on a
    // zero size.
    if (view.w <= 0 || view.h <= 0) return;
    const ImVec2 o(static_cast<float>(view.x), static_cast<float>(view.y));
    const ImVec2 size(static_cast<float>(view.w), static_cast<float>(view.h));
    // Only the width sets the scale, so a taller view gets more room between the parts rather than
    // larger ones.
    const float s = size.x / kRefWidth;
    DrawBanner(font, s, o, size);
    DrawFullscreen(font, s, o, size);
    DrawDebugger(s, o, size);
}

} // namespace present
