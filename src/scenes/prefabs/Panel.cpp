/*
 * Builds a panel as a tree under the canvas: a full-size root, an optional dim behind, and a card
 * that holds the title, the message, a free body area and the close button. The pieces are stacked
 * by a running `top`, the distance from the card's upper edge already used, so they must be laid
 * out in that order. The finished parts are noted in the view ledger before the root may be
 * hidden.
 */
#include "scenes/prefabs/Panel.h"

#include "platform/core/Modal.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/prefabs/ViewLedger.h"

namespace pomtik::prefabs {

using platform::Object;

namespace {
// A card may shrink by a fifth on a low phone screen; its texts stay readable.
constexpr float kPanelMinText = 25;
}  // namespace

PanelView panel(Object* canvas, const std::string& name, const PanelStyle& style) {
    PanelView view;
    Object* root = fill(canvas, name);
    view.root = root;
    // Without the dim the root gets no Modal either, so such a panel is not a modal layer.
    if (style.dim) {
        backdrop(root, "Dim", {.art = "blank", .color = platform::Color::hex(0x2B2D42, 0.45f)});
        root->addComponent<platform::Modal>();
    }

    platform::Image* card = image(root, "Card",
                                  {.art = "panel",
                                   .place = {.offset = style.offset, .size = style.size},
                                   .preserveAspect = false});
    Object* c = &card->object();
    view.card = c;
    // On a low phone screen the card shrinks to stay whole, with the close
    // control that stands out over its corner.
    platform::RectTransform::of(*c)->fitMargin = style.closeButton ? 40 : 12;
    const float margin = 56;
    float top = margin;
    // This asks whether a title was given at all, so an enum value of 0 still counts as one. The
    // title's offset is its middle, 36 being half of its height of 72. On the default card it is
    // 568 wide, and `top` goes from 56 to 140.
    if (style.title) {
        view.title = label(c, "Title",
                           {.key = style.title,
                            .place = {.anchor = kTop,
                                      .offset = {0, -top - 36},
                                      .size = {style.size.x - 2 * margin - 80, 72}},
                            .fontSize = style.titleSize,
                            .minSize = kPanelMinText});
        top += 72 + 12;
    }
    float textHeight = 0;
    if (style.text) {
        // The message takes 55 % of the height left between the title and the lower margin, and
        // the body gets the rest. With the default 480 and a title that is (480 - 140 - 56) * 0.55
        // = 156.2, so the body starts at 308.2 and ends 28 above the card's lower edge.
        textHeight = (style.size.y - top - margin) * 0.55f;
        view.text = label(c, "Text",
                          {.key = style.text,
                           .place = {.anchor = kTop,
                                     .offset = {0, -top - textHeight / 2},
                                     .size = {style.size.x - 2 * margin, textHeight}},
                           .fontSize = style.textSize,
                           .minSize = kPanelMinText});
        top += textHeight + 12;
    }
    view.body =
        fill(c, "Body", {.left = margin, .right = margin, .top = top, .bottom = margin / 2});
    if (style.closeButton)
        view.close =
            roundButton(c, "CloseButton",
                        {.art = "button_close",
                         .place = {.anchor = kTopRight, .offset = {-20, -20}, .size = {96, 96}}});
    // Only parts that were built are listed: the Ref of an absent one is empty and would be
    // reported as missing.
    std::vector<ViewPart> parts{part("card", view.card), part("body", view.body)};
    if (style.title)
        parts.push_back(part("title", view.title));
    if (style.text)
        parts.push_back(part("text", view.text));
    if (style.closeButton)
        parts.push_back(part("close", view.close.button));
    noteView(root, "Panel", std::move(parts));
    if (style.startHidden)
        root->setActive(false);
    return view;
}

}  // namespace pomtik::prefabs
