/*
 * Creates scene objects in code: each helper makes an object, adds the component that gives it its
 * role, sets that component up and returns it for further changes. The interface helpers build on
 * one another, from makeElement through makeImage to makeButton and makeBackControl, so a change
 * to the anchoring in makeElement moves everything above it. The world helpers go through
 * makeSprite in the same way.
 */
#include "scenes/SceneKit.h"

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/BackController.h"

namespace pomtik::scenes {

using platform::Object;
using platform::Vec2;

// The size is half the view's height, and makeBackground counts on the resulting 10 units.
platform::Camera* makeCamera(const std::string& name, platform::Color background) {
    Object* o = Object::create(name);
    auto* camera = o->addComponent<platform::Camera>();
    camera->orthographicSize = 5;
    camera->background = background;
    return camera;
}

// The position is local to the parent; makeBackground passes a null parent.
platform::SpriteRenderer* makeSprite(Object* parent, const std::string& name,
                                     const std::string& art, Vec2 size, Vec2 position,
                                     int sortingOrder) {
    Object* o = Object::create(name, parent);
    o->localPosition = position;
    auto* sprite = o->addComponent<platform::SpriteRenderer>();
    sprite->setArt(art);
    sprite->size = size;
    sprite->sortingOrder = sortingOrder;
    return sprite;
}

// At 16:9 the view is about 17.8 units wide, just inside the 18; a view wider than 1.8 to 1 would
// reach past the sides. Order -100 keeps it behind sprites of the default order 0.
platform::SpriteRenderer* makeBackground(const std::string& art) {
    // The art is 16:10; 18 x 11.25 units covers a 16:9 view of height 10 too.
    return makeSprite(nullptr, "Background", art, {18, 11.25f}, {0, 0}, -100);
}

// A match of 0.5 gives width and height equal weight when the layout is scaled to a window of
// another shape.
platform::Canvas* makeCanvas(const std::string& name, int sortingOrder, Object* parent) {
    Object* o = Object::create(name, parent);
    auto* canvas = o->addComponent<platform::Canvas>();
    canvas->referenceResolution = {1280, 800};
    canvas->matchWidthOrHeight = 0.5f;
    canvas->sortingOrder = sortingOrder;
    return canvas;
}

// Both anchors are the same point, so sizeDelta is the element's real size and does not stretch
// with the parent. The middle pivot makes the offset place the centre.
Object* makeElement(Object* parent, const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    Object* o = Object::create(name, parent);
    auto* rt = o->addComponent<platform::RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = {0.5f, 0.5f};
    rt->sizeDelta = size;
    rt->setAnchoredPosition(offset);
    return o;
}

platform::Image* makeImage(Object* parent, const std::string& name, const std::string& art,
                           Vec2 anchor, Vec2 offset, Vec2 size) {
    auto* image = makeElement(parent, name, anchor, offset, size)->addComponent<platform::Image>();
    image->setArt(art);
    image->preserveAspect = true;
    return image;
}

// The label takes no pointer hits, so text lying over a button does not swallow its taps.
platform::Text* makeText(Object* parent, const std::string& name, const std::string& text,
                         Vec2 anchor, Vec2 offset, Vec2 size, float fontSize) {
    auto* label = makeElement(parent, name, anchor, offset, size)->addComponent<platform::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = platform::TextAlign::Center;
    label->verticalAlignment = platform::Text::VerticalAlign::Middle;
    label->raycastTarget = false;
    return label;
}

platform::Button* makeButton(Object* parent, const std::string& name, const std::string& art,
                             Vec2 anchor, Vec2 offset, Vec2 size, std::function<void()> onClick) {
    platform::Image* image = makeImage(parent, name, art, anchor, offset, size);
    auto* button = image->object().addComponent<platform::Button>();
    // An empty function is not added, so a caller can pass {} and wire the returned button itself,
    // as makeBackControl does.
    if (onClick)
        button->onClick.add(std::move(onClick));
    return button;
}

platform::Button* makeBackControl(Object* canvas) {
    // With the centre at 86 and a half size of 56, the button keeps 30 units clear of the left and
    // top edges.
    platform::Button* button =
        makeButton(canvas, "BackButton", "button_back", {0, 1}, {86, -86}, {112, 112}, {});
    auto* back = button->object().addComponent<BackController>();
    // The click handler holds a Ref and checks it on each tap, rather than keeping a bare pointer
    // to the component.
    platform::Ref<BackController> ref = back;
    button->onClick.add([ref] {
        if (auto* b = ref.get())
            b->OnClickBack();
    });
    return button;
}

}  // namespace pomtik::scenes
