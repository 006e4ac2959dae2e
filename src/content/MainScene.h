#pragma once
// The game scene "Main" and the UI pieces the scenes share.
//
// Main: the camera (CameraMover, tag "MainCamera"), the light and fog; the wheel (RigidBody,
// CirlceMover, AudioSource; its cylinder collider on the child "WheelCollider") with the tilt transform
// "Rotator", the ring holder "MainStack" and the ring "Circle" (CircleStack, CircleRotator); the trail;
// the level (content::AddLevelObjects; a straight floor and the start members when the level builder
// lays nothing); the world motions (content::AddWorldMotions: the world bend and its pivot); the UI: the play
// area (FingerRaycaster), the start menu, the upgrade panel, the run's money label, the debug buttons, the
// settings panel, the pause panel and the fade overlay; MainController and AudioChecker.
//
// The win coin burst: "MoneyEmitter" (MoneyEmitter, its Animator, a chest whose lid opens on "open")
// places itself on the finish platform once the level has laid it (with an invisible stop in front of
// it, where the frictionless wheel comes to rest after the run); its "SpawnPoint" throws copies of
// the template "MoneyPiece" (a coin with MoneyPrefab and a collider). The wheel's body weighs 3.5 (a
// trampoline's impulse of 50 lifts it at about 14 units per second) and its collider slides without
// friction. For the offline income: the UI parent "Coins" (canvas "CoinsCanvas"), the target
// "CoinsTarget" at the menu's money label (its transform's local position is that point, centred on
// the screen and y up) and the coin template "Coin" (a UI image with CoinController).
//
// Objects a script can click by name: SettingsButton, CloseSettingsButton, AudioToggle,
// VibrationToggle, PeopleColorButton, CameraButton, ManageDataButton, LinkButton, DebugSwitch,
// DebugPrevious, DebugNext, DebugDelete, DebugReset, DebugCoins, DebugOptionsButton, UpgradeUnitsButton,
// UpgradeIncomeButton; the pause panel is "PausePanel". The settings panel and the pause panel close with
// Esc (ClosableWindow). The first scene also carries the consent windows (content/ConsentWindows.h).
#include <functional>
#include <string>

#include "platform/engine/Assert.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Graphics.h"

namespace engine {
class Scene;
class SceneObject;
} // namespace engine

namespace content {

void BuildMainScene(engine::Scene& scene);

// The fog's end in the game scene: on a generated track (built 93 to 110 ahead of the wheel) and on a
// laid level (whose people and money wake 120 ahead of it).
inline constexpr float kGeneratedFogEnd = 95.0f;
inline constexpr float kLaidFogEnd = 100.0f;

// The fade overlay of a scene: a full-screen image with FadeController and an Animator whose "On"
// fades it in (then FadeController::SetNext) and "Off" fades it out, on scaled time.
engine::SceneObject& AddFadeOverlay(bool isWinOrLose, engine::Color color);

// UI building blocks in the 720 x 1280 reference layout; `center` is measured from the parent's
// top-left corner.
namespace ui {
engine::SceneObject& Canvas(const std::string& name, int sortOrder);
engine::SceneObject& Node(engine::SceneObject& parent, const std::string& name, engine::Vec2 center,
                          engine::Vec2 size);
engine::SceneObject& FullScreen(engine::SceneObject& parent, const std::string& name);
// A decorative shape (it does not catch the pointer).
engine::Image& Panel(engine::SceneObject& parent, const std::string& name, engine::Vec2 center,
                     engine::Vec2 size, engine::Color color,
                     engine::ImageShape shape = engine::ImageShape::Rounded);
engine::Text& Label(engine::SceneObject& parent, const std::string& name, engine::Vec2 center,
                    engine::Vec2 size, const std::string& text, float fontSize, engine::Color color,
                    bool bold = false);
// A big rounded button with a darker lip below it and a centred label.
engine::Button& BigButton(engine::SceneObject& parent, const std::string& name, engine::Vec2 center,
                          engine::Vec2 size, engine::Color face, const std::string& label, float fontSize,
                          engine::Color labelColor = engine::Color::White());
engine::Color Darker(engine::Color c, float f = 0.75f);
// A gold coin of `size` at `center`.
void Coin(engine::SceneObject& parent, const std::string& name, engine::Vec2 center, float size);
// The money pill of the top bar (top right, a coin and the amount); returns the amount's text.
engine::Text& MoneyPill(engine::SceneObject& parent, const std::string& name);
// Lifts `o` by `lift` reference pixels while a banner is shown along the bottom of the screen (the
// banner covers the bottom 100), so that it covers none of what sits at the bottom.
void KeepClearOfBanner(engine::SceneObject& o, float lift);
// `lift` while a banner is shown along the bottom of the screen, else 0.
float BannerLift(float lift);

// Binds a control to an operation of its target, a component of the same scene (a member function,
// or a callable taking the target): the target lives as long as the control, which is asserted.
template <class T, class Op> void Bind(engine::Button& button, engine::Ref<T> target, Op op) {
    button.onClick.Subscribe([target, op] {
        PW_ASSERT(target, "a control's target lives as long as the control");
        std::invoke(op, *target);
    });
}
template <class T, class Op> void Bind(engine::Toggle& toggle, engine::Ref<T> target, Op op) {
    toggle.onValueChanged.Subscribe([target, op](bool) {
        PW_ASSERT(target, "a control's target lives as long as the control");
        std::invoke(op, *target);
    });
}
} // namespace ui

} // namespace content
