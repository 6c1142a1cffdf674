/*
 * Builds buttons, bars and switches from pictures and adds the components that make them work. The
 * main component sits on the face or track picture, and pieces laid over that picture let the
 * pointer through to it. Each builder returns a view of references to its parts and also passes
 * them to noteView; backControl gets this through roundButton. Optional parts are noted only when
 * they were built, and their references stay empty otherwise.
 */
#include "scenes/prefabs/Controls.h"
#include <algorithm>

#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/prefabs/ViewLedger.h"
#include "shell/BackController.h"

namespace pomtik::prefabs {

using platform::Object;

RoundButtonView roundButton(Object* parent, const std::string& name,
                            const RoundButtonStyle& style) {
    RoundButtonView view;
    platform::Image* face = image(parent, name, {.art = style.art, .place = style.place});
    view.root = &face->object();
    view.face = face;
    if (!style.icon.empty()) {
        // The default face of 112 gives an icon of 67.2. It ignores the pointer so that a press on
        // it lands on the face, which carries the Button.
        platform::Vec2 iconSize = style.place.size * 0.6f;
        view.icon =
            image(&face->object(), "Icon",
                  {.art = style.icon, .place = {.size = iconSize}, .catchesPointer = false});
    }
    auto* button = face->object().addComponent<platform::Button>();
    // An empty std::function throws when called, so it is not added as a handler.
    if (style.onClick)
        button->onClick.add(style.onClick);
    view.button = button;
    std::vector<ViewPart> parts{part("button", view.button), part("face", view.face)};
    if (!style.icon.empty())
        parts.push_back(part("icon", view.icon));
    noteView(view.root.get(), "Button", std::move(parts));
    return view;
}

RoundButtonView backControl(Object* canvas, std::function<void()> onClick) {
    RoundButtonView view =
        roundButton(canvas, "BackButton",
                    {.art = "button_back",
                     .place = {.anchor = kTopLeft, .offset = {86, -86}, .size = {112, 112}}});
    // A handler from the caller replaces the BackController; the early return keeps one press from
    // running both.
    if (onClick) {
        view.button->onClick.add(std::move(onClick));
        return view;
    }
    auto* back = view.root->addComponent<BackController>();
    view.button->onClick.add(platform::bindWeak(back, &BackController::OnClickBack));
    return view;
}

namespace {

// The part of a slider that its value moves: anchored from the left edge to
// the value, so the slider only sets the right anchor.
platform::Image* fillOf(Object* track, const std::string& art) {
    // The backdrop starts out as wide as the track. With no inset its width is purely the span of
    // its anchors: at value 0.25 on a 220 wide track it is 55.
    return backdrop(track, "Fill", {.art = art, .catchesPointer = false});
}

}  // namespace

ProgressBarView progressBar(Object* parent, const std::string& name,
                            const ProgressBarStyle& style) {
    ProgressBarView view;
    platform::Image* track =
        image(parent, name, {.art = style.track, .place = style.place, .preserveAspect = false});
    view.root = &track->object();
    platform::Image* fill = fillOf(&track->object(), style.fill);
    view.fill = fill;
    auto* bar = track->object().addComponent<platform::Slider>();
    bar->setTrackRect(platform::RectTransform::of(track->object()));
    bar->setFillRect(platform::RectTransform::of(fill->object()));
    // Takes no input, and the disabled alpha of 1 keeps the bar from looking faded because of
    // that.
    bar->interactable = false;
    bar->disabledAlpha = 1;
    bar->setValueWithoutNotify(0);
    view.slider = bar;
    noteView(view.root.get(), "ProgressBar",
             {part("slider", view.slider), part("fill", view.fill)});
    return view;
}

SliderView slider(Object* parent, const std::string& name, const SliderStyle& style) {
    SliderView view;
    platform::Image* track =
        image(parent, name, {.art = style.track, .place = style.place, .preserveAspect = false});
    view.root = &track->object();
    platform::Image* fill = fillOf(&track->object(), style.fill);
    view.fill = fill;
    // Anchored at the middle of the left edge, which matches the starting value of 0. At the
    // default sizes the 72 handle stands out 12 above and below the 48 high track.
    platform::Image* handle =
        image(&track->object(), "Handle",
              {.art = style.handle,
               .place = {.anchor = {0, 0.5f}, .size = {style.handleSize, style.handleSize}},
               .catchesPointer = false});
    view.handle = handle;
    auto* bar = track->object().addComponent<platform::Slider>();
    bar->setTrackRect(platform::RectTransform::of(track->object()));
    bar->setFillRect(platform::RectTransform::of(fill->object()));
    bar->setHandleRect(platform::RectTransform::of(handle->object()));
    bar->setValueWithoutNotify(0);
    view.slider = bar;
    noteView(view.root.get(), "Slider",
             {part("slider", view.slider), part("fill", view.fill), part("handle", view.handle)});
    return view;
}

ToggleRowView toggleRow(Object* parent, const std::string& name, const ToggleRowStyle& style) {
    ToggleRowView view;
    Object* row = element(parent, name, style.place);
    view.root = row;
    // With neither key nor text there is no label, and the switch is centred in its place.
    // Otherwise it is moved in by half its width, 75 for the default 150, so its right edge meets
    // the row's.
    bool chip = !style.key && style.text.empty();
    Place switchPlace{.anchor = chip ? kCentre : kRight,
                      .offset = {chip ? 0 : -style.switchSize.x / 2, 0},
                      .size = style.switchSize};
    platform::Image* face = image(row, "Switch", {.art = style.offArt, .place = switchPlace});
    auto* toggle = face->object().addComponent<platform::Toggle>();
    // Both pictures and the target image are set before the state, so a switch that starts on has
    // the art it needs.
    toggle->onArt = style.onArt;
    toggle->offArt = style.offArt;
    toggle->setTargetImage(face);
    toggle->setIsOnWithoutNotify(style.isOn);
    view.toggle = toggle;
    // The Toggle is disabled but still holds the state and the art, while presses go to a Button
    // on the same object.
    if (!style.flipsOnClick) {
        toggle->enabled = false;
        view.button = face->object().addComponent<platform::Button>();
    }
    if (!chip) {
        // A 520 wide row leaves 520 - 150 - 24 = 346 for the label, and centring it at 173 puts
        // its left edge on the row's. The row must be wider than the switch plus the gap of 24, or
        // this is not positive.
        float labelWidth = style.place.size.x - style.switchSize.x - 24;
        // The smallest size is capped by the font size: 36 gives 24, but 18 gives 18, so the
        // minimum cannot exceed the size asked for.
        view.label = label(row, "Label",
                           {.key = style.key,
                            .text = style.text,
                            .place = {.anchor = kLeft,
                                      .offset = {labelWidth / 2, 0},
                                      .size = {labelWidth, style.place.size.y}},
                            .fontSize = style.fontSize,
                            .align = platform::TextAlign::Left,
                            .minSize = std::min(style.fontSize, 24.0f)});
    }
    std::vector<ViewPart> parts{part("toggle", view.toggle)};
    if (!style.flipsOnClick)
        parts.push_back(part("button", view.button));
    if (!chip)
        parts.push_back(part("label", view.label));
    noteView(view.root.get(), "ToggleRow", std::move(parts));
    return view;
}

}  // namespace pomtik::prefabs
