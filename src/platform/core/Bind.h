#pragma once
#include <functional>
#include <utility>

#include "platform/core/Ref.h"

namespace platform {

// A callback that calls `method` on `target` for as long as the target
// exists, and does nothing once it is destroyed: what an animation event, a
// button or a download hands back to a component that may be gone by then.
//
//   button->onClick.add(bindWeak(controller, &HomeSceneManager::OnSettingsPressed));
template <class T, class C, class R, class... Args>
std::function<void(Args...)> bindWeak(T* target, R (C::*method)(Args...)) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target");
    Ref<T> ref = target;
    return [ref, method](Args... args) {
        if (T* t = ref.get())
            (t->*method)(std::forward<Args>(args)...);
    };
}

// The same for a handler that is not a member: `f(target, args...)` runs only
// while the target exists.
template <class T, class F>
auto bindWeak(T* target, F f) {
    Ref<T> ref = target;
    return [ref, f = std::move(f)](auto&&... args) {
        if (T* t = ref.get())
            f(*t, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace platform
