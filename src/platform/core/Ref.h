#pragma once
#include "platform/core/Handle.h"

namespace platform {

// A weak handle to an object or component. Reads as empty once its target is
// destroyed; callbacks that may outlive their view capture one of these and
// check it instead of holding a bare pointer.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
        : id_(target ? static_cast<const Handleable*>(target)->handleId() : HandleId{}) {}

    T* get() const { return static_cast<T*>(HandleTable::instance().resolve(id_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }
    void reset() { id_ = {}; }

  private:
    HandleId id_;
};

}  // namespace platform
