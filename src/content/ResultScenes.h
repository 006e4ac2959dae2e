#pragma once
// The result scenes "Win" and "Lose": their controller (WinController / LoseController), a fade
// overlay and a continue button ("ContinueButton", with LoadSceneScript) back to the game scene, over
// a celebrating or a sad figure.
namespace engine {
class Scene;
}

namespace content {

void BuildWinScene(engine::Scene& scene);
void BuildLoseScene(engine::Scene& scene);

} // namespace content
