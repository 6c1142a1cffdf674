#pragma once
#include <memory>
#include <type_traits>

#include "platform/core/Handle.h"

namespace platform {

class Object;

// Behaviour attached to an object. The engine calls the hooks on the main
// thread: Start before the component's first Update, Update every frame,
// FixedUpdate every fixed step, LateUpdate after routines (animators and
// tweens live there), OnDestroy when its object goes.
class Component : public Handleable {
  public:
    // What the engine's passes look for, so they can skip a component without
    // asking its type.
    enum Trait : unsigned {
        kNone = 0,
        kDrawable = 1u << 0,
        kPointerTarget = 1u << 1,
        kCanvas = 1u << 2,
        kCamera = 1u << 3,
        kModal = 1u << 4,
    };

    virtual ~Component() = default;

    Object& object() const { return *object_; }
    Object* objectPtr() const { return object_; }
    unsigned traits() const { return traits_; }
    bool started() const { return started_; }

    // Copies the component for a copied template object.
    virtual std::unique_ptr<Component> clone() const = 0;

    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    bool enabled = true;

  protected:
    Component() = default;
    Component(const Component&) = default;
    void addTraits(unsigned t) { traits_ |= t; }

  private:
    friend class Object;
    Object* object_ = nullptr;
    unsigned traits_ = kNone;
    bool started_ = false;
};

// Which of the per-frame hooks a component type overrides, known when it is
// added, so the frame's passes skip components (and whole subtrees) that
// would only run an empty hook.
enum ComponentHook : unsigned {
    kUpdateHook = 1u << 0,
    kFixedUpdateHook = 1u << 1,
    kLateUpdateHook = 1u << 2,
};

template <class T>
constexpr unsigned hooksOf() {
    using Hook = void (Component::*)();
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), Hook>)
        hooks |= kUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Hook>)
        hooks |= kFixedUpdateHook;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Hook>)
        hooks |= kLateUpdateHook;
    return hooks;
}

// Gives a component its clone() by copy construction. Refs inside the copy
// still point where the template's pointed; components that need parts of
// their own copy find them by name in Start.
template <class Derived, class Base = Component>
class ComponentOf : public Base {
  public:
    using Base::Base;
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace platform
