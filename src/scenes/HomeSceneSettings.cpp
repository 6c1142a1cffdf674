// The settings dialog over the home landscape: the language picker, the music
// and effects switches, the outside pages and the shelf of downloads, each of
// the last two behind a parental gate built afresh for every press.
#include <algorithm>
#include <string>

#include "books/FamilyRecording.h"
#include "home/HomeSceneManager.h"
#include "home/LocalContentShelfManager.h"
#include "home/ParentalControlManager.h"
#include "home/SettingsDialogManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/HomeSceneParts.h"
#include "scenes/ParentalGate.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"
#include "shell/Constants.h"
#include "shell/WindDownTimer.h"

namespace pomtik::scenes::home {

using platform::AnimationClip;
using platform::Animator;
using platform::Object;
using Key = Strings::StringEnum;
using Axis = platform::LayoutGroup::Axis;

namespace {

// Seconds that a panel takes to pop in or out.
constexpr float kPop = 0.2f;
// The dialogs shrink to fit a phone's low screen by up to a seventh or so;
// their texts step down no further than this, to stay readable there.
constexpr float kMinText = 24;

// `path` must name a panel with the children "Dim" and "Card". The panel is switched on at once,
// the dim backdrop fades in, and the card overshoots to 1.04 at 0.14 seconds before settling at 1
// by 0.2.
void popIn(AnimationClip& clip, const std::string& path) {
    clip.active(path, {{0, true}})
        .alpha(path + "/Dim", {{0, 0}, {kPop, 1}})
        .scale(path + "/Card", {{0, {0.6f, 0.6f}}, {kPop * 0.7f, {1.04f, 1.04f}}, {kPop, {1, 1}}});
}

// The panel stays active until the last key, since switching it off sooner would hide the fade and
// the shrinking.
void popOut(AnimationClip& clip, const std::string& path) {
    clip.alpha(path + "/Dim", {{0, 1}, {kPop, 0}})
        .scale(path + "/Card", {{0, {1, 1}}, {kPop, {0.6f, 0.6f}}})
        .active(path, {{0, true}, {kPop, false}});
}

// The dialog pops in and out on "IsDisplayed"; while it shows, the picker
// pops in and out over it on "DisplayLangPicker". Closing the dialog takes an
// open picker with it.
void addDialogAnimations(Animator* animator) {
    // The states form a chain: Hidden, ShowDialog, Dialog, ShowPicker, Picker, and back through
    // HidePicker or HideDialog. The two bools say what should be showing; the moves that run a
    // clip to its end lead on to the resting states "Dialog", "Picker" and "Hidden".
    const char* shown = SettingsDialogManager::IS_DISPLAYED;
    const char* picker = SettingsDialogManager::DISPLAY_LANG_PICKER;
    AnimationClip hidden("Hidden");
    // Both panels are switched off here, so neither shows before the first opening.
    hidden.active("Dialog", {{0, false}}).active("LanguagePicker", {{0, false}});
    AnimationClip showDialog("ShowDialog");
    popIn(showDialog, "Dialog");
    showDialog.active("LanguagePicker", {{0, false}});
    AnimationClip hideDialog("HideDialog");
    popOut(hideDialog, "Dialog");
    // The picker is switched off at the first key instead of popping out by itself, which is how
    // an open one goes away together with the dialog.
    hideDialog.active("LanguagePicker", {{0, false}});
    AnimationClip showPicker("ShowPicker");
    popIn(showPicker, "LanguagePicker");
    AnimationClip hidePicker("HidePicker");
    popOut(hidePicker, "LanguagePicker");
    animator->addState("Hidden", hidden)
        .addState("ShowDialog", showDialog)
        .addState("Dialog")
        .addState("HideDialog", hideDialog)
        .addState("ShowPicker", showPicker)
        .addState("Picker")
        .addState("HidePicker", hidePicker)
        .addBool(shown)
        .addBool(picker);
    animator->addTransition("Hidden", "ShowDialog").whenBool(shown, true);
    // A close that comes while the dialog is still popping in is answered straight away, without
    // waiting for the clip to end.
    animator->addTransition("ShowDialog", "HideDialog").whenBool(shown, false);
    animator->addTransition("ShowDialog", "Dialog").afterClipEnd();
    animator->addTransition("Dialog", "HideDialog").whenBool(shown, false);
    // The picker can open only from the settled dialog. A request made during ShowDialog waits
    // until Dialog is reached, because a bool holds its value. For the same reason the bool must
    // be false again before the dialog is next opened, or the picker comes up by itself.
    animator->addTransition("Dialog", "ShowPicker").whenBool(picker, true);
    // Opening again during the pop-out turns back to ShowDialog without passing through Hidden.
    animator->addTransition("HideDialog", "ShowDialog").whenBool(shown, true);
    animator->addTransition("HideDialog", "Hidden").afterClipEnd();
    // All three picker states need their own way to HideDialog; from one without it, a close would
    // have to wait until the picker had gone.
    for (const char* state : {"ShowPicker", "Picker", "HidePicker"})
        animator->addTransition(state, "HideDialog").whenBool(shown, false);
    animator->addTransition("ShowPicker", "HidePicker").whenBool(picker, false);
    animator->addTransition("ShowPicker", "Picker").afterClipEnd();
    animator->addTransition("Picker", "HidePicker").whenBool(picker, false);
    // Asking for the picker while it is still popping out brings it back directly.
    animator->addTransition("HidePicker", "ShowPicker").whenBool(picker, true);
    animator->addTransition("HidePicker", "Dialog").afterClipEnd();
}

// A wide button with a text on it (and an icon at its left when given).
prefabs::RoundButtonView wideButton(Object* parent, const std::string& name, platform::Vec2 size,
                                    std::optional<Key> key, const std::string& text = {},
                                    const std::string& icon = {}) {
    // Gives a button whose text is either a translation `key` or the fixed `text`. Callers pass
    // std::nullopt as the key when the text must not come from one.
    prefabs::RoundButtonView button =
        prefabs::roundButton(parent, name, {.art = "button_wide", .place = {.size = size}});
    // The pill stretches to the width its text needs.
    button.face->preserveAspect = false;
    // Zero when there is no icon, so that the label gets the full width less the 40 of side
    // margin.
    float iconSize = icon.empty() ? 0 : size.y * 0.62f;
    if (!icon.empty())
        prefabs::image(button.root.get(), "Icon",
                       {.art = icon,
                        .place = {.anchor = prefabs::kLeft,
                                  .offset = {size.y * 0.2f + iconSize / 2, 3},
                                  .size = {iconSize, iconSize}},
                        .catchesPointer = false});
    // The icon's width and its left gap come off the text. A 240 by 96 button with an icon has a
    // 59.5 wide icon after a gap of 19.2, leaving 240 - 40 - 78.7 = 121.3 for the text, whose
    // middle moves right by 39.4 + 6 = 45.4. Without an icon, a 420 wide button has 380 for the
    // text and no shift.
    float textWidth = size.x - 40 - (icon.empty() ? 0 : iconSize + size.y * 0.2f);
    // Room for two lines: a long name wraps before it shrinks.
    prefabs::label(button.root.get(), "Label",
                   {.key = key,
                    .text = text,
                    .place = {.offset = {(size.x - 40 - textWidth) / 2 + (icon.empty() ? 0 : 6), 3},
                              .size = {textWidth, size.y * 0.72f}},
                    .fontSize = 28,
                    .minSize = kMinText});
    return button;
}

// A round outside-page button with its name below it (when it has one).
prefabs::RoundButtonView pageButton(Object* row, const std::string& name, const std::string& art,
                                    const std::string& icon, std::optional<Key> key) {
    // Button 82, gap 2 and label 66 fill the cell's height of 150 exactly, so a larger button or
    // label needs a taller cell. The label is made even without a key; it then keeps its place
    // empty, and the buttons of a row stay level with one another.
    platform::LayoutGroup* cell = prefabs::line(
        row, name + "Cell", {.place = {.size = {192, 150}}, .axis = Axis::Vertical, .spacing = 2});
    prefabs::RoundButtonView button = prefabs::roundButton(
        &cell->object(), name, {.art = art, .icon = icon, .place = {.size = {82, 82}}});
    // Two lines under the button, so "Help and Support" wraps instead of shrinking.
    prefabs::label(&cell->object(), "Label",
                   {.key = key, .place = {.size = {192, 66}}, .fontSize = 26, .minSize = kMinText});
    return button;
}

// Gives a panel's close button a name of its own, so the several panels under one host can be told
// apart. A panel made without a close button is left alone.
void closeNamed(prefabs::PanelView& panel, const std::string& name) {
    if (panel.close.root)
        panel.close.root->name = name;
}

// One row of the shelf: what the item is, what it takes, and its bin (or the
// cloud while its download waits or runs). An unfinished download shows
// under its name a bar of how much of the whole has arrived, the way its
// tile shows it, on a paler band.
struct ShelfRow {
    platform::Ref<platform::Image> band;
    platform::Ref<platform::Text> title;
    // The bar's root, switched on and off as a whole; `keptBar` is the slider inside it and only
    // takes the value.
    platform::Ref<Object> kept;
    platform::Ref<platform::Slider> keptBar;
    platform::Ref<platform::Text> size;
    platform::Ref<Object> bin;
    platform::Ref<Object> busy;
    platform::Ref<Object> recording;       // marks a family's recordings of a book
    platform::Ref<platform::Text> reader;  // under the title: who reads them, as typed
};

// The width matches the shelf's column and its scrolling window, so a row fills the window from
// side to side.
constexpr platform::Vec2 kShelfRow{888, 96};
constexpr platform::Color kOnTheDeviceBand = platform::Color::hex(0xF2E6C9);
constexpr platform::Color kUnfinishedBand = platform::Color::hex(0xFAF4E6);

// Builds the parts of a row without any item in it; showItem fills them in. `index` is fixed for
// the life of the row, so row i must show items[i], or its bin would act on a different item.
ShelfRow shelfRow(Object* list, int index, LocalContentShelfManager* shelf) {
    ShelfRow row;
    platform::Image* band = prefabs::image(list, "Item" + std::to_string(index + 1),
                                           {.art = "blank",
                                            .place = {.size = kShelfRow},
                                            .preserveAspect = false,
                                            .catchesPointer = false,
                                            .color = kOnTheDeviceBand});
    row.band = band;
    Object* o = &band->object();
    // The name alone, or the name over the bar, centred in the band's height.
    platform::LayoutGroup* words = prefabs::line(
        o, "Words",
        {.place = {.anchor = prefabs::kLeft, .offset = {24 + 280, 0}, .size = {560, 10}},
         .axis = Axis::Vertical,
         .spacing = 4,
         .align = platform::LayoutGroup::Align::Start,
         .fitContent = true});
    // The title has room for two lines; the reader's line below is half as high.
    row.title = prefabs::label(&words->object(), "Title",
                               {.place = {.size = {560, 60}},
                                .fontSize = 30,
                                .align = platform::TextAlign::Left,
                                .minSize = kMinText});
    row.reader = prefabs::label(&words->object(), "Reader",
                                {.place = {.size = {560, 30}},
                                 .fontSize = 24,
                                 .align = platform::TextAlign::Left,
                                 .minSize = kMinText});
    prefabs::ProgressBarView kept =
        prefabs::progressBar(&words->object(), "Kept", {.place = {.size = {400, 20}}});
    row.kept = kept.root;
    row.keptBar = kept.slider;
    // Offsets on the right run from the band's right edge to the middle of a part. On the 888 wide
    // band the size covers 608 to 768 and the bin 794 to 878, while the words end at 584, so a
    // long title cannot run into the numbers.
    row.size = prefabs::label(
        o, "Size",
        {.place = {.anchor = prefabs::kRight, .offset = {-120 - 80, 0}, .size = {160, 80}},
         .fontSize = 28,
         .align = platform::TextAlign::Right,
         .minSize = kMinText});
    prefabs::RoundButtonView bin = prefabs::roundButton(
        o, "DeleteButton",
        {.art = "button_face",
         .icon = "icon_trash",
         .place = {.anchor = prefabs::kRight, .offset = {-52, 0}, .size = {84, 84}}});
    // The click reports only the position in the list; which item that means is looked up by the
    // shelf manager at that moment. The reference is checked first because the manager may be
    // gone.
    bin.button->onClick.add([shelf = platform::Ref(shelf), index] {
        if (shelf)
            shelf->OnDeleteClicked(index);
    });
    row.bin = bin.root;
    row.recording =
        &prefabs::image(
             o, "RecordingMark",
             {.art = "icon_family_voice",
              .place = {.anchor = prefabs::kRight, .offset = {-400, 0}, .size = {72, 72}},
              .catchesPointer = false})
             ->object();
    // Sits where the bin does. The two would overlap if both were active, so showItem switches on
    // exactly one of them.
    row.busy =
        &prefabs::image(o, "Downloading",
                        {.art = "icon_download_cloud",
                         .place = {.anchor = prefabs::kRight, .offset = {-52, 0}, .size = {76, 76}},
                         .catchesPointer = false})
             ->object();
    return row;
}

// Sets every changing part of the row, including those it hides, because the row may have shown
// another item before and anything left unset would linger.
void showItem(ShelfRow& row, const LocalContent::Item& item) {
    // Busy and unfinished are separate questions: the first chooses between the cloud and the bin,
    // the second the paler band and the bar. An item that is unfinished but not busy therefore has
    // a bar and can still be deleted.
    const bool busy = LocalContentShelfManager::IsBusy(item);
    row.band->color = item.unfinished ? kUnfinishedBand : kOnTheDeviceBand;
    row.title->text = item.title;
    // A family's recordings also by who reads them, as typed.
    row.reader->text = item.recorderName;
    // An item without a recorder's name hides the line instead of leaving it blank.
    row.reader->object().setActive(!item.recorderName.empty());
    // The bar's value is the share that has arrived: 30 of 120 bytes gives 0.25. The cast keeps
    // the division from rounding down to 0, and the cap at 1 covers a count that goes past the
    // announced total. Setting it without notifying keeps listeners from taking it for a person's
    // drag.
    row.kept->setActive(item.unfinished);
    // A download whose whole size is not known yet shows an empty bar.
    row.keptBar->setValueWithoutNotify(
        item.totalBytes > 0 ? std::min(1.0, static_cast<double>(item.bytes) / item.totalBytes)
                            : 0.0);
    // What the item takes up now, so for an unfinished download it is the part that has arrived
    // and not the whole.
    row.size->text = LocalContent::FormatSize(item.bytes);
    row.bin->setActive(!busy);
    row.busy->setActive(busy);
    row.recording->setActive(item.kind == LocalContent::Kind::Recording);
    // The picture is chosen by who recorded, and is set even when the mark is hidden; only its
    // visibility depends on the kind.
    if (auto* mark = row.recording->getComponent<platform::Image>())
        mark->setArt(FamilyRecording::RecorderArtOf(item.recorder));
}

// The shelf of what the downloads take on the device: a row per item, in a
// window four rows high that scrolls when there are more, and one bin for
// everything at the bottom.
LocalContentShelfManager* makeShelf(Object* host) {
    // The manager sits on the panel's root, and the rows are built later through `onItemsChanged`,
    // so a fresh shelf has a window but no rows in it.
    prefabs::PanelView panel = prefabs::panel(
        host, "LocalContentShelf", {.title = Key::delete_local_content, .size = {1000, 660}});
    closeNamed(panel, "ShelfCloseButton");
    auto* shelf = panel.root->addComponent<LocalContentShelfManager>();
    shelf->shelf = panel.root;
    platform::LayoutGroup* column =
        prefabs::line(panel.body.get(), "Column",
                      {.place = {.size = {888, 488}}, .axis = Axis::Vertical, .spacing = 16});
    // With this gap the window is 3.5 * 96 + 3 * 12 = 372 high: three rows and their gaps take
    // 324, and 48, half a row, is left for the fourth.
    constexpr float kRowSpacing = 12;
    // Three rows and a half, so the cut row shows there are more to scroll to.
    platform::Image* window =
        prefabs::image(&column->object(), "ItemsView",
                       {.art = "blank",
                        .place = {.size = {kShelfRow.x, 3.5f * kShelfRow.y + 3 * kRowSpacing}},
                        .preserveAspect = false,
                        .color = platform::Color::hex(0xFFFFFF, 0)});
    // Cuts the rows off at the window's edge; without it a long list would be drawn over the
    // button below.
    window->object().addComponent<platform::RectMask2D>();
    auto* scroll = window->object().addComponent<platform::ScrollRect>();
    // Rows are exactly as wide as the window, so there is nothing to reach sideways.
    scroll->horizontal = false;
    // Anchored and pivoted at the top, so the list grows downwards from the window's upper edge.
    // The height of 10 is only a start: fitContent sets it from the rows.
    platform::LayoutGroup* list = prefabs::line(
        &window->object(), "Items",
        {.place = {.anchor = prefabs::kTop, .size = {kShelfRow.x, 10}, .pivot = {0.5f, 1}},
         .axis = Axis::Vertical,
         .spacing = kRowSpacing,
         .align = platform::LayoutGroup::Align::Start,
         .fitContent = true});
    scroll->setContent(platform::RectTransform::of(list->object()));
    // The check mark and the button for deleting everything take turns. With the button the column
    // needs 372 + 16 + 100 = 488, its full height; with the check mark 484. Both at once would not
    // fit.
    platform::Image* empty =
        prefabs::image(&column->object(), "Empty",
                       {.art = "icon_check", .place = {.size = {96, 96}}, .catchesPointer = false});
    prefabs::RoundButtonView all = wideButton(&column->object(), "DeleteAllButton", {460, 100},
                                              Key::delete_local_content, {}, "icon_trash");
    all.button->onClick.add(
        platform::bindWeak(shelf, &LocalContentShelfManager::OnDeleteAllClicked));
    // Uses the close button without a check, so this panel has to be made with one.
    panel.close.button->onClick.add(
        platform::bindWeak(shelf, &LocalContentShelfManager::OnCloseClicked));

    // Rows are made as the items need them and hidden when there are fewer.
    auto rows = std::make_shared<std::vector<ShelfRow>>();
    // The manager calls this when its items change, and the shelf on screen is only as fresh as
    // the last call. The callback is stored in the manager itself, so it holds references that it
    // checks before use. `rows` is shared so that copies of the callback work on the same list of
    // rows.
    shelf->onItemsChanged = [shelf = platform::Ref(shelf), rows, list = platform::Ref(list),
                             scroll = platform::Ref(scroll),
                             empty = platform::Ref<Object>(&empty->object()), all = all.root] {
        if (!shelf || !list)
            return;
        const auto& items = shelf->items;
        // Rows are only ever added. After five items and then two, five rows exist and three are
        // hidden, ready for reuse. The next index is the current count, which keeps a row's index
        // equal to its place in `rows`.
        while (rows->size() < items.size())
            rows->push_back(shelfRow(&list->object(), static_cast<int>(rows->size()), shelf.get()));
        for (size_t i = 0; i < rows->size(); ++i) {
            ShelfRow& row = (*rows)[i];
            // A row whose band no longer exists has no parts left to fill, so it is passed over.
            if (!row.band)
                continue;
            row.band->object().setActive(i < items.size());
            if (i < items.size())
                showItem(row, items[i]);
        }
        // The list is laid out first, since clamping needs its new height. Six rows are 6 * 96 + 5
        // * 12 = 636 high and scroll by up to 264 in the 372 window; with four left, 420 high,
        // only 48 remain. Without the clamp a list that was scrolled to its end would be left
        // hanging above an empty space.
        if (scroll) {
            list->apply();
            scroll->clampContent();
        }
        if (empty)
            empty->setActive(items.empty());
        if (all)
            all->setActive(!items.empty());
    };
    return shelf;
}

// The native name of each language, so a parent finds their own whatever
// language the app speaks now; the number is what the picker passes.
struct LanguageChoice {
    const char* name;
    const char* code;
    int number;
};
// The buttons appear in the order of this table, not by number. The numbers must agree with what
// OnLanguageChanged expects, so rows may be moved but not renumbered.
constexpr LanguageChoice kLanguages[] = {
    {"LanguagePortuguese", Constants::Languages::PORTUGUESE, 1},
    {"LanguageSpanish", Constants::Languages::SPANISH, 2},
    {"LanguageEnglish", Constants::Languages::ENGLISH, 0},
};

// Past the gate: the wind-down choices as chips, the one in force switched on,
// under the moon that marks the timer.
Object* makeWindDownPicker(SettingsDialogManager* dialog, Object* host) {
    // The panel has no title; the moon below takes its place.
    prefabs::PanelView panel = prefabs::panel(host, "WindDownPicker", {.size = {960, 420}});
    closeNamed(panel, "WindDownCloseButton");
    panel.close.button->onClick.add(
        platform::bindWeak(dialog, &SettingsDialogManager::OnExitWindDownPickerClicked));
    platform::LayoutGroup* column =
        prefabs::line(panel.body.get(), "Column",
                      {.place = {.size = {880, 300}}, .axis = Axis::Vertical, .spacing = 28});
    prefabs::image(&column->object(), "Moon",
                   {.art = "icon_moon", .place = {.size = {130, 130}}, .catchesPointer = false});
    platform::LayoutGroup* chips =
        prefabs::line(&column->object(), "Choices", {.place = {.size = {880, 96}}, .spacing = 20});
    // A chip has the same index here, in CHOICES and in the dialog's `windDownChoices`, so the
    // last needs a slot for each choice. The row is 880 wide and holds four chips, 4 * 200 + 3 *
    // 20 = 860; a fifth would need 1080.
    for (size_t i = 0; i < WindDownTimer::CHOICES.size(); ++i) {
        const int minutes = WindDownTimer::CHOICES[i];
        // With flipsOnClick off, a tap does not switch the chip by itself but only tells the
        // dialog, so one chip cannot light up while another is still on.
        prefabs::ToggleRowView chip =
            prefabs::toggleRow(&chips->object(), "WindDown" + std::to_string(minutes),
                               {.place = {.size = {200, 84}},
                                .onArt = "chip_on",
                                .offArt = "chip_off",
                                .switchSize = {200, 84},
                                .flipsOnClick = false});
        // The text is the dialog's own wording for the limit, the same as on the settings button.
        // A choice of 0 is set at 44 instead of 30, because its sign looks small beside the
        // numbers.
        prefabs::label(&chip.toggle->object(), "Label",
                       {.text = SettingsDialogManager::WindDownText(minutes),
                        .place = {.offset = {24, 3}, .size = {124, 60}},
                        .fontSize = minutes > 0 ? 30.0f : 44.0f});
        chip.button->onClick.add([dialog = platform::Ref(dialog), minutes] {
            if (dialog)
                dialog->OnWindDownChosen(minutes);
        });
        dialog->windDownChoices[i] = chip.toggle;
    }
    return panel.root.get();
}

// The panel's name is also the path used by the picker's clips, so renaming it here means renaming
// it in addDialogAnimations.
Object* makePicker(SettingsDialogManager* dialog, Object* host) {
    prefabs::PanelView panel =
        prefabs::panel(host, "LanguagePicker", {.title = Key::language, .size = {640, 560}});
    closeNamed(panel, "PickerCloseButton");
    panel.close.button->onClick.add(
        platform::bindWeak(dialog, &SettingsDialogManager::OnExitLanguagePickerClicked));
    platform::LayoutGroup* column =
        prefabs::line(panel.body.get(), "Choices",
                      {.place = {.size = {440, 380}}, .axis = Axis::Vertical, .spacing = 20});
    // Each name is looked up once with its own language's code and set as fixed text. A key would
    // make all three buttons read the same, in whatever language the app speaks. Three buttons of
    // 104 with gaps of 20 take 352 of the column's 380.
    for (const LanguageChoice& choice : kLanguages) {
        prefabs::RoundButtonView button =
            wideButton(&column->object(), choice.name, {420, 104}, std::nullopt,
                       Strings::GetTranslation(Key::current_language, choice.code));
        button.button->onClick.add([dialog = platform::Ref(dialog), number = choice.number] {
            if (dialog)
                dialog->OnLanguageChanged(number);
        });
    }
    return panel.root.get();
}

}  // namespace

SettingsDialogManager* makeSettingsDialog(HomeSceneManager* manager, Object* canvas) {
    // The host carries both the manager and the animator, and the panels are its children. The
    // clips switch the children on and off, so the host itself stays active and can answer the
    // next opening.
    Object* host = prefabs::fill(canvas, "SettingsDialog");
    auto* dialog = host->addComponent<SettingsDialogManager>();
    dialog->sceneManager = manager;

    // "Dialog" is the path that the show and hide clips look for under the host.
    prefabs::PanelView panel =
        prefabs::panel(host, "Dialog", {.title = Key::options, .size = {1120, 660}});
    closeNamed(panel, "SettingsCloseButton");
    panel.close.button->onClick.add(
        platform::bindWeak(dialog, &SettingsDialogManager::OnExitClicked));
    dialog->dialogs = panel.root;

    // The four rows and their gaps fill the column exactly: 96 + 96 + 150 + 92 + 3 * 18 = 488.
    // Another row needs a taller panel or smaller neighbours.
    platform::LayoutGroup* column =
        prefabs::line(panel.body.get(), "Column",
                      {.place = {.size = {1008, 488}}, .axis = Axis::Vertical, .spacing = 18});
    // The language, as its own name says it.
    platform::LayoutGroup* languageRow = prefabs::line(
        &column->object(), "LanguageRow", {.place = {.size = {1008, 96}}, .spacing = 24});
    // Title, language button and wind-down button take 300 + 420 + 240 and two gaps of 24, the
    // full 1008 of the row.
    prefabs::label(&languageRow->object(), "LanguageTitle",
                   {.key = Key::language,
                    .place = {.size = {300, 80}},
                    .fontSize = 36,
                    .align = platform::TextAlign::Right});
    // This label is given a key, unlike those in the picker, because it should name the language
    // in use.
    prefabs::RoundButtonView language =
        wideButton(&languageRow->object(), "LanguageButton", {420, 96}, Key::current_language);
    language.button->onClick.add(
        platform::bindWeak(dialog, &SettingsDialogManager::OnLanguageClicked));
    // The wind-down timer in force, changed only past the gate.
    prefabs::RoundButtonView windDown = wideButton(
        &languageRow->object(), "WindDownButton", {240, 96}, std::nullopt,
        SettingsDialogManager::WindDownText(WindDownTimer::instance().limitMinutes()), "icon_moon");
    windDown.button->onClick.add(
        platform::bindWeak(dialog, &SettingsDialogManager::OnWindDownClicked));
    // "Label" is the name wideButton gives its text. The label is handed to the dialog because the
    // limit above is read only once, while building, and a later choice has to be written into it.
    if (Object* label = windDown.root->find("Label")) {
        dialog->windDownLabel = label->getComponent<platform::Text>();
        // The sign for no limit is small at the pill's usual size.
        if (dialog->windDownLabel)
            dialog->windDownLabel->fontSize = 40;
    }

    platform::LayoutGroup* switches = prefabs::line(&column->object(), "Switches",
                                                    {.place = {.size = {1008, 96}}, .spacing = 40});
    // A tap goes to the dialog's handler and does not flip the switch by itself. The dialog gets
    // the toggle, so the switch can show the setting that is really in force. The effects switch
    // works the same way.
    prefabs::ToggleRowView music = prefabs::toggleRow(&switches->object(), "MusicSwitch",
                                                      {.key = Key::background_music,
                                                       .place = {.size = {480, 96}},
                                                       .fontSize = 32,
                                                       .flipsOnClick = false});
    music.button->onClick.add(platform::bindWeak(dialog, &SettingsDialogManager::OnBgSoundToggle));
    dialog->bgSound = music.toggle;
    prefabs::ToggleRowView effects = prefabs::toggleRow(&switches->object(), "EffectsSwitch",
                                                        {.key = Key::sound_effects,
                                                         .place = {.size = {480, 96}},
                                                         .fontSize = 32,
                                                         .flipsOnClick = false});
    effects.button->onClick.add(
        platform::bindWeak(dialog, &SettingsDialogManager::OnSoundEffectsToggle));
    dialog->soundEffects = effects.toggle;

    using D = SettingsDialogManager;
    // Five cells of 192 with four gaps of 12 make 1008, so the row is full.
    platform::LayoutGroup* pages =
        prefabs::line(&column->object(), "Pages", {.place = {.size = {1008, 150}}, .spacing = 12});
    // What differs from one button to the next; the loop below makes them all alike. `handler` is
    // a method of the dialog, bound to it when the button is made.
    struct Page {
        const char* name;
        const char* art;
        const char* icon;
        std::optional<Key> key;
        void (D::*handler)();
    };
    // An empty icon means that the art already carries its picture; the plain "button_face" needs
    // one on top. The two site buttons have no key and so no name below them.
    const Page kPages[] = {
        {"ShareButton", "button_share", "", Key::share, &D::OnShareClicked},
        {"RateButton", "button_star", "", Key::rate, &D::OnRateClicked},
        {"SupportButton", "button_face", "icon_help", Key::help_and_support, &D::OnSupportClicked},
        {"MakerSiteButton", "button_face", "icon_globe", std::nullopt, &D::GoToNimbetSite},
        {"PartnerSiteButton", "button_face", "icon_sprout", std::nullopt, &D::GoToVelariSite},
    };
    for (const Page& page : kPages)
        pageButton(&pages->object(), page.name, page.art, page.icon, page.key)
            .button->onClick.add(platform::bindWeak(dialog, page.handler));

    // The widths 296 + 296 + 376 and two gaps of 20 add up to 1008.
    platform::LayoutGroup* bottom =
        prefabs::line(&column->object(), "Links", {.place = {.size = {1008, 92}}, .spacing = 20});
    wideButton(&bottom->object(), "TermsButton", {296, 92}, Key::terms_of_use_title)
        .button->onClick.add(platform::bindWeak(dialog, &D::OnTOUClicked));
    wideButton(&bottom->object(), "PrivacyButton", {296, 92}, Key::privacy_policy)
        .button->onClick.add(platform::bindWeak(dialog, &D::OnPrivacePoliceClicked));
    // Wider than its neighbours to make up for the icon: 376 - 40 - 75.4 leaves about 261 for the
    // text, close to the 256 that they have.
    wideButton(&bottom->object(), "DeleteContentButton", {376, 92}, Key::delete_local_content, {},
               "icon_trash")
        .button->onClick.add(platform::bindWeak(dialog, &D::OnClearStorageClicked));

    // The animator's clips move only "Dialog" and "LanguagePicker". Showing and hiding the
    // wind-down picker and the shelf is left to the managers that receive them here.
    dialog->languagePicker = makePicker(dialog, host);
    dialog->windDownPicker = makeWindDownPicker(dialog, host);
    dialog->localContent = makeShelf(host);
    // A function and not a finished gate, so that each call builds a new one under the host. It
    // gives nullptr once the host is gone, and the caller has to allow for that.
    dialog->parentalControl = [host = platform::Ref<Object>(host)]() -> ParentalControlManager* {
        return host ? makeParentalGate(host.get()) : nullptr;
    };

    // The animator belongs on the host because the clips' paths start from there; on the dialog's
    // own panel they would find neither "Dialog" nor "LanguagePicker". The manager gets it to set
    // the two bools.
    auto* animator = host->addComponent<Animator>();
    addDialogAnimations(animator);
    dialog->dialogAnimator = animator;
    return dialog;
}

}  // namespace pomtik::scenes::home
