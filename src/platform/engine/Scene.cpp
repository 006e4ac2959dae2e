/*
 * Keeps each scene's object list compact and answers questions about loaded and registered scenes.
 * The registry, the active and persistent scenes and the queued load all sit in the shared
 * State(), so the static functions here hold nothing themselves. A load request only checks its
 * target and stores a build index; no builder runs here.
 */
#include "platform/engine/Scene.h"

#include <algorithm>

#include "platform/engine/EngineState.h"
#include "platform/engine/Log.h"

namespace engine {

std::vector<SceneObject*> Scene::roots() const {
    std::vector<SceneObject*> out;
    // Destroyed objects can still be listed while a destroy batch is open, so they are filtered
    // out here.
    for (auto& o : objects_)
        if (!o->transform.parent() && !o->IsDestroyed()) out.push_back(o.get());
    return out;
}

void ObjectList::push_back(Slot s) {
    slots_.push_back(std::move(s));
}

// Move the pointer out of the slot first, as ChangeParent does: erasing a full slot deletes its
// object.
void ObjectList::erase(iterator it) {
    slots_.erase(it);
}

void ObjectList::CloseGap(iterator from, iterator to) {
    if (from == to) return;
    // With 10 slots, no front gap and [1, 3) emptied, 1 object lies before and 7 after: the one
    // moves to slot 2 and head_ becomes 2.
    if (to - begin() < end() - to) {
        // The objects before the gap move up behind it.
        std::move_backward(begin(), from, to);
        head_ += static_cast<size_t>(to - from);
        // Trimming shifts every remaining object, so it waits until empty slots outnumber the used
        // ones: with 10 slots, head_ 5 stays and head_ 6 is trimmed.
        if (head_ * 2 > slots_.size()) {
            slots_.erase(slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    } else {
        slots_.erase(std::move(to, end(), from), end());
    }
}

int Scene::liveObjectCount() const {
    // A destroyed object leaves the list when the outermost SceneObject::DestroyNow returns, except
    // while the whole scene is torn down; the frame counts its objects every frame, so outside those
    // moments this must not walk them.
    const auto& st = State();
    if (st.tearingDown != this && st.destroyDepth == 0) return static_cast<int>(objects_.size());
    int n = 0;
    for (auto& o : objects_)
        if (!o->IsDestroyed()) ++n;
    return n;
}

// SceneObject::TaggedInOrder ranks its finds by position in this list, so the order decides which
// object FindByTag returns.
std::vector<Scene*> Scene::Loaded() {
    auto& st = State();
    std::vector<Scene*> out;
    if (st.active) out.push_back(st.active.get());
    if (st.persistent) out.push_back(st.persistent.get());
    return out;
}

Scene* Scene::Active() {
    return State().active.get();
}

int SceneManager::Register(const std::string& name, SceneBuilder builder) {
    auto& reg = State().registry;
    for (size_t i = 0; i < reg.size(); ++i) {
        if (reg[i].name == name) {
            // A known name gets the new builder but keeps its index, so indices already handed out
            // stay valid.
            reg[i].builder = std::move(builder);
            return static_cast<int>(i);
        }
    }
    reg.push_back({name, std::move(builder)});
    return static_cast<int>(reg.size()) - 1;
}

void SceneManager::ClearRegistry() {
    State().registry.clear();
}

int SceneManager::BuildIndexOf(const std::string& name) {
    auto& reg = State().registry;
    for (size_t i = 0; i < reg.size(); ++i)
        if (reg[i].name == name) return static_cast<int>(i);
    return -1;
}

int SceneManager::SceneCount() {
    return static_cast<int>(State().registry.size());
}

std::string SceneManager::NameOf(int buildIndex) {
    auto& reg = State().registry;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(reg.size())) return "";
    return reg[buildIndex].name;
}

void SceneManager::LoadScene(const std::string& name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        LogError("LoadScene: no scene named '" + name + "'");
        return;
    }
    State().pendingLoad = index;
}

void SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= SceneCount()) {
        LogError("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    State().pendingLoad = buildIndex;
}

bool SceneManager::IsLoadPending() {
    return State().pendingLoad.has_value();
}

Event<const std::string&, const std::string&>& SceneManager::ActiveSceneChanged() {
    return State().activeSceneChanged;
}

void SceneManager::AfterFirstSceneLoad(std::function<void()> fn) {
    auto& st = State();
    // After the first load, fn runs inside this call, before it returns.
    if (st.firstLoadDone)
        fn();
    else
        st.afterFirstLoad.push_back(std::move(fn));
}

} // namespace engine
