#pragma once
#include <optional>
#include <string>

#include "localisation/Strings.h"
#include "platform/core/Math.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/TextLayout.h"

namespace platform {
class Object;
class Camera;
class Canvas;
class SpriteRenderer;
class Image;
class Text;
}  // namespace platform

// The smallest pieces every scene is made of. Each builder takes a style with
// named fields, so a call reads as what is on screen:
//
//   prefabs::image(panel, "Cover", {.art = "book_cover_1", .place = {.size = {300, 300}}});
//
// World sizes are in world units (a camera of size 5 shows 10 units from top
// to bottom); interface sizes are in units of the 1280x800 reference layout.
namespace pomtik::prefabs {

// Where an interface element sits in its parent: its pivot is `offset`
// reference units from the anchor point (0..1 of the parent, y up). Elements
// placed by a layout group keep the defaults and give only their size.
struct Place {
    platform::Vec2 anchor{0.5f, 0.5f};
    platform::Vec2 offset{};
    platform::Vec2 size{100, 100};
    platform::Vec2 pivot{0.5f, 0.5f};
};

// Anchors of the usual spots, to read `{.anchor = prefabs::kTopLeft}`.
inline constexpr platform::Vec2 kCentre{0.5f, 0.5f};
inline constexpr platform::Vec2 kTopLeft{0, 1};
inline constexpr platform::Vec2 kTop{0.5f, 1};
inline constexpr platform::Vec2 kTopRight{1, 1};
inline constexpr platform::Vec2 kLeft{0, 0.5f};
inline constexpr platform::Vec2 kRight{1, 0.5f};
inline constexpr platform::Vec2 kBottomLeft{0, 0};
inline constexpr platform::Vec2 kBottom{0.5f, 0};
inline constexpr platform::Vec2 kBottomRight{1, 0};

// Margins from the parent's edges, for elements that stretch with it.
struct Inset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

platform::Object* element(platform::Object* parent, const std::string& name, const Place& place);
// An element stretched over its parent, less the inset.
platform::Object* fill(platform::Object* parent, const std::string& name, Inset inset = {});

struct ImageStyle {
    std::string art{};
    Place place{};
    bool preserveAspect = true;
    bool catchesPointer = true;
    platform::Color color{};
};
platform::Image* image(platform::Object* parent, const std::string& name, const ImageStyle& style);
// The same picture stretched over its parent (a panel's background, a dim).
platform::Image* backdrop(platform::Object* parent, const std::string& name,
                          const ImageStyle& style);

struct LabelStyle {
    // A string-table key follows the language; a plain text stays as given.
    std::optional<Strings::StringEnum> key{};
    std::string text{};
    Place place{};
    float fontSize = 32;
    std::string font = platform::Fonts::kInterface;
    platform::Color color = platform::Color::hex(0x2B2D42);
    platform::TextAlign align = platform::TextAlign::Center;
    bool bestFit = true;
    float minSize = 20;
};
platform::Text* label(platform::Object* parent, const std::string& name, const LabelStyle& style);

// A row or column that places its children: tiles, numbered buttons, chips.
struct LineStyle {
    Place place{};
    platform::LayoutGroup::Axis axis = platform::LayoutGroup::Axis::Horizontal;
    float spacing = 24;
    platform::LayoutGroup::Align align = platform::LayoutGroup::Align::Center;
    platform::LayoutGroup::Padding padding{};
    // The line's own length follows its children (the content of a scroll view).
    bool fitContent = false;
};
platform::LayoutGroup* line(platform::Object* parent, const std::string& name,
                            const LineStyle& style);

// --- world pieces ---

struct CameraStyle {
    platform::Color background = platform::Color::hex(0x8ED1FC);
    float orthographicSize = 5;
};
platform::Camera* camera(const std::string& name, const CameraStyle& style = {});

struct SpriteStyle {
    std::string art{};
    platform::Vec2 size{1, 1};
    platform::Vec2 position{};
    int order = 0;
};
platform::SpriteRenderer* sprite(platform::Object* parent, const std::string& name,
                                 const SpriteStyle& style);
// A picture of a place that goes on past its own edges: its mirror image
// joins it on the left and on the right, so the view of a wide screen (or a
// camera near one end) sees more of the same place, never a bare strip.
platform::SpriteRenderer* scenery(platform::Object* parent, const std::string& name,
                                  const SpriteStyle& style);
// A full-screen background that covers every screen from 4:3 to 21:9: the
// art's 16:10 fills the height of a 16:9 view, and scenery carries it on
// sideways.
platform::SpriteRenderer* background(const std::string& art);

struct CanvasStyle {
    int order = 0;
    platform::Object* parent = nullptr;
};
// A canvas over the world, laid out at 1280x800 and scaled to the window.
platform::Canvas* canvas(const std::string& name, const CanvasStyle& style = {});

}  // namespace pomtik::prefabs
