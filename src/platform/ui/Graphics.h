#pragma once
// Drawn UI elements (data only; the windowed program draws them): Text, Image, Button, Toggle.
// A Graphic with raycastTarget catches the pointer; the event goes to the first handler in its own
// object or its ancestors (see input/Pointer.h).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/input/Pointer.h"

namespace engine {

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
};

enum class TextAlign { Left, Center, Right };

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }
    std::string text;
    float fontSize = 40; // reference pixels
    TextAlign align = TextAlign::Center;
    bool bold = false;
    Color outline{0, 0, 0, 0}; // drawn when alpha > 0
};

enum class ImageShape { Rect, Rounded, Circle };

class Image : public Graphic {
public:
    std::string sprite; // a named icon drawn by the presentation, or empty for a flat colour
    ImageShape shape = ImageShape::Rounded;
    float fillAmount = 1.0f; // horizontal fill, 0..1
};

class Button : public Component, public IPointerClickHandler {
public:
    bool interactable = true;
    Event<> onClick;
    void OnPointerClick(const PointerEventData&) override { Click(); }
    // A click as the pointer gives it: nothing when not interactable.
    void Click();
};

class Toggle : public Component, public IPointerClickHandler {
public:
    bool interactable = true;
    Event<bool> onValueChanged;
    bool isOn() const { return isOn_; }
    // Sets the state; a change raises onValueChanged.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }
    void OnPointerClick(const PointerEventData&) override;

private:
    bool isOn_ = true;
};

} // namespace engine
