// SDL events to the engine's pointer: window pixels, mouse and touch, pause and resize.
#include <SDL.h>

#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/input/Keyboard.h"
#include "platform/input/Pointer.h"
#include "platform/present/Input.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UIRect.h"
#include "support/HeadlessGame.h"

using namespace engine;
using present::InputMapper;
using present::WindowEvent;

namespace {

// A full-screen play area that records its drag deltas.
class DragProbe : public Component, public IPointerDownHandler, public IDragHandler {
public:
    std::vector<Vec2> presses, deltas;
    void OnPointerDown(const PointerEventData& e) override { presses.push_back(e.position); }
    void OnDrag(const PointerEventData& e) override { deltas.push_back(e.delta); }
};

SDL_Event Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

SDL_Event Finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.fingerId = id;
    return e;
}

SDL_Event Window(Uint8 event, int a = 0, int b = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

class InputTest : public HeadlessGame {
protected:
    void SetUp() override {
        HeadlessGame::SetUp();
        SceneManager::ClearRegistry();
        SceneManager::Register("Input", [this](Scene&) {
            auto& canvas = SceneObject::Create("Canvas");
            canvas.AddComponent<Canvas>();
            canvas.AddComponent<UIRect>().Stretch();
            auto& area = SceneObject::Create("playArea", canvas);
            area.AddComponent<UIRect>().Stretch();
            area.AddComponent<Image>().color = {0, 0, 0, 0};
            drag = &area.AddComponent<DragProbe>();
            // A button in the reference layout's top-left quarter: (100..300, 100..200).
            auto& b = SceneObject::Create("button", canvas);
            b.AddComponent<UIRect>().Place({200, 150}, {200, 100});
            b.AddComponent<Image>();
            b.AddComponent<Button>().onClick.Subscribe([this] { ++clicks; });
        });
        LoadScene("Input");
        Frames(1);
        input.SetWindowSize(360, 640); // half the reference layout
    }
    void TearDown() override {
        Screen::SetSize(Screen::kReferenceWidth, Screen::kReferenceHeight);
        HeadlessGame::TearDown();
    }

    InputMapper input;
    DragProbe* drag = nullptr;
    int clicks = 0;
};

TEST_F(InputTest, MouseClickHitsTheButtonInWindowPixels) {
    EXPECT_EQ(Screen::width(), 360);
    EXPECT_EQ(Screen::height(), 640);
    // Reference (200, 150) is window (100, 75).
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 75));
    EXPECT_TRUE(PointerDispatcher::IsPressed());
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 101, 76));
    EXPECT_FALSE(PointerDispatcher::IsPressed());
    EXPECT_EQ(clicks, 1);
    // Window (100, 150) is reference (200, 300): below the button.
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 150));
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 100, 150));
    EXPECT_EQ(clicks, 1);
    // Other buttons and presses left to an ImGui window do nothing.
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 75, SDL_BUTTON_RIGHT));
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 75), /*uiCapture=*/true);
    EXPECT_FALSE(PointerDispatcher::IsPressed());
}

TEST_F(InputTest, DragDeltasAreWindowPixels) {
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 200, 400));
    input.Handle(Mouse(SDL_MOUSEMOTION, 230, 400));
    Frames(1);
    input.Handle(Mouse(SDL_MOUSEMOTION, 230, 400)); // no movement: no event
    Frames(1);
    // Two reports in one frame make one drag event.
    input.Handle(Mouse(SDL_MOUSEMOTION, 240, 402));
    input.Handle(Mouse(SDL_MOUSEMOTION, 250, 410));
    Frames(1);
    input.Handle(Mouse(SDL_MOUSEMOTION, 251, 410));
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 252, 411)); // the release delivers the movement before it
    ASSERT_EQ(drag->presses.size(), 1u);
    EXPECT_EQ(drag->presses[0], Vec2(200, 400));
    ASSERT_EQ(drag->deltas.size(), 3u);
    EXPECT_EQ(drag->deltas[0], Vec2(30, 0));
    EXPECT_EQ(drag->deltas[1], Vec2(20, 10));
    EXPECT_EQ(drag->deltas[2], Vec2(2, 1));
    // Motion without a press is no drag.
    input.Handle(Mouse(SDL_MOUSEMOTION, 10, 10));
    Frames(1);
    EXPECT_EQ(drag->deltas.size(), 3u);
}

TEST_F(InputTest, TouchDrivesThePointerOnceAndIgnoresItsMouseEcho) {
    input.Handle(Finger(SDL_FINGERDOWN, 0.5f, 0.5f));
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 180, 320, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    input.Handle(Finger(SDL_FINGERDOWN, 0.1f, 0.1f, 8)); // a second finger
    input.Handle(Finger(SDL_FINGERMOTION, 0.6f, 0.5f));
    input.Handle(Finger(SDL_FINGERMOTION, 0.9f, 0.9f, 8));
    input.Handle(Finger(SDL_FINGERUP, 0.6f, 0.5f));
    ASSERT_EQ(drag->presses.size(), 1u);
    EXPECT_EQ(drag->presses[0], Vec2(180, 320));
    ASSERT_EQ(drag->deltas.size(), 1u);
    EXPECT_NEAR(drag->deltas[0].x, 36.0f, 1e-3f);
    EXPECT_FALSE(PointerDispatcher::IsPressed());
}

TEST_F(InputTest, ResizePauseAndQuit) {
    EXPECT_EQ(input.Handle(Window(SDL_WINDOWEVENT_SIZE_CHANGED, 540, 960)), WindowEvent::Resized);
    EXPECT_EQ(Screen::width(), 540);
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 150, 112)); // reference (200, 150): the button

    struct Step {
        Uint8 event;
        WindowEvent expected;
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, WindowEvent::Pause},
        {SDL_WINDOWEVENT_MINIMIZED, WindowEvent::None},    // already paused
        {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEvent::None}, // still minimised
        {SDL_WINDOWEVENT_RESTORED, WindowEvent::Resume},
        {SDL_WINDOWEVENT_FOCUS_GAINED, WindowEvent::None},
        {SDL_WINDOWEVENT_CLOSE, WindowEvent::Quit},
    };
    for (const Step& s : steps)
        EXPECT_EQ(input.Handle(Window(s.event)), s.expected) << int(s.event);
    // A press held across the pause ends as usual (the system reports its release).
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 150, 112));
    EXPECT_EQ(clicks, 1);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(input.Handle(quit), WindowEvent::Quit);
}

TEST(FitPortraitTest, KeepsThePortraitLayoutCentredWithBorders) {
    struct Case {
        int w, h;
        present::Viewport expected;
    } cases[] = {
        {720, 1280, {0, 0, 720, 1280}},  // the reference size: no border
        {360, 640, {0, 0, 360, 640}},    // the same shape, smaller
        {1280, 720, {437, 0, 405, 720}}, // landscape: borders left and right
        {1000, 1280, {140, 0, 720, 1280}},
        {720, 1600, {0, 160, 720, 1280}}, // taller than the layout: borders above and below
        {0, 500, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(present::FitPortrait(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST_F(InputTest, ALetterboxedWindowMeasuresThePointerInTheGameView) {
    // 1280 x 720: the view is 405 x 720 at x = 437; reference (200, 150) is view (112.5, 84.4).
    input.Handle(Window(SDL_WINDOWEVENT_RESIZED, 1280, 720));
    EXPECT_EQ(Screen::width(), 405);
    EXPECT_EQ(Screen::height(), 720);
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 437 + 112, 84));
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 437 + 112, 84));
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(drag->presses.size(), 0u);
    // A press on the border is nobody's; one in the view reaches the play area in view pixels.
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 400));
    EXPECT_FALSE(PointerDispatcher::IsPressed());
    input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 437 + 200, 400));
    input.Handle(Mouse(SDL_MOUSEMOTION, 437 + 230, 400));
    input.Handle(Mouse(SDL_MOUSEBUTTONUP, 437 + 230, 400));
    ASSERT_EQ(drag->presses.size(), 1u);
    EXPECT_EQ(drag->presses[0], Vec2(200, 400));
    ASSERT_EQ(drag->deltas.size(), 1u);
    EXPECT_EQ(drag->deltas[0], Vec2(30, 0));
}

SDL_Event KeyDown(SDL_Keycode k, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

TEST_F(InputTest, KeysReachTheKeyboardUnlessTypingGoesToImGui) {
    std::vector<Key> got;
    const int token = Keyboard::AddHandler(1000, [&](Key k) {
        got.push_back(k);
        return true;
    });
    input.Handle(KeyDown(SDLK_ESCAPE));
    input.Handle(KeyDown(SDLK_F1));
    input.Handle(KeyDown(SDLK_BACKQUOTE));
    input.Handle(KeyDown(SDLK_KP_4));
    input.Handle(KeyDown(SDLK_2));
    input.Handle(KeyDown(SDLK_KP_ENTER));
    input.Handle(KeyDown(SDLK_DOWN, /*repeat=*/true));   // held arrows repeat
    input.Handle(KeyDown(SDLK_ESCAPE, /*repeat=*/true)); // a held Esc does not close and reopen
    input.Handle(KeyDown(SDLK_a));                       // not a game key
    input.Handle(KeyDown(SDLK_UP), false, /*textCapture=*/true);
    Keyboard::RemoveHandler(token);
    const std::vector<Key> expected = {Key::Escape, Key::F1,    Key::Backquote, Key::Digit4,
                                       Key::Digit2, Key::Enter, Key::Down};
    EXPECT_EQ(got, expected);
}

} // namespace
