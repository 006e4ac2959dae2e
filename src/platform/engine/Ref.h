#pragma once
// Weak handles to scene objects and components. A handle tests false once its target is destroyed
// (or removed), so lists of members can simply skip the dead ones. Never keep a raw pointer across
// frames: keep a Ref.
#include <memory>
#include <type_traits>

namespace engine {

// Shared "is alive" flag of one object or component; cleared when the target dies.
using LifeToken = std::shared_ptr<bool>;

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // From a live target (anything with LifeTokenOf(), i.e. SceneObject or a Component).
    Ref(T* target) : ptr_(target), token_(target ? target->LifeTokenOf() : LifeToken()) {}
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr_(other.Raw()), token_(other.Token()) {}

    bool IsAlive() const { return ptr_ && token_ && *token_; }
    explicit operator bool() const { return IsAlive(); }
    // The target, or nullptr once it is dead.
    T* get() const { return IsAlive() ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    bool operator==(const Ref& o) const { return ptr_ == o.ptr_; }
    bool operator==(const T* p) const { return ptr_ == p; }

    // For conversions between handle types; not for use by game code.
    T* Raw() const { return ptr_; }
    const LifeToken& Token() const { return token_; }

private:
    T* ptr_ = nullptr;
    LifeToken token_;
};

} // namespace engine
