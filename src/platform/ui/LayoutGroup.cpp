/*
 * Measures the active children that carry a RectTransform, resizes the group if it fits its
 * content, then places the children one after another from the padded start.
 */
#include "platform/ui/LayoutGroup.h"

#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/RectTransform.h"

namespace platform {

void LayoutGroup::apply() {
    RectTransform* own = RectTransform::of(object());
    if (!own)
        return;
    bool row = axis == Axis::Horizontal;
    // Sizes are read before anything moves, because a stretched child's size depends on the
    // group's own size and on anchors that change below.
    std::vector<std::pair<RectTransform*, Vec2>> items;
    for (auto& ch : object().children()) {
        if (!ch->activeSelf() || ch->destroyed())
            continue;
        if (RectTransform* rt = RectTransform::of(*ch))
            items.emplace_back(rt, rt->size());
    }

    float along = row ? padding.left : padding.top;
    for (size_t i = 0; i < items.size(); ++i)
        along +=
            (row ? items[i].second.x : items[i].second.y) + (i + 1 < items.size() ? spacing : 0);
    // Spacing goes only between children: padding 10 at each end, children of 50 and 30 and
    // spacing 5 give 105.
    along += row ? padding.right : padding.bottom;
    if (fitContent) {
        Vec2 s = own->size();
        own->setSize(row ? Vec2{along, s.y} : Vec2{s.x, along});
    }

    Vec2 size = own->size();
    float crossRoom =
        row ? size.y - padding.top - padding.bottom : size.x - padding.left - padding.right;
    float at = row ? padding.left : padding.top;
    for (auto& [rt, s] : items) {
        float cross = row ? s.y : s.x;
        float shift = childAlignment == Align::Start    ? 0
                      : childAlignment == Align::Center ? (crossRoom - cross) / 2
                                                        : crossRoom - cross;
        // Position from the group's top-left corner: x right, y down.
        float left = row ? at : padding.left + shift;
        float top = row ? padding.top + shift : at;
        // With both anchors on the top-left corner their span is zero, so sizeDelta alone is the
        // size and the measured one holds.
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->sizeDelta = s;
        // The anchored position is the pivot's, with y up: a 50 by 20 child, pivot centred, at
        // left 10 and top 4 goes to (35, -14).
        rt->setAnchoredPosition({left + rt->pivot.x * s.x, -(top + (1 - rt->pivot.y) * s.y)});
        at += (row ? s.x : s.y) + spacing;
    }
}

}  // namespace platform
