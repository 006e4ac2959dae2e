#pragma once
// On every obstacle piece tagged "wall" or "fall" (the finish area's too). An obstacle built of several
// bricks lists the others as friends, so the first contact with any of them marks the whole obstacle
// used and its rule starts once.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

class BrickController : public engine::Component {
public:
    bool isUsed = false;
    // Set on the gap pieces of the finish area.
    bool isFinishMode = false;
    // The other pieces of the same obstacle.
    std::vector<engine::Ref<engine::SceneObject>> myFriends;

    void OnCreate() override;
    // Marks this brick and the brick of every living friend used.
    void SetMyFriendsOff();
};
