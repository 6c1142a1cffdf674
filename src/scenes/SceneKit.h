#pragma once
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace platform {
class Object;
class Camera;
class Canvas;
class SpriteRenderer;
class Image;
class Text;
class Button;
}  // namespace platform

namespace pomtik::scenes {

// Small builders the scene files share, so a scene file reads as a list of
// what is on screen. World sizes are in world units (a camera of size 5 shows
// 10 units from top to bottom); interface sizes are in units of the 1280x800
// reference layout.

platform::Camera* makeCamera(const std::string& name, platform::Color background);

// A picture from the art kit in the world, centred on `position`.
platform::SpriteRenderer* makeSprite(platform::Object* parent, const std::string& name,
                                     const std::string& art, platform::Vec2 size,
                                     platform::Vec2 position, int sortingOrder = 0);

// A full-screen background that covers 16:10 and 16:9 screens alike.
platform::SpriteRenderer* makeBackground(const std::string& art);

// A canvas over the world, laid out at 1280x800 and scaled to the window.
platform::Canvas* makeCanvas(const std::string& name, int sortingOrder = 0,
                             platform::Object* parent = nullptr);

// An interface element anchored at `anchor` (0..1 of its parent, y up) with
// its centre `offset` reference units away from it.
platform::Object* makeElement(platform::Object* parent, const std::string& name,
                              platform::Vec2 anchor, platform::Vec2 offset, platform::Vec2 size);
platform::Image* makeImage(platform::Object* parent, const std::string& name,
                           const std::string& art, platform::Vec2 anchor, platform::Vec2 offset,
                           platform::Vec2 size);
platform::Text* makeText(platform::Object* parent, const std::string& name, const std::string& text,
                         platform::Vec2 anchor, platform::Vec2 offset, platform::Vec2 size,
                         float fontSize);
// A round art button; `onClick` runs on a completed tap.
platform::Button* makeButton(platform::Object* parent, const std::string& name,
                             const std::string& art, platform::Vec2 anchor, platform::Vec2 offset,
                             platform::Vec2 size, std::function<void()> onClick);

// The on-screen back control, top left, wired to BackController.
platform::Button* makeBackControl(platform::Object* canvas);

}  // namespace pomtik::scenes
