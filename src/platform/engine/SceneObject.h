#pragma once
// SceneObject: a named, tagged node of a scene with a Transform and an ordered list of components.
// The scene owns its objects; everything else holds Ref<SceneObject> or Ref<Component> handles.
// Create objects with SceneObject::Create (into the scene being built, else the active scene, or the
// parent's scene). Destroy is deferred to the end of the frame: until then the object and its children
// stay in place and are counted.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

namespace engine {

class Scene;
class SceneObject;

// An object's tag: reads as a string; assigning one keeps the scene-wide tag index up to date (so
// FindByTag and FindAllByTag look only at objects with that tag).
class ObjectTag {
public:
    ObjectTag& operator=(const std::string& value);
    ObjectTag& operator=(const char* value) { return *this = std::string(value); }
    ObjectTag(const ObjectTag&) = delete;
    operator const std::string&() const { return value_; }
    const std::string& str() const { return value_; }
    bool empty() const { return value_.empty(); }
    friend bool operator==(const ObjectTag& a, const std::string& b) { return a.value_ == b; }
    friend bool operator==(const ObjectTag& a, const char* b) { return a.value_ == b; }
    friend std::string operator+(const std::string& a, const ObjectTag& b) { return a + b.value_; }
    friend std::string operator+(const ObjectTag& a, const std::string& b) { return a.value_ + b; }
    friend std::string operator+(const char* a, const ObjectTag& b) { return a + b.value_; }

private:
    friend class SceneObject;
    explicit ObjectTag(SceneObject& owner) : owner_(owner) {}
    SceneObject& owner_;
    std::string value_ = "Untagged";
};

// An object's layer (the physics world takes 0..31): reads and assigns as an int. Every change of any
// object's layer is counted in one running total, so the physics step sees at a glance whether a
// collider may have to join another layer, without reading every object.
class ObjectLayer {
public:
    ObjectLayer(int value = 0) : value_(value) {} // NOLINT(google-explicit-constructor)
    ObjectLayer& operator=(int value) {
        changes_ += value != value_;
        value_ = value;
        return *this;
    }
    ObjectLayer& operator=(const ObjectLayer& other) { return *this = other.value_; }
    ObjectLayer(const ObjectLayer&) = default;
    operator int() const { return value_; } // NOLINT(google-explicit-constructor)
    static std::uint64_t changes() { return changes_; }

private:
    int value_;
    static inline std::uint64_t changes_ = 0;
};

class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    static SceneObject& Create(const std::string& name, Transform* parent = nullptr);
    static SceneObject& Create(const std::string& name, SceneObject& parent) {
        return Create(name, &parent.transform);
    }
    static SceneObject& Create(const std::string& name, Transform& parent) { return Create(name, &parent); }

    std::string name;
    ObjectTag tag{*this};
    ObjectLayer layer = 0;
    Transform transform;

    bool IsActiveSelf() const { return activeSelf_; }
    // Active itself and every ancestor active.
    bool IsActive() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(const std::string& t) const { return tag == t; }
    Scene* scene() const { return scene_; }
    bool IsDestroyed() const { return !*token_; }
    bool IsDestroyPending() const { return destroyPending_; }
    const LifeToken& LifeTokenOf() const { return token_; }

    template <class T, class... Args> T& AddComponent(Args&&... args);
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // This object first, then its children depth first; inactive ones only with includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    void RemoveComponent(Component& component);

    // Deferred to the end of the frame (children go with the object).
    static void Destroy(SceneObject& object);
    static void Destroy(SceneObject* object) {
        if (object) Destroy(*object);
    }
    // At once: for scene teardown and tests only.
    static void DestroyNow(SceneObject& object);
    // The end of a frame destroys its deferred objects together: destroyed objects leave the scenes'
    // lists in one pass after the last of them (while a batch is open, DestroyNow leaves them listed,
    // as destroyed, and the scenes' object counts walk the lists).
    static void BeginDestroyBatch();
    static void EndDestroyBatch();

    // The first active object in any loaded scene with a component of type T, or nullptr.
    template <class T> static T* FindFirst();
    template <class T> static std::vector<T*> FindAll();
    static SceneObject* FindByTag(const std::string& tag);
    static std::vector<SceneObject*> FindAllByTag(const std::string& tag);
    static SceneObject* FindByName(const std::string& name);

    // Marks a root object (and its children) to live on across scene loads.
    static void KeepAcrossScenes(SceneObject& object);

    // For the engine: something that scene-wide look-ups by component (FindFirst) depend on changed: a
    // component was added, removed or destroyed, an object was made, destroyed, moved in or between
    // the scenes' lists or changed its activity, or a scene was loaded or unloaded.
    static void LookupsChanged() { ++lookupEpoch_; }

private:
    friend class Transform;
    friend class Engine;
    friend class Scene;
    friend class ObjectTag;
    SceneObject(const std::string& name, Scene& scene);

    void AttachComponent(std::unique_ptr<Component> c, unsigned hookMask);
    void ChangeParent(Transform* parent);
    void RefreshActive();
    static void TakeOutDestroyed(Scene* scene);
    // Puts this object at the end of its scene's list (the order scene-wide look-ups report in).
    void Listed();
    void IndexTag(bool add);
    static std::vector<SceneObject*> TaggedInOrder(const std::string& tag, bool firstOnly);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const;

    static inline std::uint64_t lookupEpoch_ = 1;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    // Set with the life token's "dead": read in place when the scene's list is swept (one memory
    // access per object rather than two).
    bool dead_ = false;
    Scene* scene_ = nullptr;
    // Rises with every append to a scene's list: sorts an object among those of its scene.
    unsigned long long listOrder_ = 0;
    // Where this object sits in its tag's index list (untagged objects are not indexed).
    size_t tagSlot_ = static_cast<size_t>(-1);
    LifeToken token_;
    std::vector<std::unique_ptr<Component>> components_;
};

// Which hooks a component class overrides (so the engine lists it only where needed).
template <class T> constexpr unsigned HookMaskOf() {
    unsigned m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::PostUpdate), void (Component::*)()>) m |= kHookPostUpdate;
    if constexpr (!std::is_same_v<decltype(&T::OnContactBegin), void (Component::*)(const Contact&)>)
        m |= kHookContact;
    if constexpr (!std::is_same_v<decltype(&T::OnContactEnd), void (Component::*)(const Contact&)>)
        m |= kHookContact;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerBegin), void (Component::*)(Collider&)>)
        m |= kHookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::OnAppPause), void (Component::*)(bool)>) m |= kHookAppPause;
    if constexpr (!std::is_same_v<decltype(&T::OnAppQuit), void (Component::*)()>) m |= kHookAppQuit;
    if constexpr (requires { T::kUpdatesOnlyWhenDrawn; })
        if constexpr (T::kUpdatesOnlyWhenDrawn) m |= kHookDrawnOnly;
    return m;
}

template <class T, class... Args> T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    ref.typeId_ = ComponentTypeId<T>();
    AttachComponent(std::move(c), HookMaskOf<T>());
    return ref;
}

template <class T> T* SceneObject::GetComponent() const {
    for (auto& c : components_) {
        if (*c->LifeTokenOf()) {
            if (T* t = As<T>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
        if (*c->LifeTokenOf()) {
            if (T* t = As<T>(c.get())) out.push_back(t);
        }
    }
    return out;
}

template <class T>
void SceneObject::CollectInChildren(std::vector<T*>& out, bool includeInactive, bool firstOnly) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) {
        if (!*c->LifeTokenOf()) continue;
        if (T* t = As<T>(c.get())) {
            out.push_back(t);
            if (firstOnly) return;
        }
    }
    for (Transform* child : transform.children()) {
        child->object().CollectInChildren(out, includeInactive, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, true);
    return out.empty() ? nullptr : out.front();
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive, false);
    return out;
}

template <class T> T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform; t; t = t->parent()) {
        if (T* c = t->object().GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}

} // namespace engine

#include "platform/engine/Scene.h"

namespace engine {

template <class T> T* SceneObject::FindFirst() {
    // The answer is kept until anything that could change it happens (see LookupsChanged).
    struct Answer {
        std::uint64_t epoch = 0;
        T* found = nullptr;
    };
    thread_local Answer answer;
    if (answer.epoch == lookupEpoch_) return answer.found;
    T* found = nullptr;
    for (Scene* s : Scene::Loaded()) {
        for (auto& o : s->objects()) {
            if (!o->activeInHierarchy_ || !*o->token_) continue;
            if ((found = o->GetComponent<T>())) break;
        }
        if (found) break;
    }
    answer = {lookupEpoch_, found};
    return found;
}

// Calls f(SceneObject&) for each root of `scene` (no parent, not destroyed) in creation order, as
// Scene::roots lists them, without building the list; f must not add or remove objects.
template <class F> void ForEachRoot(const Scene& scene, F&& f) {
    for (auto& o : scene.objects())
        if (!o->transform.parent() && !o->IsDestroyed()) f(*o);
}

template <class T> std::vector<T*> SceneObject::FindAll() {
    std::vector<T*> out;
    for (Scene* s : Scene::Loaded()) {
        for (auto& o : s->objects()) {
            if (!o->activeInHierarchy_ || !*o->token_) continue;
            for (T* c : o->GetComponents<T>())
                out.push_back(c);
        }
    }
    return out;
}

} // namespace engine
