#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <unordered_map>

#include "platform/engine/EngineState.h"
#include "platform/engine/Log.h"

namespace engine {

SceneObject::SceneObject(const std::string& n, Scene& scene)
    : name(n), transform(*this), scene_(&scene), token_(std::make_shared<bool>(true)) {}

SceneObject::~SceneObject() {
    *token_ = false;
    dead_ = true;
    LookupsChanged();
    IndexTag(false);
}

namespace {
// Tag -> the objects carrying it, in no particular order. Never freed: objects torn down at exit
// still leave it.
std::unordered_map<std::string, std::vector<SceneObject*>>& TagIndex() {
    static auto* index = new std::unordered_map<std::string, std::vector<SceneObject*>>();
    return *index;
}
// Objects with this tag are left out of the index; searches for it walk the scenes instead.
const char* const kUntagged = "Untagged";
} // namespace

ObjectTag& ObjectTag::operator=(const std::string& value) {
    if (value == value_) return *this;
    // IndexTag reads the current value, so the object must leave the old tag's list before the
    // value changes.
    owner_.IndexTag(false);
    value_ = value;
    owner_.IndexTag(true);
    return *this;
}

void SceneObject::IndexTag(bool add) {
    const std::string& t = tag.value_;
    if (add) {
        if (t == kUntagged) return;
        auto& list = TagIndex()[t];
        tagSlot_ = list.size();
        list.push_back(this);
        return;
    }
    if (tagSlot_ == static_cast<size_t>(-1)) return;
    auto& list = TagIndex()[t];
    // The last entry fills the gap, at constant cost: removing A from [A, B, C] gives [C, B], and
    // C gets slot 0. The object's own slot is reset last because it may itself be the last entry.
    list[tagSlot_] = list.back();
    list[tagSlot_]->tagSlot_ = tagSlot_;
    list.pop_back();
    tagSlot_ = static_cast<size_t>(-1);
}

void SceneObject::Listed() {
    static unsigned long long next = 0;
    listOrder_ = ++next;
    LookupsChanged();
}

std::vector<SceneObject*> SceneObject::TaggedInOrder(const std::string& tag, bool firstOnly) {
    std::vector<SceneObject*> out;
    auto it = TagIndex().find(tag);
    if (it == TagIndex().end() || it->second.empty()) return out;
    const std::vector<Scene*> loaded = Scene::Loaded();
    auto rank = [&loaded](const Scene* s) {
        return static_cast<size_t>(std::find(loaded.begin(), loaded.end(), s) - loaded.begin());
    };
    std::vector<std::pair<size_t, SceneObject*>> found;
    for (SceneObject* o : it->second) {
        if (!o->activeInHierarchy_ || !*o->token_) continue;
        size_t r = rank(o->scene_);
        if (r < loaded.size()) found.emplace_back(r, o);
    }
    auto before = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second->listOrder_ < b.second->listOrder_;
    };
    if (firstOnly) {
        if (!found.empty()) out.push_back(std::min_element(found.begin(), found.end(), before)->second);
        return out;
    }
    std::sort(found.begin(), found.end(), before);
    out.reserve(found.size());
    for (auto& f : found)
        out.push_back(f.second);
    return out;
}

SceneObject& SceneObject::Create(const std::string& name, Transform* parent) {
    auto& st = State();
    // A child joins its parent's scene; a root joins the scene being built, or else the active
    // one.
    Scene* scene = parent ? parent->object().scene_ : (st.building ? st.building : st.active.get());
    if (!scene) {
        // No scene yet (tests that work without one): make an anonymous active scene.
        st.active = std::make_unique<Scene>();
        st.active->name_ = "Untitled";
        scene = st.active.get();
    }
    auto obj = std::unique_ptr<SceneObject>(new SceneObject(name, *scene));
    SceneObject& ref = *obj;
    scene->objects_.push_back(std::move(obj));
    ref.Listed();
    if (parent) {
        ref.transform.parent_ = parent;
        parent->children_.push_back(&ref.transform);
        // An object made under an inactive parent starts out inactive in the hierarchy, while
        // activeSelf_ is left alone.
        ref.activeInHierarchy_ = parent->object().activeInHierarchy_;
    }
    return ref;
}

void SceneObject::AttachComponent(std::unique_ptr<Component> c, unsigned mask) {
    Component& ref = *c;
    ref.object_ = this;
    ref.hookMask_ = mask;
    components_.push_back(std::move(c));
    LookupsChanged();
    auto& st = State();
    ref.serial_ = ++st.nextSerial; // its hook entries join the lists once it is woken
    HookEntry e{&ref, ref.token_, ref.serial_};
    if (Engine::Get().IsBuilding()) {
        ref.awaitingWake_ = true;
        st.pendingWake.push_back(e);
    } else {
        ComponentAccess::Wake(ref);
    }
}

void SceneObject::RemoveComponent(Component& component) {
    for (auto it = components_.begin(); it != components_.end(); ++it) {
        if (it->get() != &component) continue;
        LookupsChanged();
        ComponentAccess::Kill(component);
        State().componentGraveyard.push_back(std::move(*it));
        components_.erase(it);
        return;
    }
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive();
}

void SceneObject::RefreshActive() {
    const bool want = activeSelf_ && (!transform.parent_ || transform.parent_->object().activeInHierarchy_);
    if (want == activeInHierarchy_) return;
    activeInHierarchy_ = want;
    LookupsChanged();
    // Snapshot: hooks may add components or children. The snapshots of every RefreshActive under way
    // share one stack (by index: a nested call may grow it), so waking a figure of dozens of objects
    // allocates nothing per object.
    static std::vector<void*> stack;
    const size_t base = stack.size();
    // Each component, and below each child, is read once and lies anywhere on the heap: they are
    // fetched as they are listed, ahead of their turn.
    for (auto& c : components_) {
        __builtin_prefetch(c.get());
        stack.push_back(c.get());
    }
    const size_t kidsAt = stack.size();
    for (size_t i = base; i < kidsAt; ++i) {
        // Destroyed by an earlier hook of this walk: its memory stays until the frame ends, and its
        // own flag says so without a visit to its life token.
        auto* c = static_cast<Component*>(stack[i]);
        if (c->destroyed_) continue;
        if (want) {
            if (!c->created_) {
                if (!c->awaitingWake_) ComponentAccess::Wake(*c);
            } else if (!c->destroyed_) {
                ComponentAccess::SetLive(*c, c->enabled_);
            }
        } else {
            if (c->created_) ComponentAccess::SetLive(*c, false);
            ComponentAccess::StopTimed(*c);
        }
    }
    stack.resize(base);
    for (Transform* k : transform.children_) {
        k->PrefetchFrameData();
        stack.push_back(k);
    }
    const size_t end = stack.size();
    for (size_t i = base; i < end; ++i)
        static_cast<Transform*>(stack[i])->object().RefreshActive();
    stack.resize(base);
}

void SceneObject::ChangeParent(Transform* parent) {
    LookupsChanged();
    transform.Detach();
    if (parent) {
        transform.parent_ = parent;
        parent->children_.push_back(&transform);
        transform.Touch();
        if (parent->object().scene_ != scene_) {
            // Moving between scenes: the object (and its subtree) changes owner.
            std::vector<SceneObject*> subtree{this};
            for (size_t i = 0; i < subtree.size(); ++i)
                for (Transform* k : subtree[i]->transform.children_)
                    subtree.push_back(&k->object());
            Scene* to = parent->object().scene_;
            for (SceneObject* o : subtree) {
                auto& from = o->scene_->objects_;
                auto it = std::find_if(from.begin(), from.end(), [o](auto& p) { return p.get() == o; });
                if (it != from.end()) {
                    to->objects_.push_back(std::move(*it));
                    from.erase(it);
                    o->Listed();
                }
                o->scene_ = to;
            }
        }
    }
    RefreshActive();
}

void SceneObject::Destroy(SceneObject& object) {
    // Repeated requests queue the object once. The queue holds a Ref, which tests false if the
    // object dies before its turn.
    if (object.destroyPending_ || object.IsDestroyed()) return;
    object.destroyPending_ = true;
    State().destroyQueue.push_back(Ref<SceneObject>(object));
}

void SceneObject::DestroyNow(SceneObject& object) {
    if (object.IsDestroyed()) return;
    auto& st = State();
    const bool outermost = st.destroyDepth == 0;
    ++st.destroyDepth;
    // Children first (depth first), so a parent's OnDestroy still sees a consistent object.
    std::vector<Transform*> kids = object.transform.children_;
    for (Transform* k : kids)
        DestroyNow(k->object());
    std::vector<Component*> comps;
    for (auto& c : object.components_)
        comps.push_back(c.get());
    for (Component* c : comps)
        ComponentAccess::Kill(*c);
    object.transform.Detach();
    *object.token_ = false;
    object.dead_ = true;
    if (object.scene_ != st.tearingDown) {
        ++st.unswept;
        st.firstUnswept = std::min(st.firstUnswept, object.listOrder_);
    }
    LookupsChanged();
    --st.destroyDepth;
    if (outermost) TakeOutDestroyed(object.scene_);
}

// Holds the depth above 0, so that each DestroyNow in the batch skips its own pass and
// EndDestroyBatch makes a single one. The two calls must be paired.
void SceneObject::BeginDestroyBatch() {
    ++State().destroyDepth;
}

void SceneObject::EndDestroyBatch() {
    auto& st = State();
    // An unmatched end does nothing. No scene is passed, as the pass visits the active, persistent
    // and building scenes anyway.
    if (st.destroyDepth > 0 && --st.destroyDepth == 0) TakeOutDestroyed(nullptr);
}

void SceneObject::TakeOutDestroyed(Scene* scene) {
    // One pass per scene takes out of the lists every object destroyed since the last pass (a subtree
    // and whatever its OnDestroy hooks destroyed, or a whole frame's deferred destroys), keeping the
    // others in creation order; removing them one at a time cost a search and a shift of the list per
    // object. A scene being torn down keeps its dead objects until it goes as a whole.
    auto& st = State();
    LookupsChanged();
    Scene* scenes[] = {scene, st.active.get(), st.persistent.get(), st.building};
    for (size_t i = 0; i < std::size(scenes); ++i) {
        Scene* s = scenes[i];
        if (!s || s == st.tearingDown || std::find(scenes, scenes + i, s) != scenes + i) continue;
        // A list is in creation order (an object moved in from another scene is listed anew at its
        // end): the objects before the first one destroyed since the last pass are all alive.
        auto& list = s->objects_;
        auto it =
            std::lower_bound(list.begin(), list.end(), st.firstUnswept,
                             [](const auto& o, unsigned long long order) { return o->listOrder_ < order; });
        auto keep = it;
        for (; it != list.end() && st.unswept > 0; ++it) {
            if (!(*it)->dead_) {
                if (keep != it) *keep = std::move(*it);
                ++keep;
            } else {
                st.objectGraveyard.push_back(std::move(*it));
                --st.unswept;
            }
        }
        // Every dead object has been met: the rest are alive. The emptied slots [keep, it) close up.
        list.CloseGap(keep, it);
    }
    st.unswept = 0;
    st.firstUnswept = EngineState::kNoneUnswept;
}

SceneObject* SceneObject::FindByTag(const std::string& tag) {
    // The index answers for real tags. The walk below gives the same order for untagged objects:
    // the active scene before the persistent one, each in list order.
    if (tag != kUntagged) {
        auto found = TaggedInOrder(tag, true);
        return found.empty() ? nullptr : found.front();
    }
    for (Scene* s : Scene::Loaded())
        for (auto& o : s->objects())
            if (o->activeInHierarchy_ && *o->token_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> SceneObject::FindAllByTag(const std::string& tag) {
    if (tag != kUntagged) return TaggedInOrder(tag, false);
    std::vector<SceneObject*> out;
    for (Scene* s : Scene::Loaded())
        for (auto& o : s->objects())
            if (o->activeInHierarchy_ && *o->token_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// Names are not indexed, so this walks the loaded scenes. Among active objects sharing a name, one
// in the active scene wins over a persistent one, then the earliest listed.
SceneObject* SceneObject::FindByName(const std::string& name) {
    for (Scene* s : Scene::Loaded())
        for (auto& o : s->objects())
            if (o->activeInHierarchy_ && *o->token_ && o->name == name) return o.get();
    return nullptr;
}

void SceneObject::KeepAcrossScenes(SceneObject& object) {
    auto& st = State();
    if (object.transform.parent_) {
        LogWarning("KeepAcrossScenes: " + object.name + " is not a root object; it is detached first");
        object.transform.SetParent(nullptr, true);
    }
    LookupsChanged();
    if (!st.persistent) {
        st.persistent = std::make_unique<Scene>();
        st.persistent->name_ = "KeepAcrossScenes";
        st.persistent->persistent_ = true;
    }
    if (object.scene_ == st.persistent.get()) return;
    std::vector<SceneObject*> subtree{&object};
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Transform* k : subtree[i]->transform.children_)
            subtree.push_back(&k->object());
    for (SceneObject* o : subtree) {
        auto& from = o->scene_->objects_;
        auto it = std::find_if(from.begin(), from.end(), [o](auto& p) { return p.get() == o; });
        if (it != from.end()) {
            st.persistent->objects_.push_back(std::move(*it));
            from.erase(it);
            o->Listed();
        }
        o->scene_ = st.persistent.get();
    }
}

} // namespace engine
