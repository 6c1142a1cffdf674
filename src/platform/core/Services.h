#pragma once
#include <memory>
#include <utility>

#include "platform/core/Ref.h"

namespace platform {

// Process-wide state lives in one holder, in one of four kinds, and one call,
// resetServices(), puts all of it back as a fresh process has it. The tests'
// harness makes that call between tests, so no test puts a static back by
// hand. A class's accessor (`X::instance()`) stays its public face and is a
// thin one over the holder.
//
//   service<T>()    a plain service, made on first use and held here; a reset
//                   drops it, and the next use makes a fresh one. One that
//                   needs more than `new T()` is put in with install<T>() by
//                   its accessor or by the app (or the harness) at start-up.
//   live<T>()       the one live component T, as a Ref: the component (or the
//                   accessor that makes it) sets it, and it reads empty once
//                   the component is destroyed; a reset forgets it.
//   ResetStep       puts back a static value that keeps a name of its own (a
//                   class's static member), defined next to that value.
//   singleton<T>()  the engine's own tables (handles, scenes, routines, the
//                   renderer, ...), which code running while the process
//                   exits may still reach: made on first use, never
//                   destroyed. Their reset is FrameLoop::reset(), which
//                   resetServices() runs first.
//
// service, live and ResetStep belong to the main thread, like the objects
// they hold, and take no lock. singleton<T>() may be reached from any thread:
// the language makes its first use safe.
void resetServices();

// Drops the held T alone, as a restart of the app would: the next use makes a
// fresh one.
template <class T>
void dropService();

struct ResetStep {
    explicit ResetStep(void (*step)());
};

namespace detail {

void addResetStep(void (*step)());

template <class T>
std::unique_ptr<T>& held() {
    static std::unique_ptr<T> service;
    static const bool registered = (addResetStep([] { held<T>().reset(); }), true);
    (void)registered;
    return service;
}

}  // namespace detail

template <class T>
T& service() {
    auto& held = detail::held<T>();
    if (!held)
        held.reset(new T());  // new, not make_unique: T may keep its constructor private
    return *held;
}

template <class T>
T& install(std::unique_ptr<T> made) {
    auto& held = detail::held<T>();
    held = std::move(made);
    return *held;
}

// The held T, or nullptr when none is made or installed.
template <class T>
T* installed() {
    return detail::held<T>().get();
}

template <class T>
void dropService() {
    detail::held<T>().reset();
}

template <class T>
Ref<T>& live() {
    static Ref<T> component;
    static const bool registered = (detail::addResetStep([] { live<T>().reset(); }), true);
    (void)registered;
    return component;
}

template <class T>
T& singleton() {
    static T* const instance = new T();
    return *instance;
}

}  // namespace platform
