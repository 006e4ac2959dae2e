/*
 * Builds the debug options window anew each frame from DebugPanel's categories and sends what the
 * player does in it back through UserInput. Values are read through the options' getters while
 * drawing, and edits, presses, focus changes and closing leave as UserInput calls, so this code
 * keeps no state of its own between frames. One running index over all categories ties each row to
 * the panel's keyboard focus.
 */
#include "platform/present/DebugPanelDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "platform/services/DebugPanel.h"
#include "platform/services/UserInput.h"

namespace present {

using engine::DebugOption;
using engine::DebugPanel;

void DrawDebugPanel(const Viewport& view) {
    if (!DebugPanel::IsVisible() || view.w <= 0 || view.h <= 0) return;
    // Sized like the game's own UI: the reference layout is 1280 pixels high.
    const float k = static_cast<float>(view.h) / 1280.0f;
    ImFont* font = ImGui::GetFont();
    // Text is 26 reference units high: in a view 640 pixels high k is 0.5, and a 13 pixel font
    // then gets a scale of 1.
    const float fontScale = std::max(0.2f, 26.0f * k / font->FontSize);

    ImGui::SetNextWindowPos({view.x + 30.0f * k, view.y + 150.0f * k}, ImGuiCond_Always);
    // A height of 0 lets ImGui fit the window to its contents.
    ImGui::SetNextWindowSize({view.w - 60.0f * k, 0}, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.95f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {18 * k, 14 * k});
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, {10 * k, 7 * k});
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {10 * k, 9 * k});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 12 * k);
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 8 * k);
    bool open = true;
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_AlwaysAutoResize;
    if (ImGui::Begin("Debug options###DebugOptions", &open, flags)) {
        ImGui::SetWindowFontScale(fontScale);
        const ImU32 focusColour = IM_COL32(255, 140, 0, 255);
        int index = 0;
        for (const DebugPanel::Category& category : DebugPanel::Categories()) {
            ImGui::Spacing();
            ImGui::TextColored({0.25f, 0.35f, 0.75f, 1}, "%s", category.name.c_str());
            ImGui::Separator();
            for (const DebugOption& o : category.options) {
                // The index keeps the ImGui ids of options with the same name apart.
                ImGui::PushID(index);
                const bool focused = index == DebugPanel::focus();
                if (o.kind == DebugOption::Kind::Integer) {
                    // InputInt edits this copy; the new value leaves only through DebugSetValue.
                    int v = o.get ? o.get() : o.min;
                    ImGui::SetNextItemWidth(std::max(120.0f, ImGui::GetContentRegionAvail().x * 0.55f));
                    // A step of 0 would make ImGui leave out the step buttons, hence the minimum
                    // of 1; holding Ctrl takes ten steps at once.
                    if (ImGui::InputInt(o.name.c_str(), &v, std::max(1, o.step), std::max(1, o.step) * 10))
                        engine::UserInput::DebugSetValue(o.name, v);
                    if (ImGui::IsItemActivated()) engine::UserInput::DebugFocus(index);
                    // The field's rectangle has to be taken before the text beside it is added,
                    // since ImGui reports that of the last item.
                    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                    ImGui::SameLine();
                    if (focused && DebugPanel::IsEditing())
                        ImGui::TextColored({0.85f, 0.4f, 0, 1}, "= %s_", DebugPanel::editText().c_str());
                    else
                        ImGui::TextDisabled("%d..%d", o.min, o.max);
                    if (focused)
                        ImGui::GetWindowDrawList()->AddRect({a.x - 4 * k, a.y - 4 * k},
                                                            {b.x + 4 * k, b.y + 4 * k}, focusColour, 6 * k, 0,
                                                            std::max(1.5f, 3 * k));
                } else if (o.kind == DebugOption::Kind::Note) {
                    // Name and text go in as arguments, so a percent sign in them is not read as a
                    // format.
                    ImGui::TextWrapped("%s: %s", o.name.c_str(), o.text ? o.text().c_str() : "");
                    if (focused)
                        ImGui::GetWindowDrawList()->AddRect(
                            {ImGui::GetItemRectMin().x - 4 * k, ImGui::GetItemRectMin().y - 4 * k},
                            {ImGui::GetItemRectMax().x + 4 * k, ImGui::GetItemRectMax().y + 4 * k},
                            focusColour, 6 * k, 0, std::max(1.5f, 3 * k));
                } else {
                    if (ImGui::Button(o.name.c_str(), {-1, 0})) {
                        engine::UserInput::DebugFocus(index);
                        engine::UserInput::DebugPress(o.name);
                    }
                    if (focused)
                        ImGui::GetWindowDrawList()->AddRect(
                            {ImGui::GetItemRectMin().x - 4 * k, ImGui::GetItemRectMin().y - 4 * k},
                            {ImGui::GetItemRectMax().x + 4 * k, ImGui::GetItemRectMax().y + 4 * k},
                            focusColour, 6 * k, 0, std::max(1.5f, 3 * k));
                }
                ImGui::PopID();
                ++index;
            }
        }
        ImGui::Spacing();
        ImGui::TextDisabled("Up/Down: choose   Left/Right: step   0-9, Enter: type a value");
        ImGui::TextDisabled("Enter: press   Esc / F1: close");
    }
    // ImGui wants an End for every Begin, even one that returned false.
    ImGui::End();
    // One pop for each of the five style variables pushed above; another count would leave ImGui's
    // style stack unbalanced.
    ImGui::PopStyleVar(5);
    // Begin clears the flag when the close box is pressed; the window is still finished for this
    // frame.
    if (!open) engine::UserInput::DebugHide();
}

} // namespace present
