/*
 * Deals the player into a test group, restores that group on later starts and hands out its
 * feature switches. Instance is the way in: it makes the manager and runs Init, which indexes the
 * switches and then settles the group. The current group is static, shared by all copies, and
 * SetGroup and GroupNewPlayer write it together with the stored name so that the two agree.
 * CurrentABVars finds switches only after Init has filled allGroups.
 */
#include "abtest/ABManager_Old.h"

#include <algorithm>
#include <ctime>

#include "game/SettingsKeys.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/WallClock.h"
#include "platform/storage/Settings.h"

using namespace engine;
using Group = ABManager_Old::ABTESTGROUP;

namespace {

// The position of a name is its enum value: NameOf indexes this table and Parse casts the index
// back. A new group needs its name at the same place, or NameOf would return a wrong name or read
// past the end.
constexpr const char* kNames[] = {"TESTA_1", "TESTA_2", "TESTA_3",       "TESTB_CONTROL",
                                  "TESTB_1", "TESTB_2", "TESTC_CONTROL", "TESTC_1"};
constexpr int kGroups = static_cast<int>(Group::COUNT);

int LocalSecond() {
    const std::time_t now = static_cast<std::time_t>(WallClock::NowNanos() / 1000000000LL);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_sec can be 60 in a leap second, so it is held to 59.
    return std::clamp(local.tm_sec, 0, 59);
}

} // namespace

std::string ABManager_Old::NameOf(ABTESTGROUP group) {
    const int v = static_cast<int>(group);
    if (v >= 0 && v < kGroups) return kNames[v];
    // Values outside the table still give printable text: 8 gives "COUNT" and 12 gives "12".
    return v == kGroups ? "COUNT" : std::to_string(v);
}

std::optional<Group> ABManager_Old::Parse(const std::string& text) {
    for (int i = 0; i < kGroups; ++i)
        if (text == kNames[i]) return static_cast<Group>(i);
    // Three digits at most keep v at 999 or below, so it cannot overflow. "007" is read as group
    // 7, while "8" and "-1" give nothing.
    if (text.empty() || text.size() > 3) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v >= kGroups) return std::nullopt;
    return static_cast<Group>(v);
}

ABManager_Old* ABManager_Old::Instance() {
    if (instance) return instance.get();
    SceneObject* copy = nullptr;
    if (TemplateRef t = Templates::Get(kTemplate)) copy = Spawn(t, Vec3(0));
    ABManager_Old* manager = copy ? copy->GetComponent<ABManager_Old>() : nullptr;
    if (!manager) {
        LogError("the template 'ABManager' has no ABManager_Old; a manager without groups is used");
        // A copy that was spawned without the component is kept and gets one added; a bare object
        // is made only when there is no copy at all.
        if (!copy) copy = &SceneObject::Create(kTemplate);
        manager = &copy->AddComponent<ABManager_Old>();
    }
    // Set before Init, so a call to Instance() made while Init runs gets this manager instead of
    // spawning a second one.
    instance = manager;
    Log("Creating AB Manager!");
    SceneObject::KeepAcrossScenes(*copy);
    manager->Init();
    return manager;
}

void ABManager_Old::Init() {
    // allGroups doubles as the "already done" mark, so it is filled before anything else happens.
    if (allGroups) return;
    allGroups.emplace();
    for (const ABVariables& v : groups) {
        // emplace leaves an existing key alone and reports false, which is how the first entry
        // wins.
        if (!allGroups->emplace(v.group, v).second)
            LogError("AB groups: " + NameOf(v.group) + " is listed twice; the first entry is used");
    }
    // This has to be read before UpdateABGroups, because dealing a group stores the key.
    newPlayer = !Settings::HasKey(keys::kGroupID);
    Log(std::string("AB GROUP INIT, New Player: ") + (newPlayer ? "True" : "False"));
    UpdateABGroups();
}

std::string ABManager_Old::DebugText(const std::string& name) const {
    return "<size=60%>AB GROUP:</size>\n" + name;
}

void ABManager_Old::UpdateABGroups() {
    if (abGroupSet) return;
    abGroupSet = true;
    std::string name;
    if (newPlayer) {
        newPlayer = false;
        name = GroupNewPlayer();
        Log("New Player! Grouping to " + name);
    } else if (!Settings::HasKey(keys::kGroupID)) {
        abDebugText = "NO AB GROUP!";
        return;
    } else {
        const std::string stored = Settings::GetString(keys::kGroupID, "");
        if (auto group = Parse(stored)) {
            // Storing again turns a decimal value into a name: "4" becomes "TESTB_1".
            SetGroup(*group);
            name = NameOf(*group);
        } else {
            name = GroupNewPlayer();
            Log("Grouping to " + name);
        }
    }
    abDebugText = DebugText(name);
}

std::string ABManager_Old::GroupNewPlayer() {
    if (activeGroups.empty()) {
        LogError("AB groups: no active group to deal a player into");
        return NameOf(currentABGroup_);
    }
    const int s = clockSecond ? clockSecond() : LocalSecond();
    const int n = static_cast<int>(activeGroups.size());
    // The double modulo keeps the index in range even if clockSecond returns a negative number:
    // with three groups, 47 gives 2, and -1 also gives 2.
    const Group group = activeGroups[((s % n) + n) % n];
    std::string name = NameOf(group);
    Settings::SetString(keys::kGroupID, name);
    currentABGroup_ = group;
    Log("New Player grouped as: " + name);
    return name;
}

void ABManager_Old::SetGroup(ABTESTGROUP group) {
    currentABGroup_ = group;
    Settings::SetString(keys::kGroupID, NameOf(group));
}

void ABManager_Old::ForceSaveGroupID() {
    Settings::SetString(keys::kGroupID, NameOf(currentABGroup_));
}

void ABManager_Old::NextABGroup() {
    // With no active groups the current one is kept, but it is still stored and the scene still
    // reloads.
    Group next = activeGroups.empty() ? currentABGroup_ : activeGroups.front();
    auto at = std::find(activeGroups.begin(), activeGroups.end(), currentABGroup_);
    if (at != activeGroups.end() && at + 1 != activeGroups.end()) next = *(at + 1);
    SetGroup(next);
    abDebugText = DebugText(NameOf(next));
    SceneManager::LoadScene(0);
    // The handler needs its own subscription number, which exists only after Subscribe returns, so
    // both share it through this pointer. Unsubscribing first makes the handler run for one scene
    // change only.
    auto token = std::make_shared<int>(0);
    *token = SceneManager::ActiveSceneChanged().Subscribe([token](const std::string&, const std::string&) {
        SceneManager::ActiveSceneChanged().Unsubscribe(*token);
        if (OnABGroupChanged.Count() > 0) OnABGroupChanged.Raise();
    });
}

ABManager_Old::ABVariables ABManager_Old::CurrentABVars() const {
    if (allGroups) {
        if (auto it = allGroups->find(currentABGroup_); it != allGroups->end()) return it->second;
    }
    LogError("AB groups: no switches for " + NameOf(currentABGroup_));
    // The fallback has every switch off but still carries the current group, so callers need no
    // special case.
    ABVariables none;
    none.group = currentABGroup_;
    return none;
}

std::optional<std::string> ABManager_Old::ABGroupString() {
    // Reads the reference directly, so asking for the name does not create a manager.
    if (!instance || !instance->abGroupSet) return std::nullopt;
    return NameOf(currentABGroup_);
}
