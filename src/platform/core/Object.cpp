/*
 * Builds and edits the tree of objects and runs the per-frame passes over it. Attaching a
 * component or moving a subtree raises hook, trait and start bits on the ancestors, and the passes
 * read the hook and start bits to leave out branches with nothing to run. A new parent or sibling
 * index asked for during a pass is queued with SceneManager, which also takes the requests for
 * destruction. World-space values are not stored: each query walks the parents and combines their
 * local ones.
 */
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace platform {

Object::Object(std::string n) : name(std::move(n)) {}

Object::~Object() = default;

Object* Object::create(const std::string& name, Object* parent) {
    if (!parent)
        parent = SceneManager::instance().currentRoot();
    auto obj = std::make_unique<Object>(name);
    Object* raw = obj.get();
    raw->parent_ = parent;
    // A new object has no components yet, so the ancestors' bits need no change here; attach
    // raises them later.
    parent->children_.push_back(std::move(obj));
    return raw;
}

Object* Object::Instantiate(const Object& original, Object* parent) {
    Object* copy = create(original.name, parent);
    copy->localPosition = original.localPosition;
    copy->localScale = original.localScale;
    copy->localRotation = original.localRotation;
    copy->color = original.color;
    copy->alpha = original.alpha;
    copy->tag = original.tag;
    copy->layer = original.layer;
    // Set directly, so copying calls neither OnEnable nor OnDisable.
    copy->active_ = original.active_;
    for (auto& e : original.components_) {
        auto c = e.component->clone();
        // Cleared whatever clone() gave, so that Start runs for the copy too. Trait and hook bits
        // are not copied either: attach builds them again.
        c->started_ = false;
        copy->attach(std::move(c), e.type, e.hooks);
    }
    for (auto& ch : original.children_)
        Instantiate(*ch, copy);
    return copy;
}

void Object::Destroy(Object* object) {
    if (object)
        SceneManager::instance().destroyLater(object);
}

void Object::DontDestroyOnLoad(Object* object) {
    if (object)
        SceneManager::instance().dontDestroyOnLoad(object);
}

void Object::attach(std::unique_ptr<Component> c, std::type_index type, unsigned hooks) {
    c->object_ = this;
    traits_ |= c->traits();
    markSubtreeTraits(c->traits());
    hooks_ |= hooks;
    startPending_ = true;
    markSubtreeHooks(hooks | kStartPending);
    // Read before c is moved into the entry, which leaves c null.
    const unsigned traits = c->traits();
    components_.push_back({type, std::move(c), hooks, traits});
}

// Climbs until an object already has every bit of h. Stopping there is right because a bit set on
// an object is set on its ancestors too; code that clears bits or moves objects must keep this so.
void Object::markSubtreeHooks(unsigned h) {
    for (Object* o = this; o && (o->subtreeHooks_ & h) != h; o = o->parent_)
        o->subtreeHooks_ |= h;
}

void Object::markSubtreeTraits(unsigned t) {
    for (Object* o = this; o && (o->subtreeTraits_ & t) != t; o = o->parent_)
        o->subtreeTraits_ |= t;
}

// Passes ownership to the caller, or returns null if `child` is not a direct child. The old
// ancestors keep their subtree bits, which costs the passes some needless visits but skips no
// hook.
std::unique_ptr<Object> Object::detachChild(Object* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [child](const auto& p) { return p.get() == child; });
    if (it == children_.end())
        return nullptr;
    auto owned = std::move(*it);
    children_.erase(it);
    owned->parent_ = nullptr;
    return owned;
}

void Object::setParent(Object* newParent) {
    auto& scenes = SceneManager::instance();
    // The root is chosen at the time of the call, not when a queued move runs.
    if (!newParent)
        newParent = scenes.currentRoot();
    if (scenes.inPass()) {
        // Weak Refs, because either object may be gone when the pass ends; the move is then
        // dropped.
        scenes.afterPass([self = Ref<Object>(this), to = Ref<Object>(newParent)] {
            if (self && to)
                self->moveUnder(to.get());
        });
        return;
    }
    moveUnder(newParent);
}

void Object::moveUnder(Object* newParent) {
    // A root (a scene's or a detached one) is owned by no parent to move from.
    if (!parent_ || newParent == parent_ || newParent == this)
        return;
    for (Object* p = newParent; p; p = p->parent_)
        if (p == this)
            return;  // would make a cycle
    // `owned` keeps the object alive between the two child lists. detachChild clears its parent_,
    // so that is set afterwards.
    auto owned = parent_->detachChild(this);
    parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
    // Without these bits on the new ancestors, the passes would not go down to the moved subtree.
    newParent->markSubtreeTraits(subtreeTraits_ | traits_);
    newParent->markSubtreeHooks(subtreeHooks_ | hooks_);
}

size_t Object::siblingIndex() const {
    if (!parent_)
        return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this)
            return i;
    return 0;
}

void Object::setSiblingIndex(size_t index) {
    auto& scenes = SceneManager::instance();
    if (scenes.inPass()) {
        scenes.afterPass([self = Ref<Object>(this), index] {
            if (self)
                self->moveToIndex(index);
        });
        return;
    }
    moveToIndex(index);
}

void Object::moveToIndex(size_t index) {
    if (!parent_)
        return;
    auto& v = parent_->children_;
    size_t from = siblingIndex();
    // The index is the final position: in A, B, C, D, moving A to 2 gives B, C, A, D. One past the
    // end is cut to the last place, so 9 becomes 3 here. The list holds at least this object, so
    // size() - 1 cannot wrap.
    index = std::min(index, v.size() - 1);
    auto owned = std::move(v[from]);
    v.erase(v.begin() + static_cast<long>(from));
    v.insert(v.begin() + static_cast<long>(index), std::move(owned));
}

// Takes one name per level: "Panel/Title" looks for Panel among the children, then for Title among
// Panel's. The first child with a matching name is taken with no turning back, so if it lacks the
// rest of the path the result is null, even when a later sibling of the same name has it. Children
// marked for destruction are passed over.
Object* Object::find(const std::string& path) const {
    const Object* at = this;
    size_t start = 0;
    while (at && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Object* next = nullptr;
        for (auto& ch : at->children_)
            if (ch->name == part && !ch->pendingDestroy_) {
                next = ch.get();
                break;
            }
        at = next;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return const_cast<Object*>(at);
}

// A branch is searched to its end before the next sibling, so a match deep under the first child
// wins over a direct child further on.
Object* Object::findDeep(const std::string& childName) const {
    for (auto& ch : children_) {
        if (ch->pendingDestroy_)
            continue;
        if (ch->name == childName)
            return ch.get();
        if (Object* found = ch->findDeep(childName))
            return found;
    }
    return nullptr;
}

bool Object::activeInHierarchy() const {
    for (const Object* o = this; o; o = o->parent_)
        if (!o->active_)
            return false;
    return true;
}

void Object::setActive(bool active) {
    if (active_ == active)
        return;
    // Under an inactive ancestor the flag changes but the effective state does not, so no
    // component is told.
    bool wasActive = activeInHierarchy();
    active_ = active;
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive)
        propagateActive(nowActive);
}

void Object::propagateActive(bool nowActive) {
    if (!nowActive)
        RoutineScheduler::instance().stopAllOf(*this);
    for (auto& e : components_) {
        if (nowActive)
            e.component->OnEnable();
        else
            e.component->OnDisable();
    }
    // A child switched off itself was inactive before and stays so; it is left out with everything
    // below it.
    for (auto& ch : children_)
        if (ch->active_)
            ch->propagateActive(nowActive);
}

// Each level scales, then rotates, then offsets. With scale 2, rotation 90 and position (10, 0),
// the point (1, 0) becomes (2, 0), then (0, 2), then (10, 2), up to rounding.
Vec2 Object::transformPoint(Vec2 p) const {
    for (const Object* o = this; o; o = o->parent_) {
        p = p * o->localScale;
        if (o->localRotation != 0) {
            float r = o->localRotation * std::numbers::pi_v<float> / 180.0f;
            float c = std::cos(r), s = std::sin(r);
            p = {p.x * c - p.y * s, p.x * s + p.y * c};
        }
        p += o->localPosition;
    }
    return p;
}

Vec2 Object::inverseTransformPoint(Vec2 p) const {
    // The root's transform is undone first, this object's last.
    if (parent_)
        p = parent_->inverseTransformPoint(p);
    // This level's steps undone in reverse order: offset, rotation, scale.
    p = p - localPosition;
    if (localRotation != 0) {
        float r = -localRotation * std::numbers::pi_v<float> / 180.0f;
        float c = std::cos(r), s = std::sin(r);
        p = {p.x * c - p.y * s, p.x * s + p.y * c};
    }
    // A zero scale cannot be undone, so that axis gives 0 instead of a division by zero.
    return {localScale.x != 0 ? p.x / localScale.x : 0, localScale.y != 0 ? p.y / localScale.y : 0};
}

Vec2 Object::worldPosition() const {
    // An object's own scale and rotation do not move its origin, so only the parents' transforms
    // apply.
    return parent_ ? parent_->transformPoint(localPosition) : localPosition;
}

void Object::setWorldPosition(Vec2 p) {
    localPosition = parent_ ? parent_->inverseTransformPoint(p) : p;
}

Vec2 Object::worldScale() const {
    Vec2 s{1, 1};
    for (const Object* o = this; o; o = o->parent_)
        s = s * o->localScale;
    return s;
}

float Object::worldRotation() const {
    float r = 0;
    for (const Object* o = this; o; o = o->parent_)
        r += o->localRotation;
    return r;
}

// Starts from the local values and applies one parent per turn. Adding 0.0f to the rotation turns
// -0 into 0, as worldRotation() does by summing from 0.
Object::WorldPose Object::worldPose() const {
    // The same operations in the same order as the four separate walks, so
    // the results are the same to the bit.
    WorldPose pose{localPosition, localScale, 0.0f + localRotation, alpha};
    for (const Object* o = parent_; o; o = o->parent_) {
        pose.position = pose.position * o->localScale;
        if (o->localRotation != 0) {
            float r = o->localRotation * std::numbers::pi_v<float> / 180.0f;
            float c = std::cos(r), s = std::sin(r);
            pose.position = {pose.position.x * c - pose.position.y * s,
                             pose.position.x * s + pose.position.y * c};
        }
        pose.position += o->localPosition;
        pose.scale = pose.scale * o->localScale;
        pose.rotation += o->localRotation;
        pose.alpha *= o->alpha;
    }
    return pose;
}

float Object::worldAlpha() const {
    float a = 1;
    for (const Object* o = this; o; o = o->parent_)
        a *= o->alpha;
    return a;
}

// The passes walk children by index: objects made during a pass are appended
// and run in the same pass; removals only happen at the end of the frame. A
// pass goes down only into subtrees with a component that has its hook, or
// one still to start (Start runs in the first pass to reach it, in tree
// order, as before any of its hooks).
void Object::startPending() {
    bool waiting = false;
    // By index with the size read each turn, because Start may add components: the vector may move
    // its entries, and the new ones are reached by this same loop.
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].component.get();
        if (!c->started_ && c->enabled) {
            // Set before the call, so that Start is not run again if it leads back here.
            c->started_ = true;
            c->Start();
        }
        // A disabled component starts once it is enabled again.
        waiting = waiting || !components_[i].component->started_;
    }
    startPending_ = waiting;
}

// Runs after the children's pass, when they have settled their own bits. A child that is inactive
// or has a disabled component waiting keeps its bit, and so this object keeps its own and later
// passes still look there.
void Object::settleStartPending() {
    if (!(subtreeHooks_ & kStartPending) || startPending_)
        return;
    for (const auto& ch : children_)
        if (ch->subtreeHooks_ & kStartPending)
            return;
    subtreeHooks_ &= ~kStartPending;
}

void Object::runUpdate() {
    if (!active_ || pendingDestroy_)
        return;
    if (startPending_)
        startPending();
    if (hooks_ & kUpdateHook) {
        for (size_t i = 0; i < components_.size(); ++i) {
            if (!(components_[i].hooks & kUpdateHook))
                continue;
            Component* c = components_[i].component.get();
            // Checked anew for each component, since an earlier Update may have disabled it or
            // switched the object off. One added by an earlier Update has not started and waits
            // for a later pass.
            if (c->enabled && c->started_ && active_)
                c->Update();
        }
    }
    if (!(subtreeHooks_ & (kUpdateHook | kStartPending)))
        return;
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->runUpdate();
    settleStartPending();
}

void Object::runFixedUpdate() {
    if (!active_ || pendingDestroy_)
        return;
    if (startPending_)
        startPending();
    if (hooks_ & kFixedUpdateHook) {
        for (size_t i = 0; i < components_.size(); ++i) {
            if (!(components_[i].hooks & kFixedUpdateHook))
                continue;
            Component* c = components_[i].component.get();
            if (c->enabled && active_)
                c->FixedUpdate();
        }
    }
    if (!(subtreeHooks_ & (kFixedUpdateHook | kStartPending)))
        return;
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->runFixedUpdate();
    settleStartPending();
}

// Calls no Start and ignores kStartPending: a component not yet started gets no LateUpdate until
// an update or fixed pass has started it.
void Object::runLateUpdate() {
    if (!active_ || pendingDestroy_)
        return;
    if (hooks_ & kLateUpdateHook) {
        for (size_t i = 0; i < components_.size(); ++i) {
            if (!(components_[i].hooks & kLateUpdateHook))
                continue;
            Component* c = components_[i].component.get();
            if (c->enabled && c->started_ && active_)
                c->LateUpdate();
        }
    }
    if (!(subtreeHooks_ & kLateUpdateHook))
        return;
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->runLateUpdate();
}

void Object::notifyDestroy() {
    // Mark the whole subtree first, so a handler that destroys a child of a
    // dying object does not queue it a second time.
    markDestroyed();
    callOnDestroy();
}

// Flags the subtree and stops its routines before the first OnDestroy is called.
void Object::markDestroyed() {
    pendingDestroy_ = true;
    RoutineScheduler::instance().stopAllOf(*this);
    for (auto& ch : children_)
        ch->markDestroyed();
}

// Parents are told before their children, and inactive objects and disabled or unstarted
// components are told too. Nothing is freed here.
void Object::callOnDestroy() {
    for (size_t i = 0; i < components_.size(); ++i)
        components_[i].component->OnDestroy();
    for (size_t i = 0; i < children_.size(); ++i)
        children_[i]->callOnDestroy();
}

}  // namespace platform
