#pragma once
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// A node of a scene: a name, a transform, components and ordered children.
// An object owns its components and children. Destroy() is deferred to the end
// of the frame, so a handler may destroy its own object.
class Object : public Handleable {
  public:
    explicit Object(std::string name = "Object");
    ~Object() override;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Makes an object under `parent`, or at the root of the active scene.
    static Object* create(const std::string& name, Object* parent = nullptr);
    // Copies `original` with its components and children into `parent`
    // (the active scene's root when null). The copy's components start anew.
    static Object* Instantiate(const Object& original, Object* parent = nullptr);
    // Marks for destruction at the end of the frame (children go with it).
    static void Destroy(Object* object);
    // Keeps the object (a root object) when the active scene is replaced.
    // Asked for during an update walk, the move waits for the walk's end.
    static void DontDestroyOnLoad(Object* object);

    std::string name;
    // Local transform, relative to the parent.
    Vec2 localPosition;
    Vec2 localScale{1, 1};
    float localRotation = 0;  // degrees, counter-clockwise
    // Tint of this object's own drawings; `alpha` fades this object and all below it.
    Color color;
    float alpha = 1;
    // Free label for queries and collision tags.
    std::string tag;
    // 0..31; colliders take it as their collision filter bit.
    int layer = 0;

    // --- hierarchy ---
    Object* parent() const { return parent_; }
    // Moves the object to the end of `newParent`'s children (the active
    // scene's root when null). During an update walk the move, like a new
    // sibling index, waits for the walk's end: until then the object keeps
    // its place, so the walk neither skips a sibling nor visits it twice.
    void setParent(Object* newParent);
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    // A direct child by name, or a path such as "Panel/Title".
    Object* find(const std::string& path) const;
    // Depth-first search of the whole subtree.
    Object* findDeep(const std::string& childName) const;

    // --- activity ---
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    bool destroyed() const { return pendingDestroy_; }

    // --- transform in world space ---
    Vec2 worldPosition() const;
    void setWorldPosition(Vec2 p);
    Vec2 worldScale() const;
    float worldRotation() const;
    float worldAlpha() const;
    // All four of the above from one walk up the parents, for code that
    // needs them together every frame (drawing).
    struct WorldPose {
        Vec2 position;
        Vec2 scale;
        float rotation;
        float alpha;
    };
    WorldPose worldPose() const;
    Vec2 transformPoint(Vec2 local) const;
    Vec2 inverseTransformPoint(Vec2 world) const;

    // --- components ---
    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        attach(std::move(c), typeid(T), hooksOf<T>());
        return raw;
    }
    // The first component of type T (or derived from T).
    template <class T>
    T* getComponent() const {
        for (auto& e : components_)
            if (e.type == typeid(T))
                return static_cast<T*>(e.component.get());
        for (auto& e : components_)
            if (auto* c = dynamic_cast<T*>(e.component.get()))
                return c;
        return nullptr;
    }
    template <class T>
    T* getComponentInChildren() const {
        if (auto* c = getComponent<T>())
            return c;
        for (auto& ch : children_)
            if (auto* c = ch->getComponentInChildren<T>())
                return c;
        return nullptr;
    }
    template <class T>
    T* getComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (auto* c = o->getComponent<T>())
                return c;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out) const {
        for (auto& e : components_)
            if (auto* c = dynamic_cast<T*>(e.component.get()))
                out.push_back(c);
        for (auto& ch : children_)
            ch->getComponentsInChildren(out);
    }
    size_t componentCount() const { return components_.size(); }
    Component* component(size_t i) const { return components_[i].component.get(); }
    // The traits of component i, read without touching the component.
    unsigned componentTraitsAt(size_t i) const { return components_[i].traits; }
    unsigned componentTraits() const { return traits_; }
    unsigned subtreeTraits() const { return subtreeTraits_; }

    // Engine passes (called by the frame loop, not by app code).
    void runUpdate();
    void runFixedUpdate();
    void runLateUpdate();
    void notifyDestroy();

  private:
    friend class SceneManager;
    struct Entry {
        std::type_index type;
        std::unique_ptr<Component> component;
        unsigned hooks;   // ComponentHook bits
        unsigned traits;  // the component's, fixed once it is made
    };
    // Besides the hooks, what subtreeHooks_ says of a subtree: some object
    // in it has a component not yet started.
    static constexpr unsigned kStartPending = 1u << 8;
    void attach(std::unique_ptr<Component> c, std::type_index type, unsigned hooks);
    void markSubtreeHooks(unsigned h);
    // Whether this subtree still has a component waiting for its Start.
    void settleStartPending();
    std::unique_ptr<Object> detachChild(Object* child);
    void moveUnder(Object* newParent);
    void moveToIndex(size_t index);
    void propagateActive(bool nowActive);
    void markSubtreeTraits(unsigned t);
    void startPending();
    void markDestroyed();
    void callOnDestroy();

    Object* parent_ = nullptr;
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<Entry> components_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    unsigned traits_ = 0;
    unsigned subtreeTraits_ = 0;
    // The hooks of this object's components, and (with kStartPending) of the
    // whole subtree; the subtree's may say more than is there, never less.
    unsigned hooks_ = 0;
    unsigned subtreeHooks_ = 0;
    bool startPending_ = false;  // some component of this object has not started
};

}  // namespace platform
