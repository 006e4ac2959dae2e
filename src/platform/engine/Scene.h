#pragma once
// Scenes: built by registered builder functions, known by name and by build index (the order of
// registration; the game scene "Main" is registered first, index 0). LoadScene is queued and carried
// out at the end of the frame: the old scene's objects are disabled and destroyed, objects kept across
// scenes live on in the persistent scene, then the new scene is built and woken.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace engine {

class SceneObject;

// A scene's objects in creation order: reads like a vector (range-for, size, operator[]). Taking objects
// out near the front (the track behind the wheel) moves the few objects before them, not the many
// after them: the list keeps a gap at its front, closed once it is half of the list.
class ObjectList {
public:
    using Slot = std::unique_ptr<SceneObject>;
    using iterator = std::vector<Slot>::iterator;
    using const_iterator = std::vector<Slot>::const_iterator;

    iterator begin() { return slots_.begin() + static_cast<std::ptrdiff_t>(head_); }
    iterator end() { return slots_.end(); }
    const_iterator begin() const { return slots_.begin() + static_cast<std::ptrdiff_t>(head_); }
    const_iterator end() const { return slots_.end(); }
    size_t size() const { return slots_.size() - head_; }
    bool empty() const { return size() == 0; }
    const Slot& operator[](size_t i) const { return slots_[head_ + i]; }
    Slot& operator[](size_t i) { return slots_[head_ + i]; }

    void push_back(Slot s);
    void erase(iterator it);
    // Takes out [from, to), whose slots have been emptied, by closing the gap from its shorter side.
    void CloseGap(iterator from, iterator to);

private:
    std::vector<Slot> slots_;
    size_t head_ = 0; // the slots before it are empty
};

class Scene {
public:
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }
    bool isPersistent() const { return persistent_; }
    // Every object of the scene (children included), in creation order.
    const ObjectList& objects() const { return objects_; }
    std::vector<SceneObject*> roots() const;
    int liveObjectCount() const;

    // The scenes whose objects take part in the frame: the active scene, then the persistent one.
    static std::vector<Scene*> Loaded();
    static Scene* Active();

private:
    friend class Engine;
    friend class SceneObject;
    std::string name_;
    int buildIndex_ = -1;
    bool persistent_ = false;
    ObjectList objects_;
};

using SceneBuilder = std::function<void(Scene&)>;

class SceneManager {
public:
    // Adds a scene; its build index is the number of scenes registered before it.
    static int Register(const std::string& name, SceneBuilder builder);
    static void ClearRegistry();
    static int BuildIndexOf(const std::string& name); // -1 when unknown
    static int SceneCount();
    static std::string NameOf(int buildIndex);

    // Queued until the end of the frame; the last request of a frame wins. Unknown scenes are a logged
    // error and change nothing.
    static void LoadScene(const std::string& name);
    static void LoadScene(int buildIndex);
    static bool IsLoadPending();

    // (previous scene name, new scene name), after the new scene has been woken.
    static Event<const std::string&, const std::string&>& ActiveSceneChanged();
    // Runs once, right after the first scene of the process has been loaded and woken.
    static void AfterFirstSceneLoad(std::function<void()> fn);
};

inline void LoadScene(const std::string& name) {
    SceneManager::LoadScene(name);
}
inline void LoadScene(int buildIndex) {
    SceneManager::LoadScene(buildIndex);
}

} // namespace engine
