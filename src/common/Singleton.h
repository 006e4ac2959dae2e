#pragma once
// A self-creating single-instance component base. `Instance()` returns the live instance, else the
// first active component of type T in the loaded scenes, else a new object (named after T's full
// type name) with a T added. On creation, a second T destroys its own object. The base does not keep
// its object across scene loads. A deriving class that overrides OnCreate calls Singleton<T>::OnCreate.
#include <string>

#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"

namespace Quorvex {

std::string FullTypeName(const char* mangled);

template <class T> class Singleton : public engine::Component {
public:
    static T& Instance() {
        if (T* live = _instance.get()) return *live;
        if (T* found = engine::SceneObject::FindFirst<T>()) {
            _instance = found;
            return *found;
        }
        auto& obj = engine::SceneObject::Create(FullTypeName(typeid(T).name()));
        T& created = obj.template AddComponent<T>(); // its OnCreate stores it
        _instance = &created;
        return created;
    }
    static bool HasInstance() { return _instance.IsAlive(); }

    void OnCreate() override {
        T* self = static_cast<T*>(this);
        if (!_instance.IsAlive())
            _instance = self;
        else if (_instance.get() != self)
            engine::SceneObject::Destroy(object());
    }

protected:
    static inline engine::Ref<T> _instance;
};

} // namespace Quorvex
