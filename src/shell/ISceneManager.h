#pragma once

namespace pomtik {

class ISceneManager {
  public:
    virtual ~ISceneManager() = default;
    virtual bool navigationLocked() const = 0;
    virtual void setNavigationLocked(bool) = 0;
};

}  // namespace pomtik
