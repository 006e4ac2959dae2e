#pragma once
// Scene wiring: the references a component reads that the content of its scene (or template) sets:
// partner components, UI elements, templates, clips. They are scene data, not run-time state, so a
// reference left unset is a programmer's error: it must stop the game in a test, never quietly turn a
// feature off.
//
// A component names such references by overriding Component::ListWiring. The engine checks them with
// PW_ASSERT when the scene or template that made the component has been built (before any OnCreate),
// and for a component added outside a build, before its Start; the code that reads them then uses them
// without a test. References that may be missing at run time (an object destroyed mid-level, a partner
// the game allows to be absent, a service not initialised, a part that tests build alone on purpose)
// are not listed: their readers test them.
//
// The scene-wiring test builds every scene and lists what is unset (UnsetReferences).
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Ref.h"

namespace engine {

class Component;

class Wiring {
public:
    template <class T> void Need(const char* field, const Ref<T>& ref) { Add(field, ref.IsAlive()); }
    template <class T> void Need(const char* field, const std::shared_ptr<T>& p) { Add(field, p != nullptr); }
    // A list that the scene fills: not empty, and every entry set.
    template <class T> void NeedAll(const char* field, const std::vector<T>& list) {
        bool set = !list.empty();
        for (const T& e : list)
            set = set && static_cast<bool>(e);
        Add(field, set);
    }
    void Need(const char* field, bool set) { Add(field, set); }

    // The fields found unset, in the order they were named.
    const std::vector<std::string>& unset() const { return unset_; }
    // How many fields were named, set or not.
    int named() const { return named_; }

private:
    void Add(const char* field, bool set) {
        ++named_;
        if (!set) unset_.emplace_back(field);
    }
    std::vector<std::string> unset_;
    int named_ = 0;
};

// The references `c` lists that are unset, each as "Type.field" (the component's class name).
std::vector<std::string> UnsetReferences(const Component& c);
// The component's class name, as the wiring messages give it.
std::string ComponentTypeName(const Component& c);
// Asserts (PW_ASSERT) that every reference `c` lists is set; the message names the component's object,
// its class and the field. Does nothing when assertions are compiled out.
void AssertWired(const Component& c);

} // namespace engine
