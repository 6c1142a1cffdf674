/*
 * Builds the parental gate as a panel on the given host and returns its manager. Inside the panel,
 * a column holds a row of three words above a keypad of three rows. The keys send their digit to
 * the manager and the close button calls its `Quit`, while the manager holds pointers to both
 * looks of each word.
 */
#include <string>

#include "home/ParentalControlManager.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "scenes/ParentalGate.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"

namespace pomtik::scenes {

using platform::Object;
using Key = Strings::StringEnum;
using Axis = platform::LayoutGroup::Axis;

namespace {

constexpr platform::Color kInk = platform::Color::hex(0x2B2D42);
constexpr platform::Color kTapped = platform::Color::hex(0x2E8B3D);

}  // namespace

ParentalControlManager* makeParentalGate(Object* host) {
    // The panel is asked not to start hidden, so the gate shows as soon as it is built.
    prefabs::PanelView panel = prefabs::panel(
        host, "ParentalGate",
        {.title = Key::parental_text, .size = {880, 660}, .titleSize = 38, .startHidden = false});
    if (panel.close.root)
        panel.close.root->name = "GateCloseButton";
    // The manager is added before its text arrays are filled by the loop below, so code running
    // during the add can't rely on them.
    auto* gate = panel.root->addComponent<ParentalControlManager>();
    platform::LayoutGroup* column =
        prefabs::line(panel.body.get(), "Column",
                      {.place = {.size = {760, 500}}, .axis = Axis::Vertical, .spacing = 18});
    platform::LayoutGroup* words =
        prefabs::line(&column->object(), "Words", {.place = {.size = {760, 80}}, .spacing = 20});
    // Each slot stacks two texts of the same size, one per colour. Only the tapped one is switched
    // off here, so a word first appears in the ink colour.
    for (int i = 0; i < 3; ++i) {
        Object* slot =
            prefabs::element(&words->object(), "Word" + std::to_string(i + 1), {.size = {230, 80}});
        gate->optionsText[i] = prefabs::label(
            slot, "Text", {.place = {.size = {230, 80}}, .fontSize = 44, .color = kInk});
        platform::Text* tapped = prefabs::label(
            slot, "Tapped", {.place = {.size = {230, 80}}, .fontSize = 44, .color = kTapped});
        tapped->object().setActive(false);
        gate->optionsSelectedText[i] = tapped;
    }
    // Three rows of 108 with two gaps of 12 take 348 of the 360 height; across, three keys of 104
    // with two gaps of 16 take 344.
    platform::LayoutGroup* keypad =
        prefabs::line(&column->object(), "Keypad",
                      {.place = {.size = {360, 360}}, .axis = Axis::Vertical, .spacing = 12});
    for (int r = 0; r < 3; ++r) {
        platform::LayoutGroup* keys =
            prefabs::line(&keypad->object(), "Keys" + std::to_string(r + 1),
                          {.place = {.size = {360, 108}}, .spacing = 16});
        for (int c = 0; c < 3; ++c) {
            // Digits run left to right from the top row: r = 1, c = 2 gives 1 * 3 + 2 + 1 = 6.
            const int digit = r * 3 + c + 1;
            prefabs::RoundButtonView key =
                prefabs::roundButton(&keys->object(), "Digit" + std::to_string(digit),
                                     {.art = "button_face", .place = {.size = {104, 104}}});
            prefabs::label(key.root.get(), "Label",
                           {.text = std::to_string(digit),
                            .place = {.offset = {0, 3}, .size = {80, 80}},
                            .fontSize = 52,
                            .color = platform::Color::hex(0xFFFFFF)});
            // The digit is captured by value, so each key keeps its own number after the loop
            // moves on. An empty gate reference makes the click do nothing.
            key.button->onClick.add([gate = platform::Ref(gate), digit] {
                if (gate)
                    gate->OnNumberClicked(digit);
            });
        }
    }
    panel.close.button->onClick.add(platform::bindWeak(gate, &ParentalControlManager::Quit));
    return gate;
}

}  // namespace pomtik::scenes
