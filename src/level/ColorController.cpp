/*
 * Draws one scheme at random and writes it into the shared materials, the camera, the fog, the
 * bottom bars and the settings. Start and OnValidate both go through SetPalette, so play and
 * editing apply a scheme alike.
 */
#include "level/ColorController.h"

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/storage/Settings.h"

using namespace engine;

namespace {
void Paint(const MaterialRef& m, const Color& c) {
    if (m) m->color = c;
}
} // namespace

void ColorController::Start() {
    if (colors.empty()) {
        LogError("ColorController: no colour scheme; the track keeps its materials' colours");
        return;
    }
    // The upper bound is exclusive: five schemes give an index from 0 to 4.
    SetPalette(colors[Random::Range(0, static_cast<int>(colors.size()))]);
}

void ColorController::SetPalette(const paletteColors& clrs) {
    Paint(humanMat, clrs.humanColor);
    Paint(wallsMat, clrs.wallsColor);
    Paint(floorMat, clrs.floorColor);
    const Color& f = clrs.floorColor;
    // The sums are not clamped here: a floor channel of 0.9 is passed on as 1.05.
    Paint(floorUp, Color(f.r + 0.15f, f.g + 0.15f, f.b + 0.15f, f.a + 1.0f));
    Paint(trampolineMat, clrs.trampolineColor);
    Paint(buildingsMat, clrs.buildingsColor);

    const Color sky = clrs.skyColor.Evaluate(0.0f);
    if (Camera* main = Camera::Main()) main->backgroundColor = sky;
    RenderSettings::fogColor = sky;

    const Color& h = clrs.humanColor;
    Settings::SetFloat(keys::kRColor, h.r);
    Settings::SetFloat(keys::kGColor, h.g);
    Settings::SetFloat(keys::kBColor, h.b);
    Settings::SetFloat(keys::kRColorH, h.r);
    Settings::SetFloat(keys::kGColorH, h.g);
    Settings::SetFloat(keys::kBColorH, h.b);

    for (auto& image : downUI)
        if (image) image->color = sky;
}

// An index outside the list, or an empty list, changes nothing.
void ColorController::OnValidate() {
    if (currentPalette >= 0 && currentPalette < static_cast<int>(colors.size()))
        SetPalette(colors[currentPalette]);
}
