#pragma once
// ABManager_Old: the older grouping scheme. Players are dealt into one of the named test groups of
// `activeGroups` by the second of the wall clock at their first start; the group's name is kept under
// "GroupID" (string). Each group has a set of feature switches (ABVariables). A tester can step to
// the next group, which reloads the game scene and then raises OnABGroupChanged. No other part of
// the game calls it.
//
// - Instance(): the living manager; the first use makes it from the template "ABManager" (kept across
//   scene loads) and runs Init.
// - Init (once): builds allGroups from `groups` (a group listed twice is an error; the first entry
//   stays), newPlayer = no "GroupID" stored, logs "AB GROUP INIT, New Player: True|False", then
//   UpdateABGroups.
// - UpdateABGroups (once per process): a new player is dealt a group (GroupNewPlayer); otherwise the
//   stored name, or the decimal value, of a group is taken back (and stored again); a stored text that
//   names no group leads to a fresh deal. abDebugText shows the group.
// - GroupNewPlayer: entry (second of the local time) mod the number of active groups; stored and
//   logged. With no active group nothing can be dealt: logged, the group stays.
// - NextABGroup: the entry after the current group's first occurrence in activeGroups (wrapping; entry
//   0 when the group is not listed), stored; the game scene (scene 0) is reloaded and OnABGroupChanged
//   raised once the new scene is active.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

class ABManager_Old : public engine::Component {
public:
    enum class ABTESTGROUP : int {
        TESTA_1 = 0,
        TESTA_2 = 1,
        TESTA_3 = 2,
        TESTB_CONTROL = 3,
        TESTB_1 = 4,
        TESTB_2 = 5,
        TESTC_CONTROL = 6,
        TESTC_1 = 7,
        COUNT = 8,
    };

    struct ABVariables {
        ABTESTGROUP group = ABTESTGROUP::TESTA_1;
        bool choresMode = false;
        bool questSystem = false;
        bool choresImprovements1 = false;
        bool slowerNeedUnlocks = false;
        bool choresImprovements2 = false;
        ABTESTGROUP GetGroup() const { return group; }
    };

    using ABGroupEvent = engine::Event<>;

    static inline engine::Ref<ABManager_Old> instance;
    // Raised after a group change has reloaded the game scene.
    static inline ABGroupEvent OnABGroupChanged;

    std::vector<ABTESTGROUP> activeGroups;
    std::vector<ABVariables> groups;
    std::optional<std::map<ABTESTGROUP, ABVariables>> allGroups;
    bool abGroupSet = false;
    bool newPlayer = false;
    std::string abDebugText;

    static ABManager_Old* Instance();
    static ABTESTGROUP CurrentABGroup() { return currentABGroup_; }
    // The current group's name once the group is settled in this process; nothing before.
    static std::optional<std::string> ABGroupString();

    std::string GroupNewPlayer();
    void SetGroup(ABTESTGROUP group);
    void ForceSaveGroupID();
    void NextABGroup();
    ABVariables CurrentABVars() const;

    static std::string NameOf(ABTESTGROUP group);
    // A group by its member name or its decimal value; nothing for any other text (COUNT included).
    static std::optional<ABTESTGROUP> Parse(const std::string& text);

    // The seconds field (0 to 59) of the local wall-clock time; tests replace it.
    static inline std::function<int()> clockSecond;

    static constexpr const char* kTemplate = "ABManager";

private:
    void Init();
    void UpdateABGroups();
    std::string DebugText(const std::string& name) const;
    static inline ABTESTGROUP currentABGroup_ = ABTESTGROUP::TESTA_1;
};
