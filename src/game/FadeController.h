#pragma once
// FadeController: the full-screen overlay every switch from the game scene to a result scene goes
// through. SetAnimOn(name) sends the trigger "On" to the overlay's animator (the fade in), whose end
// calls SetNext, which loads the named scene. Only the first request of a scene takes effect. Before
// the first frame the game scene's overlay takes the colour of the level's people material.
#include <string>

#include "platform/engine/SceneObject.h"

class FadeController : public engine::Component {
public:
    std::string nextSceneName;
    bool isWinOrLose = false; // set in the scene: the overlay of a result scene
    bool isTransition = false;

    void Start() override;
    void SetAnimOn(const std::string& _nextSceneName);
    void SetNext();
};
