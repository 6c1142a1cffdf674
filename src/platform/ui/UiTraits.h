#pragma once
#include "platform/core/Object.h"

namespace platform {

// Trait bits of the interface layer, next to Component::Trait's, so the canvas
// walk and the event system pass over objects without asking each component
// its type. They start high to leave the core's low bits free.
namespace ui_traits {
inline constexpr unsigned kRectTransform = 1u << 16;
inline constexpr unsigned kGraphic = 1u << 17;
inline constexpr unsigned kSelectable = 1u << 18;
inline constexpr unsigned kRectMask = 1u << 19;
inline constexpr unsigned kLayoutGroup = 1u << 20;
}  // namespace ui_traits

// The first component of type T on `o` among those carrying `trait`; the
// trait check keeps objects without one from paying for a type test.
template <class T>
T* componentWithTrait(const Object& o, unsigned trait) {
    if (!(o.componentTraits() & trait))
        return nullptr;
    for (size_t i = 0; i < o.componentCount(); ++i) {
        if (o.componentTraitsAt(i) & trait)
            if (auto* t = dynamic_cast<T*>(o.component(i)))
                return t;
    }
    return nullptr;
}

}  // namespace platform
