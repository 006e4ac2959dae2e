/*
 * Marking goes one step deep: the friends of a friend are not visited.
 */
#include "level/BrickController.h"

void BrickController::OnCreate() {
    isUsed = false;
}

void BrickController::SetMyFriendsOff() {
    isUsed = true;
    for (auto& friendObject : myFriends) {
        if (!friendObject) continue;
        if (auto* brick = friendObject->GetComponent<BrickController>()) brick->isUsed = true;
    }
}
