#pragma once
// DebugOptions: the options testers reach through the debug options panel. One instance is created
// and registered right after the first scene of the process has loaded (OnStartup); its two values
// start at 1 at every launch and are not stored.
//
// Panel options (category: option): "Debug Menu": ShowMediationDebugger, AddFreeCash_1000;
// "Level Select": SelectLevel (1 to 150, step 1), C_Controller, C_1, StartLevel; "Set FPS": SelectFPS
// (1 to 60, step 1), SetThisFPS. The ranges bind the panel only: the members themselves take any
// integer.
//
// - StartLevel: with selectedLevel 0 or less nothing happens; otherwise "level" = selectedLevel - 1
//   (the store keeps levels zero-based), time runs again (scale 1: the panel may stand over the
//   settings or pause panel), scene 0 is loaded and the panel hidden.
// - C_Controller / C_1: "AssignedGroup_UpdateLevel6_9" = "C_Control" / "C_1", then StartLevel.
// - SetThisFPS: logs "FPS = " + selectedFPS, then stores it as a float under "FPSCount".
// - AddFreeCash_1000: "money" (default 0) + 1000; the money label shows it after the next scene load.
// - ShowMediationDebugger: opens the mediation service's debugger.
// - OnPropertyChanged(name): raises PropertyChanged (sender, name) if it has handlers, then
//   InterfacePropertyChangedEventHandler (sender, record) if it has handlers. The two setters do not
//   call it.
#include <memory>
#include <string>

#include "platform/engine/Event.h"

// The standard property-change record.
struct PropertyChangedEventArgs {
    std::string PropertyName;
};

class DebugOptions {
public:
    int selectedLevel = 1;
    int selectedFPS = 1;

    engine::Event<DebugOptions&, const std::string&> PropertyChanged;
    engine::Event<DebugOptions&, const PropertyChangedEventArgs&> InterfacePropertyChangedEventHandler;

    ~DebugOptions();

    static DebugOptions* Current() { return _current.get(); }
    // Creates the instance and registers it with the debug options panel (a later call replaces both).
    static void OnStartup();

    void OnPropertyChanged(const std::string& propertyName);

    int SelectLevel() const { return selectedLevel; }
    void SelectLevel(int value) { selectedLevel = value; }
    int SelectFPS() const { return selectedFPS; }
    void SelectFPS(int value) { selectedFPS = value; }

    void ShowMediationDebugger();
    void AddFreeCash_1000();
    void C_Controller();
    void C_1();
    void StartLevel();
    void SetThisFPS();

    static constexpr const char* kPanelName = "DebugOptions";

private:
    static inline std::unique_ptr<DebugOptions> _current;
    void Register();
};
