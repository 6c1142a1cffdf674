#include "platform/core/Modal.h"

#include "platform/core/Object.h"

namespace platform {
namespace {

bool within(const Object* o, const Object* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

int depthOf(const Object* o) {
    int depth = 0;
    for (; o->parent(); o = o->parent())
        ++depth;
    return depth;
}

// Whether `a` comes before `b` in the hierarchy (in the order it is drawn),
// neither being inside the other, both under one root.
bool before(const Object* a, const Object* b) {
    int da = depthOf(a), db = depthOf(b);
    for (; da > db; --da)
        a = a->parent();
    for (; db > da; --db)
        b = b->parent();
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    return a->siblingIndex() < b->siblingIndex();
}

bool isOpen(const Object& o) {
    for (size_t i = 0; i < o.componentCount(); ++i)
        if ((o.componentTraitsAt(i) & Component::kModal) && o.component(i)->enabled)
            return true;
    return false;
}

// Whether an open modal in the subtree of `at` covers `object`.
bool coveredFrom(const Object& at, const Object& object) {
    if (!(at.subtreeTraits() & Component::kModal) || !at.activeSelf() || at.destroyed())
        return false;
    if ((at.componentTraits() & Component::kModal) && isOpen(at) && !within(&object, &at) &&
        !within(&at, &object) && before(&object, &at))
        return true;
    for (const auto& child : at.children())
        if (coveredFrom(*child, object))
            return true;
    return false;
}

}  // namespace

bool Modal::covers(const Object& object) {
    const Object* root = &object;
    while (root->parent())
        root = root->parent();
    return coveredFrom(*root, object);
}

}  // namespace platform
