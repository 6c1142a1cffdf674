#pragma once

namespace platform {

// The one instance of T in the process, made on first use. The language
// makes that first use safe from any thread, so no lock is needed. It is
// never destroyed: code that runs while the process exits (other instances'
// teardown, SDL's) may still reach it.
template <class T>
T& singleton() {
    static T* const instance = new T();
    return *instance;
}

}  // namespace platform
