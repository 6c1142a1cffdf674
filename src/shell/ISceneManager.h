#pragma once
#include <type_traits>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pomtik {

// What a dialog over a scene needs from the scene's controller: a lock that
// keeps the scene's own taps and back key away while the dialog shows.
class ISceneManager {
  public:
    virtual ~ISceneManager() = default;
    virtual bool navigationLocked() const = 0;
    virtual void setNavigationLocked(bool value) = 0;
};

// A weak handle to a scene controller, seen through ISceneManager: it reads
// as empty once the controller's component is destroyed.
class SceneManagerRef {
  public:
    SceneManagerRef() = default;
    SceneManagerRef(std::nullptr_t) {}
    template <class T>
    requires std::is_base_of_v<platform::Component, T> && std::is_base_of_v<ISceneManager, T>
    SceneManagerRef(T* controller) : component_(controller), manager_(controller) {}

    ISceneManager* get() const { return component_ ? manager_ : nullptr; }
    ISceneManager* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    platform::Ref<platform::Component> component_;
    ISceneManager* manager_ = nullptr;
};

}  // namespace pomtik
