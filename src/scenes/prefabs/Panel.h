#pragma once
#include <optional>
#include <string>

#include "localisation/Strings.h"
#include "platform/core/Ref.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"

// A cream panel over a dimmed scene: a title, a message, room for controls
// of its own and a close button at its top right corner. The dim catches
// every tap, so nothing behind an open panel reacts, and makes the panel a
// modal layer (platform::Modal): nothing behind it moves while it is open.
namespace pomtik::prefabs {

struct PanelStyle {
    std::optional<Strings::StringEnum> title{};
    std::optional<Strings::StringEnum> text{};
    platform::Vec2 size{760, 480};
    platform::Vec2 offset{};
    float titleSize = 48;
    float textSize = 34;
    bool dim = true;
    bool closeButton = true;
    bool startHidden = true;
};
struct PanelView {
    platform::Ref<platform::Object> root{};  // shown and hidden as a whole
    platform::Ref<platform::Object> card{};  // the panel itself, for show and hide animations
    platform::Ref<platform::Text> title{};   // empty without a title
    platform::Ref<platform::Text> text{};    // empty without a message
    platform::Ref<platform::Object> body{};  // between the message and the bottom edge
    RoundButtonView close{};                 // empty without a close button
};
PanelView panel(platform::Object* canvas, const std::string& name, const PanelStyle& style);

}  // namespace pomtik::prefabs
