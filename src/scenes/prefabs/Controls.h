#pragma once
#include <functional>
#include <optional>
#include <string>

#include "localisation/Strings.h"
#include "platform/core/Ref.h"
#include "scenes/prefabs/Elements.h"

namespace platform {
class Button;
class Slider;
class Toggle;
}  // namespace platform

// The controls a child presses: round buttons, progress bars, switches.
namespace pomtik::prefabs {

// A round art button (the art kit's buttons carry their own icon), or a plain
// button face with an icon over it.
struct RoundButtonStyle {
    std::string art{};
    std::string icon{};  // optional, drawn over the face at 60 % of its size
    Place place{.size = {112, 112}};
    std::function<void()> onClick{};
};
struct RoundButtonView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::Button> button{};
    platform::Ref<platform::Image> face{};
    platform::Ref<platform::Image> icon{};  // empty without an icon
};
RoundButtonView roundButton(platform::Object* parent, const std::string& name,
                            const RoundButtonStyle& style);

// The back control of a scene, top left, wired to the back table, or to the
// scene's own back handler when one is given.
RoundButtonView backControl(platform::Object* canvas, std::function<void()> onClick = {});

// A bar from 0 to 1 that shows how far something has come; a child cannot
// drag it.
struct ProgressBarStyle {
    Place place{.size = {220, 28}};
    std::string track = "slider_track";
    std::string fill = "slider_fill";
};
struct ProgressBarView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::Slider> slider{};
    platform::Ref<platform::Image> fill{};
};
ProgressBarView progressBar(platform::Object* parent, const std::string& name,
                            const ProgressBarStyle& style);

// A slider a child drags (the player's position), with a round handle.
struct SliderStyle {
    Place place{.size = {800, 48}};
    std::string track = "slider_track";
    std::string fill = "slider_fill";
    std::string handle = "slider_handle";
    float handleSize = 72;
};
struct SliderView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::Slider> slider{};
    platform::Ref<platform::Image> fill{};
    platform::Ref<platform::Image> handle{};
};
SliderView slider(platform::Object* parent, const std::string& name, const SliderStyle& style);

// An on/off switch with its label beside it (a settings row), or alone as a
// chip when no label is given.
struct ToggleRowStyle {
    std::optional<Strings::StringEnum> key{};
    std::string text{};
    Place place{.size = {520, 96}};
    std::string onArt = "switch_on";
    std::string offArt = "switch_off";
    platform::Vec2 switchSize{150, 84};
    float fontSize = 36;
    bool isOn = false;
    // False: a press only runs `button`'s handlers, which flip the switch
    // themselves (a handler that must act before or after the flip).
    bool flipsOnClick = true;
};
struct ToggleRowView {
    platform::Ref<platform::Object> root{};
    platform::Ref<platform::Toggle> toggle{};
    platform::Ref<platform::Button> button{};  // empty unless flipsOnClick is false
    platform::Ref<platform::Text> label{};     // empty for a chip
};
ToggleRowView toggleRow(platform::Object* parent, const std::string& name,
                        const ToggleRowStyle& style);

}  // namespace pomtik::prefabs
