#pragma once

namespace pomtik {

// A scene controller whose navigation a dialog over the scene can hold.
class ISceneManager {
  public:
    virtual ~ISceneManager() = default;
    virtual bool navigationLocked() const = 0;
    virtual void setNavigationLocked(bool) = 0;
};

}  // namespace pomtik
