#pragma once

namespace platform {

// A member that a copy of its owner does not take over: the copy starts with
// a fresh T. A component keeps its run-time state in one, so the default copy
// constructor copies its settings and nothing else (Object::Instantiate
// copies components).
template <class T>
class FreshOnCopy {
  public:
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) {}
    FreshOnCopy& operator=(const FreshOnCopy&) = delete;

    T& operator*() { return value_; }
    const T& operator*() const { return value_; }
    T* operator->() { return &value_; }
    const T* operator->() const { return &value_; }

  private:
    T value_{};
};

}  // namespace platform
