#pragma once
#include <optional>
#include <string>

#include "platform/core/Math.h"

namespace platform {

class Object;

// What the automation (tap NAME, dump) asks of objects on screen.

// Where an object is on screen, in pixels (origin top left): an interface
// element's rectangle, or a world object's sprite (else its collider) through
// the main camera. Empty for objects that are neither.
std::optional<Rect> screenRectOf(const Object& object);

// The text an object shows (upper case and markup applied), or empty.
std::string visibleTextOf(const Object& object);

// The kind of thing an object is, by its most telling component: "Canvas",
// "Button", "Toggle", "Slider", "ScrollRect", "RichText", "Text", "RawImage",
// "Image", "Sprite", "Camera", "Rect" (a bare interface rectangle) or "Object".
std::string typeNameOf(const Object& object);

}  // namespace platform
