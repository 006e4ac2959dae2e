#include "content/Content.h"

#include "content/DebugContent.h"
#include "content/MainScene.h"
#include "content/MemberTemplate.h"
#include "content/ResultScenes.h"
#include "platform/engine/Scene.h"

namespace content {

void RegisterContent() {
    // "Main" is build index 0: the game loads it first and reloads it by index.
    engine::SceneManager::Register("Main", BuildMainScene);
    engine::SceneManager::Register("Win", BuildWinScene);
    engine::SceneManager::Register("Lose", BuildLoseScene);
    RegisterMemberTemplate();
    RegisterDebugContent();
}

} // namespace content
