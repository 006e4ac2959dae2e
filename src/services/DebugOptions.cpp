/*
 * Connects the debug panel's buttons and number fields to one heap-allocated instance. The panel
 * reads and writes the two selected values through pointers into that instance, and a button press
 * calls one of its methods. Those methods mostly write settings, and the level options all end in
 * StartLevel, which reloads the scene after the settings are stored.
 */
#include "services/DebugOptions.h"

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/services/AdMediation.h"
#include "platform/services/DebugPanel.h"
#include "platform/storage/Settings.h"

using engine::DebugOption;
using engine::DebugPanel;
using engine::Settings;

// When OnStartup runs again, the new instance has already registered under the same name and
// _current already points to it before the old one is deleted. The test fails for the old one, so
// it does not remove its successor's panel.
DebugOptions::~DebugOptions() {
    if (_current.get() == this) DebugPanel::Unregister(kPanelName);
}

void DebugOptions::OnStartup() {
    auto options = std::make_unique<DebugOptions>();
    options->selectedLevel = 1;
    options->selectedFPS = 1;
    options->Register();
    _current = std::move(options);
}

void DebugOptions::Register() {
    using Kind = DebugOption::Kind;
    // The action keeps a raw `this`, so it is valid only while the instance lives. Moving the
    // unique_ptr into _current after Register leaves the object's address unchanged.
    auto button = [this](const char* category, const char* name, void (DebugOptions::*fn)()) {
        DebugOption o;
        o.category = category;
        o.name = name;
        o.kind = Kind::Button;
        o.action = [this, fn] { (this->*fn)(); };
        return o;
    };
    // Getter and setter share the pointer to the member, so the panel shows the current value and
    // an edit takes effect without a further call.
    auto field = [](const char* category, const char* name, int lo, int hi, int* value) {
        DebugOption o;
        o.category = category;
        o.name = name;
        o.kind = Kind::Integer;
        o.min = lo;
        o.max = hi;
        o.step = 1;
        o.get = [value] { return *value; };
        o.set = [value](int v) { *value = v; };
        return o;
    };
    DebugPanel::Register(
        kPanelName, {
                        button("Debug Menu", "ShowMediationDebugger", &DebugOptions::ShowMediationDebugger),
                        button("Debug Menu", "AddFreeCash_1000", &DebugOptions::AddFreeCash_1000),
                        field("Level Select", "SelectLevel", 1, 150, &selectedLevel),
                        button("Level Select", "C_Controller", &DebugOptions::C_Controller),
                        button("Level Select", "C_1", &DebugOptions::C_1),
                        button("Level Select", "StartLevel", &DebugOptions::StartLevel),
                        field("Set FPS", "SelectFPS", 1, 60, &selectedFPS),
                        button("Set FPS", "SetThisFPS", &DebugOptions::SetThisFPS),
                    });
}

void DebugOptions::OnPropertyChanged(const std::string& propertyName) {
    if (PropertyChanged.Count() > 0) PropertyChanged.Raise(*this, propertyName);
    if (InterfacePropertyChangedEventHandler.Count() > 0)
        InterfacePropertyChangedEventHandler.Raise(*this, PropertyChangedEventArgs{propertyName});
}

void DebugOptions::ShowMediationDebugger() {
    engine::AdMediation::ShowMediationDebugger();
}

void DebugOptions::AddFreeCash_1000() {
    // Saturates at the largest 32-bit amount rather than wrapping into debt.
    Settings::AddInt(keys::kMoney, 1000);
}

void DebugOptions::C_Controller() {
    // The group is stored before StartLevel checks the level, so it stays changed even when
    // selectedLevel is 0 and no scene is loaded.
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_Control");
    StartLevel();
}

void DebugOptions::C_1() {
    Settings::SetString(keys::kAssignedGroupUpdateLevel6_9, "C_1");
    StartLevel();
}

void DebugOptions::StartLevel() {
    if (selectedLevel <= 0) return;
    // Selecting level 12 stores 11. This comes before the load so that the new scene finds the
    // chosen level in the store.
    Settings::SetInt(keys::kLevel, selectedLevel - 1);
    // The panel may be used over the settings or pause panel, which stop time; the level it starts
    // must not begin frozen with neither panel there to resume it.
    engine::Time::SetScale(1);
    engine::SceneManager::LoadScene(0);
    DebugPanel::Hide();
}

void DebugOptions::SetThisFPS() {
    engine::Log("FPS = " + std::to_string(selectedFPS));
    Settings::SetFloat(keys::kFPSCount, static_cast<float>(selectedFPS));
}
