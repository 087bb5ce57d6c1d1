#pragma once

#include <type_traits>
#include <utility>

namespace platform {

// A hook: a method and the object to call it on, empty until set. Everything
// that goes upward in the game (a menu reporting a selection, the player
// asking for a repaint) goes through one.
//
// Calling a hook reads the method and the object before the call is made, so
// a handler may replace the hook or delete the object that holds it; the
// caller must touch nothing of itself after the call returns.
template <typename Signature>
class Hook;

template <typename R, typename... Args>
class Hook<R(Args...)> {
public:
    Hook() = default;

    // Hook<void(int)>::Bind<&TMainForm::OnSelect>(this)
    template <auto Method, typename T>
    static Hook Bind(T* object) {
        Hook h;
        h.Object = object;
        h.Thunk = [](void* o, Args... args) -> R {
            return (static_cast<T*>(o)->*Method)(std::forward<Args>(args)...);
        };
        return h;
    }

    // For callers that are not methods (tests, small adapters): a plain
    // function that gets the context back.
    static Hook Function(void* context, R (*function)(void*, Args...)) {
        Hook h;
        h.Object = context;
        h.Thunk = function;
        return h;
    }

    bool Assigned() const { return Thunk != nullptr; }
    explicit operator bool() const { return Assigned(); }
    void Clear() { *this = Hook(); }

    // Calls the hook; an empty hook does nothing (and returns R's default).
    R operator()(Args... args) const {
        const auto thunk = Thunk;
        void* const object = Object;
        if (!thunk) {
            if constexpr (!std::is_void_v<R>) return R{};
            else return;
        }
        return thunk(object, std::forward<Args>(args)...);
    }

    friend bool operator==(const Hook& a, const Hook& b) { return a.Object == b.Object && a.Thunk == b.Thunk; }

private:
    void* Object = nullptr;
    R (*Thunk)(void*, Args...) = nullptr;
};

} // namespace platform
