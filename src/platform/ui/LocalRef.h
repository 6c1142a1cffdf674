#pragma once
#include <type_traits>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace platform {

// A reference from a component to a part of its own object's subtree (a
// slider's fill, a scroll view's content) that survives copying: a copy made
// from a template finds the matching part of its own copy by the same child
// positions, instead of reaching into the template.
template <class T>
class LocalRef {
  public:
    void set(const Object& owner, T* target) {
        ref_ = target;
        path_.clear();
        inside_ = false;
        if (!target)
            return;
        const Object* at = objectOf(target);
        for (; at && at != &owner; at = at->parent())
            path_.insert(path_.begin(), at->siblingIndex());
        inside_ = at == &owner;
    }

    T* get(const Object& owner) const {
        T* target = ref_.get();
        if (!inside_ || (target && isUnder(objectOf(target), owner)))
            return target;
        // A copy still points into its template: take the same part of ours.
        const Object* at = &owner;
        for (size_t i : path_)
            if (!(at = at->child(i)))
                return nullptr;
        T* mine = componentOrObject(const_cast<Object*>(at));
        ref_ = mine;
        return mine;
    }

  private:
    static const Object* objectOf(T* t) {
        if constexpr (std::is_same_v<T, Object>)
            return t;
        else
            return t->objectPtr();
    }
    static T* componentOrObject(Object* o) {
        if constexpr (std::is_same_v<T, Object>)
            return o;
        else
            return o->getComponent<T>();
    }
    static bool isUnder(const Object* o, const Object& owner) {
        for (; o; o = o->parent())
            if (o == &owner)
                return true;
        return false;
    }

    mutable Ref<T> ref_;
    std::vector<size_t> path_;
    bool inside_ = false;
};

}  // namespace platform
