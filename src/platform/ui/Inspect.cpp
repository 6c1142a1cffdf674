/*
 * Reports where a scene object is on screen, what text it shows and what kind of thing it is.
 * Trait bits are tested ahead of most component lookups, and the first match wins, so the order of
 * the tests decides the answer. Interface elements and canvases get their rectangle from the
 * layout; sprites and colliders get theirs through the main camera, and without one they have
 * none.
 */
#include "platform/ui/Inspect.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace platform {

// Defined in EventSystemWorld.cpp and declared here by hand, so a change to its signature must be
// made in both places.
std::optional<Rect> worldColliderScreenRect(const Object& object, const Camera& camera);

namespace {
// The two corners can swap sides when an axis runs the other way on screen, hence min and abs:
// (100,300) and (160,260) give x 100, y 260, width 60, height 40.
Rect worldToScreen(Rect world, const Camera& camera) {
    Vec2 a = camera.WorldToScreenPoint({world.x, world.y});
    Vec2 b = camera.WorldToScreenPoint({world.x + world.w, world.y + world.h});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}
}  // namespace

std::optional<Rect> screenRectOf(const Object& object) {
    if (RectTransform::of(object) || (Canvas::of(object) && Graphic::of(object)))
        return RectTransform::screenRectOf(object);
    if (object.componentTraits() & Component::kCanvas)
        return RectTransform::screenRectOf(object);
    Camera* camera = Camera::main();
    if (!camera)
        return std::nullopt;
    // A sprite's bounds take precedence over its collider; a drawable without a SpriteRenderer
    // falls through to the collider.
    if (object.componentTraits() & Component::kDrawable)
        if (auto* sprite = object.getComponent<SpriteRenderer>())
            return worldToScreen(sprite->worldBounds(), *camera);
    return worldColliderScreenRect(object, *camera);
}

std::string visibleTextOf(const Object& object) {
    if (auto* text = Graphic::of(object) ? object.getComponent<Text>() : nullptr)
        return text->shownText();
    return {};
}

// Goes from the most telling component to the least: a button that also carries an Image is a
// "Button", and "Rect" is left for objects with a RectTransform and none of the kinds above.
std::string typeNameOf(const Object& o) {
    if (o.componentTraits() & Component::kCanvas && o.getComponent<Canvas>())
        return "Canvas";
    if (o.componentTraits() & ui_traits::kSelectable) {
        if (o.getComponent<Button>())
            return "Button";
        if (o.getComponent<Toggle>())
            return "Toggle";
        if (o.getComponent<Slider>())
            return "Slider";
    }
    if ((o.componentTraits() & Component::kPointerTarget) && o.getComponent<ScrollRect>())
        return "ScrollRect";
    if (o.componentTraits() & ui_traits::kGraphic) {
        if (o.getComponent<RichText>())
            return "RichText";
        if (o.getComponent<Text>())
            return "Text";
        if (o.getComponent<RawImage>())
            return "RawImage";
        if (o.getComponent<Image>())
            return "Image";
    }
    if ((o.componentTraits() & Component::kDrawable) && o.getComponent<SpriteRenderer>())
        return "Sprite";
    if ((o.componentTraits() & Component::kCamera) && o.getComponent<Camera>())
        return "Camera";
    if (RectTransform::of(o))
        return "Rect";
    return "Object";
}

}  // namespace platform
