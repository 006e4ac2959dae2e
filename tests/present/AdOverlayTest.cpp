// The local ad network on screen over the real game: the banner strip once consent allows it (a press
// on it is the banner's), the rewarded overlay with its countdown, reward and close button (pressed
// through the window's input), the game behind getting no press meanwhile, the interstitial waiting for
// its close button, and the mediation debugger window; a player's quick taps (the pointer moves and
// presses within one frame) on the banner and then on the game's buttons. Skipped without a display. With
// PW_AD_SHOTS=DIR the frames are also written there as PNGs (the docs' pictures).
//
// One test only: the pointer belongs to the display, so two of these at once would move it under each
// other.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/PauseScreen.h"
#include "game/SettingsKeys.h"
#include "platform/input/Pointer.h"
#include "platform/present/Presenter.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/storage/Settings.h"
#include "platform/ui/UIRect.h"
#include "services/AdManager.h"
#include "services/GdprConsentManager.h"
#include "support/GameFixture.h"

using engine::AdMediation;
using Quorvex::AdManager;

namespace {

constexpr int kW = 432, kH = 768; // the 720 x 1280 layout at three fifths

class AdOverlayTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        AdMediation::Reset();
        for (const char* key :
             {keys::kConsentVerified, keys::kHasAnalyticsConsent, keys::kHasAdvertisementConsent})
            engine::Settings::SetInt(key, 1);
        engine::Settings::SetInt(keys::kConsentState, 1); // consent rules apply: the settings offer 个人数据
        Launch();
        present::WindowOptions o;
        o.width = kW;
        o.height = kH;
        o.virtualClock = true;
        if (!presenter.Open(o)) GTEST_SKIP() << "no display for a window";
        // In the display's corner, clear of the other window tests' centred windows (ctest runs them
        // at once on one display), so the pointer warped into this window is over it.
        SDL_SetWindowPosition(presenter.window(), 0, 0);
    }
    void TearDown() override {
        presenter.Close();
        GameFixture::TearDown();
        AdMediation::Reset();
    }
    // Window frames; the last one's image is kept.
    void Draw(int n) {
        for (int i = 0; i < n; ++i)
            presenter.Frame(i + 1 == n);
    }
    template <class Pred> bool DrawUntil(Pred pred, double seconds) {
        const double end = engine::Time::unscaledNow() + seconds;
        while (!pred() && engine::Time::unscaledNow() < end)
            presenter.Frame();
        Draw(1);
        return pred();
    }
    int Brightness(int x, int y) const {
        const auto& px = presenter.captured();
        const size_t i = (static_cast<size_t>(y) * presenter.capturedWidth() + x) * 4;
        return (px[i] + px[i + 1] + px[i + 2]) / 3;
    }
    void Save(const char* name) const {
        if (const char* dir = std::getenv("PW_AD_SHOTS"))
            presenter.SaveCaptured(std::string(dir) + "/" + name);
    }
    // A left press and release at window pixels, through SDL's queue as a player's would come.
    // The pointer rests at window pixels, and ImGui has seen it there.
    void HoverAt(int x, int y) {
        KeepInFront();
        // ImGui reads the pointer from the system, which takes the warp in its own time.
        SDL_WarpMouseInWindow(presenter.window(), x, y);
        for (int i = 0; i < 200; ++i) {
            Draw(1);
            const ImVec2 at = ImGui::GetIO().MousePos;
            if (std::abs(at.x - x) < 1.5f && std::abs(at.y - y) < 1.5f) break;
            SDL_Delay(5);
        }
    }
    // A left press and release at window pixels, through SDL's queue as a player's would come, with
    // `frames` drawn after each.
    void PressAndRelease(int x, int y, int frames) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.windowID = SDL_GetWindowID(presenter.window());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
            SDL_PushEvent(&e);
            Draw(frames);
            if (type == SDL_MOUSEBUTTONDOWN) pressedDuringClick = engine::PointerDispatcher::IsPressed();
        }
    }
    void ClickAt(int x, int y) {
        HoverAt(x, y);
        PressAndRelease(x, y, 2);
    }
    // A tap as a player's finger lands: the pointer moves there and presses at once, in the same frame
    // (ImGui has not seen the pointer there yet).
    void QuickTapAt(int x, int y) {
        KeepInFront();
        SDL_WarpMouseInWindow(presenter.window(), x, y);
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = SDL_GetWindowID(presenter.window());
        move.motion.x = x;
        move.motion.y = y;
        SDL_PushEvent(&move);
        PressAndRelease(x, y, 1);
        Draw(2);
    }
    // The other window tests' windows (ctest runs them at once on one display) may come up over this
    // one and take its focus, which pauses the game: the window is raised and the game resumed, as the
    // player's own window would be in front.
    void KeepInFront() {
        SDL_RaiseWindow(presenter.window());
        Draw(2);
        auto* pause = engine::SceneObject::FindFirst<PauseScreen>();
        if (pause && pause->panelPause && pause->panelPause->IsActive()) {
            pause->SetPlay();
            Draw(2);
        }
    }
    // The window pixel at the middle of the named active UI object.
    void QuickTapOn(const std::string& name) {
        engine::SceneObject* o = engine::SceneObject::FindByName(name);
        ASSERT_TRUE(o && o->GetComponent<engine::UIRect>()) << name;
        const engine::Vec2 p = engine::PointerDispatcher::ReferenceToWindow(
            o->GetComponent<engine::UIRect>()->ReferenceRect().center());
        QuickTapAt(static_cast<int>(p.x), static_cast<int>(p.y));
    }
    bool Active(const std::string& name) const {
        const engine::SceneObject* o = engine::SceneObject::FindByName(name);
        return o && o->IsActive();
    }
    int BannerClicks() const {
        const auto events = engine::Analytics::Events();
        return static_cast<int>(std::count_if(events.begin(), events.end(), [](const auto& e) {
            return e.value("action", "") == "clicked" && e.value("type", "") == "banner";
        }));
    }
    bool CloseOffered() const {
        return AdMediation::FullscreenAd() && AdMediation::FullscreenAd()->closeOffered;
    }
    void PressClose() {
        const float s = kW / 720.0f;
        ClickAt(static_cast<int>(kW - 70 * s), static_cast<int>(80 * s));
    }

    present::Presenter presenter;
    bool pressedDuringClick = false;
};

TEST_F(AdOverlayTest, BannerFullscreenAdsAndDebugger) {
    Draw(1);
    const int bottomBefore = Brightness(kW / 2, kH - 4);
    auto& ads = *AdManager::Instance;
    ASSERT_TRUE(DrawUntil([&] { return AdMediation::VisibleBanner() && ads.IsRewardedAvailable(); }, 5));
    EXPECT_GT(Brightness(kW / 2, kH - 4), 245) << "the banner's white strip at the bottom";
    EXPECT_NE(Brightness(kW / 2, kH - 4), bottomBefore);
    Save("ad-banner.png");
    ClickAt(kW / 2, kH - 20); // the banner takes the press, the game does not
    EXPECT_FALSE(pressedDuringClick);
    EXPECT_EQ(BannerClicks(), 1);

    // Quick taps: one on the banner (from elsewhere) is the banner's alone, and the tap after it goes
    // where it lands: the menu's settings button, the settings' 个人数据 row, a consent switch.
    HoverAt(kW / 2, kH / 3);
    QuickTapAt(kW / 2, kH - 20);
    EXPECT_FALSE(pressedDuringClick) << "a tap on the banner reached the game";
    const bool analyticsBefore = Quorvex::GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven;
    for (const char* target : {"SettingsButton", "ManageDataButton", "AnalyticsConsentToggle"}) {
        SCOPED_TRACE(target);
        Draw(10); // the window the last tap opened has settled
        QuickTapAt(kW / 2, kH - 20);
        QuickTapOn(target);
        EXPECT_TRUE(pressedDuringClick) << "the tap after the banner's was lost";
    }
    EXPECT_TRUE(Active("SettingsPanel"));
    EXPECT_TRUE(Active("ConsentSettingWindow"));
    EXPECT_NE(Quorvex::GdprConsentManager::GdprConsentInfo.AnalyticsConsentGiven, analyticsBefore);
    EXPECT_EQ(AdManager::Instance->isInterstitialOnScreen, false);
    for (const char* close : {"ConsentCloseButton", "CloseSettingsButton"})
        EXPECT_TRUE(engine::PointerDispatcher::ClickObject(close)) << close;
    Draw(2);
    EXPECT_EQ(engine::Time::scale(), 1.0f);

    int payouts = 0, dismissed = 0;
    ads.ShowRewarded()
        .OnRewardedAdReceivedReward([&](const std::string&, const engine::AdReward&) { ++payouts; })
        .OnRewardedAdDismissed([&](const std::string&) { ++dismissed; });
    Draw(30);
    EXPECT_LT(Brightness(8, 8), 40) << "the ad covers the game";
    Save("ad-rewarded-countdown.png");
    ClickAt(kW / 2, kH * 9 / 10); // on the covered game: it gets nothing
    EXPECT_FALSE(pressedDuringClick);
    ASSERT_TRUE(DrawUntil([&] { return CloseOffered(); }, AdMediation::kRewardedSeconds + 1));
    EXPECT_EQ(payouts, 1);
    EXPECT_EQ(dismissed, 0) << "in the window the ad waits for its close button";
    Save("ad-rewarded.png");
    PressClose();
    EXPECT_FALSE(AdMediation::IsFullscreenAdOnScreen());
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(payouts, 1);

    ASSERT_TRUE(DrawUntil([&] { return ads.IsInterstitialAvailable(); }, 5));
    ads.ShowInterstitial();
    ASSERT_TRUE(DrawUntil([&] { return CloseOffered(); }, AdMediation::kInterstitialSeconds + 1));
    Draw(30);
    EXPECT_TRUE(ads.isInterstitialOnScreen) << "it waits for its close button";
    Save("ad-interstitial.png");
    PressClose();
    EXPECT_FALSE(ads.isInterstitialOnScreen);
    EXPECT_TRUE(ads._firstAdShown);

    AdMediation::ShowMediationDebugger();
    Draw(2);
    Save("ad-debugger.png");
    EXPECT_TRUE(AdMediation::IsMediationDebuggerShown());
}

} // namespace
