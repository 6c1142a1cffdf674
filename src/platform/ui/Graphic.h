#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiTraits.h"

namespace platform {

struct PlacedGraphic;

// Base of everything a canvas draws (image, raw image, texts). The drawn
// colour is `color` times the object's colour, with the alpha of the object
// and every object above it.
class Graphic : public Component {
  public:
    Color color;
    // Whether the element catches pointers (and hides what is below it).
    bool raycastTarget = true;

    virtual void drawGraphic(const PlacedGraphic& placed) = 0;

    static Graphic* of(const Object& o) {
        return componentWithTrait<Graphic>(o, ui_traits::kGraphic);
    }

  protected:
    Graphic() { addTraits(ui_traits::kGraphic); }
    Graphic(const Graphic&) = default;
    Color tint(const PlacedGraphic& placed) const;
};

}  // namespace platform
