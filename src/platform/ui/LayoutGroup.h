#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiTraits.h"

namespace platform {

// Lines up the active children of its object in a row (left to right) or a
// column (top to bottom), each at its own size, in child order: the holder of
// a row of tiles or of numbered buttons. With `fitContent` the group's own
// length along the line follows its children, so a scroll view's content
// grows with the tiles put into it. Applied before every draw and hit test.
class LayoutGroup : public ComponentOf<LayoutGroup> {
  public:
    enum class Axis { Horizontal, Vertical };
    enum class Align { Start, Center, End };  // across the line: top/left first
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };

    LayoutGroup() { addTraits(ui_traits::kLayoutGroup); }
    explicit LayoutGroup(Axis a) : LayoutGroup() { axis = a; }

    Axis axis = Axis::Horizontal;
    float spacing = 0;
    Padding padding;
    Align childAlignment = Align::Start;
    bool fitContent = false;

    void apply();
    void LateUpdate() override { apply(); }
};

}  // namespace platform
