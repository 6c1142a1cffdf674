/*
 * Creates the basic objects that scenes are built from and copies a style's fields onto their
 * components. Interface pieces start from element, which has a fixed size, or fill, which
 * stretches with the parent; image, backdrop, label and line then add a component on top. World
 * pieces use a plain position instead of a RectTransform, and background builds on scenery, which
 * builds on sprite. Builders return the component they added, through which callers reach the
 * object.
 */
#include "scenes/prefabs/Elements.h"

#include "localisation/TranslatableText.h"
#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace pomtik::prefabs {

using platform::Object;

Object* element(Object* parent, const std::string& name, const Place& place) {
    Object* o = Object::create(name, parent);
    auto* rt = o->addComponent<platform::RectTransform>();
    // Both anchors on one point make sizeDelta the element's plain size, whatever the size of the
    // parent.
    rt->anchorMin = rt->anchorMax = place.anchor;
    rt->pivot = place.pivot;
    rt->sizeDelta = place.size;
    rt->setAnchoredPosition(place.offset);
    return o;
}

Object* fill(Object* parent, const std::string& name, Inset inset) {
    Object* o = Object::create(name, parent);
    auto* rt = o->addComponent<platform::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->pivot = {0.5f, 0.5f};
    // With the anchors on opposite corners, sizeDelta is the difference from the parent's size.
    // Insets of 10 left and 30 right in a parent 100 wide give -40 and a shift of -10, so the
    // element spans 10 to 70. Vertically it is bottom minus top because y points up.
    rt->sizeDelta = {-(inset.left + inset.right), -(inset.top + inset.bottom)};
    rt->setAnchoredPosition({(inset.left - inset.right) / 2, (inset.bottom - inset.top) / 2});
    return o;
}

namespace {

platform::Image* dress(Object* o, const ImageStyle& style) {
    auto* picture = o->addComponent<platform::Image>();
    picture->setArt(style.art);
    picture->preserveAspect = style.preserveAspect;
    picture->raycastTarget = style.catchesPointer;
    picture->color = style.color;
    return picture;
}

}  // namespace

platform::Image* image(Object* parent, const std::string& name, const ImageStyle& style) {
    return dress(element(parent, name, style.place), style);
}

platform::Image* backdrop(Object* parent, const std::string& name, const ImageStyle& style) {
    // Works on a copy because the style is const. The style's place is not used, and
    // preserveAspect is overridden even if set, since keeping the aspect could leave part of the
    // parent uncovered.
    ImageStyle stretched = style;
    stretched.preserveAspect = false;
    return dress(fill(parent, name), stretched);
}

platform::Text* label(Object* parent, const std::string& name, const LabelStyle& style) {
    Object* o = element(parent, name, style.place);
    auto* text = o->addComponent<platform::Text>();
    // A key wins over a plain text when both are given. The translation is set at once, and the
    // TranslatableText added below keeps the key.
    text->text = style.key ? Strings::GetTranslation(*style.key) : style.text;
    text->font = style.font;
    text->fontSize = style.fontSize;
    text->color = style.color;
    text->alignment = style.align;
    text->verticalAlignment = platform::Text::VerticalAlign::Middle;
    text->bestFit = style.bestFit;
    text->minSize = style.minSize;
    // Lets a press on the words reach the button or panel behind them.
    text->raycastTarget = false;
    if (style.key)
        o->addComponent<TranslatableText>()->translatableText = *style.key;
    return text;
}

platform::LayoutGroup* line(Object* parent, const std::string& name, const LineStyle& style) {
    auto* group = element(parent, name, style.place)->addComponent<platform::LayoutGroup>();
    group->axis = style.axis;
    group->spacing = style.spacing;
    group->childAlignment = style.align;
    group->padding = style.padding;
    group->fitContent = style.fitContent;
    return group;
}

platform::Camera* camera(const std::string& name, const CameraStyle& style) {
    auto* cam = Object::create(name)->addComponent<platform::Camera>();
    cam->orthographicSize = style.orthographicSize;
    cam->background = style.background;
    return cam;
}

platform::SpriteRenderer* sprite(Object* parent, const std::string& name,
                                 const SpriteStyle& style) {
    Object* o = Object::create(name, parent);
    o->localPosition = style.position;
    auto* renderer = o->addComponent<platform::SpriteRenderer>();
    renderer->setArt(style.art);
    renderer->size = style.size;
    renderer->sortingOrder = style.order;
    return renderer;
}

platform::SpriteRenderer* scenery(Object* parent, const std::string& name,
                                  const SpriteStyle& style) {
    platform::SpriteRenderer* picture = sprite(parent, name, style);
    Object* o = &picture->object();
    // The copies are children of the middle picture, so their positions are relative to it and
    // they move along with it. For a width of 18 they sit at -18 and 18, and the three together
    // cover 54 units.
    for (float side : {-1.0f, 1.0f}) {
        platform::SpriteRenderer* edge = sprite(o, side < 0 ? "EdgeLeft" : "EdgeRight",
                                                {.art = style.art,
                                                 .size = style.size,
                                                 .position = {side * style.size.x, 0},
                                                 .order = style.order});
        // Mirroring puts the same edge of the art on both sides of each seam, so the picture runs
        // on without a visible break.
        edge->flipX = true;
    }
    return picture;
}

platform::SpriteRenderer* background(const std::string& art) {
    // The art is 16:10; 18 x 11.25 units covers a 16:9 view of height 10 too.
    return scenery(nullptr, "Background", {.art = art, .size = {18, 11.25f}, .order = -100});
}

platform::Canvas* canvas(const std::string& name, const CanvasStyle& style) {
    auto* c = Object::create(name, style.parent)->addComponent<platform::Canvas>();
    c->referenceResolution = {1280, 800};
    // Halfway between following the width and following the height, so neither alone decides the
    // scale when a window's shape differs from 1280x800.
    c->matchWidthOrHeight = 0.5f;
    c->sortingOrder = style.order;
    return c;
}

}  // namespace pomtik::prefabs
