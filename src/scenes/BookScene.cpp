#include <algorithm>
#include <string>
#include <tuple>

#include "books/BookPage.h"
#include "books/BookSceneManager.h"
#include "books/ReadAlongText.h"
#include "books/SubtitleBandPlacement.h"
#include "localisation/Strings.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "scenes/BookSceneRecording.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Curtain.h"
#include "scenes/prefabs/Elements.h"

namespace pomtik::scenes {

using platform::Object;
using Key = Strings::StringEnum;

namespace {

// Seconds a whole-page flip takes twice over; also how long the arrows rest.
constexpr float kFlipSpeed = 0.8f;

// Stretches a raw picture over its parent. With `catchesPointer` false, touches pass through it to
// whatever lies beneath.
platform::RawImage* rawImage(Object* parent, const std::string& name, bool catchesPointer) {
    auto* picture = prefabs::fill(parent, name)->addComponent<platform::RawImage>();
    picture->raycastTarget = catchesPointer;
    return picture;
}

// A chip that switches one reading setting, its name written on it.
void settingChip(Object* row, const std::string& name, Key key, std::function<void()> onSwitched) {
    // The chip is already on before the listener is added below, so building it switches nothing.
    prefabs::ToggleRowView chip = prefabs::toggleRow(row, name,
                                                     {.place = {.size = {250, 84}},
                                                      .onArt = "chip_on",
                                                      .offArt = "chip_off",
                                                      .switchSize = {250, 84},
                                                      .isOn = true});
    prefabs::label(&chip.toggle->object(), "Label",
                   {.key = key,
                    .place = {.offset = {26, 3}, .size = {170, 60}},
                    .fontSize = 28,
                    .minSize = 20});
    // The new value is dropped: `onSwitched` learns that the chip changed, not which way, so the
    // handler has to flip a setting of its own.
    chip.toggle->onValueChanged.add([onSwitched = std::move(onSwitched)](bool) { onSwitched(); });
}

// Keeps the cream band just behind the lines of the subtitle on show, so a
// short line hides little of the picture.
class SubtitleBandFit : public platform::ComponentOf<SubtitleBandFit> {
  public:
    platform::Ref<platform::Text> text;

    void LateUpdate() override {
        platform::RectTransform* rect = platform::RectTransform::of(object());
        const platform::Canvas* canvas = platform::Canvas::of(object());
        if (!text || !text->texture() || !rect || !canvas || canvas->scaleFactor() <= 0)
            return;
        const float lines = static_cast<float>(text->texture()->height()) / canvas->scaleFactor();
        rect->setSize({rect->size().x, SubtitleBandPlacement::BandHeight(lines)});
    }
};

// The reading settings along the top; hidden and shown again on the
// reader's "ControlsAvailable", shown when the book opens.
platform::Animator* settingsBar(Object* canvas, BookSceneManager* manager) {
    // The width is exactly three chips and two gaps: 3 * 250 + 2 * 20 = 790. Another chip needs a
    // wider holder.
    Object* holder =
        prefabs::element(canvas, "Controls",
                         {.anchor = prefabs::kTopRight, .offset = {-412, -78}, .size = {790, 96}});
    platform::LayoutGroup* chips =
        prefabs::line(holder, "Chips", {.place = {.size = {790, 96}}, .spacing = 20});
    settingChip(chips->objectPtr(), "SoundToggle", Key::voice_over,
                platform::bindWeak(manager, &BookSceneManager::ToggleSound));
    settingChip(chips->objectPtr(), "AutoplayToggle", Key::autoplay,
                platform::bindWeak(manager, &BookSceneManager::ToggleAutoPlay));
    settingChip(chips->objectPtr(), "SubtitlesToggle", Key::subtitles,
                platform::bindWeak(manager, &BookSceneManager::ToggleSubtitles));

    // The clips switch and fade the "Chips" child, not the holder. The animator sits on the
    // holder, which stays active, so it can still bring the chips back after hiding them.
    platform::AnimationClip shown("Shown");
    shown.active("Chips", {{0, true}}).alpha("Chips", {{0, 0.0f}, {0.25f, 1.0f}});
    platform::AnimationClip hidden("Hidden");
    // The chips are switched off at 0.2, when the fade has ended; switching them off sooner would
    // cut the fade short.
    hidden.alpha("Chips", {{0, 1.0f}, {0.2f, 0.0f}}).active("Chips", {{0, true}, {0.2f, false}});
    auto* animator = holder->addComponent<platform::Animator>();
    animator->addState("Shown", shown);
    animator->addState("Hidden", hidden);
    // Shown until the reader first says otherwise.
    animator->addBool("ControlsAvailable", true);
    // These start from any state, so a change of the flag halfway through a fade turns the bar
    // round without waiting for the clip to end.
    animator->addAnyStateTransition("Hidden").whenBool("ControlsAvailable", false);
    animator->addAnyStateTransition("Shown").whenBool("ControlsAvailable", true);
    return animator;
}

// Where the page and its text go. A book's pages are 4:3. On a tablet the
// page fills the screen and the band sits over its foot or its top, where
// it hides less of the page's drawing (SubtitleBandPlacement); on a phone, wider
// than 16:10 by far, the page would be cut to a strip, so it is shown whole
// on the left, framed like a book, with the text beside it on the right.
struct ReaderLayout {
    bool sideBySide = false;
    platform::Vec2 page;     // the page's size
    float pageLeft = 0;      // its left edge, from the canvas's left
    float bandWidth = 1240;  // the text band's width
    float bandCentre = 0;    // the band's centre, from the canvas's centre
    float bandTop = 0;       // room above the band: the settings chips
};

ReaderLayout readerLayout(platform::Vec2 screen) {
    constexpr float kPageRatio = 4.0f / 3.0f;
    constexpr float kGap = 24;
    ReaderLayout l;
    l.page = screen;
    if (screen.y <= 0 || screen.x / screen.y < 1.7f)
        return l;
    l.sideBySide = true;
    l.bandWidth = std::clamp(screen.x * 0.36f, 520.0f, 640.0f);
    float pageWidth = screen.x - l.bandWidth - 3 * kGap;
    float pageHeight = std::min(screen.y - 2 * kGap, pageWidth / kPageRatio);
    l.page = {pageHeight * kPageRatio, pageHeight};
    l.pageLeft = kGap;
    const float bandLeft = l.pageLeft + l.page.x + kGap;
    l.bandWidth = screen.x - bandLeft - kGap;
    l.bandCentre = bandLeft + l.bandWidth / 2 - screen.x / 2;
    l.bandTop = 150;
    return l;
}

}  // namespace

void buildBookScene(platform::Scene&) {
    prefabs::camera("Main Camera", {.background = platform::Color::hex(0xFFF8E7)});
    Object* host = Object::create("BookSceneManager");
    auto* manager = host->addComponent<BookSceneManager>();
    manager->audioSource = host->addComponent<platform::AudioSource>();
    manager->flipSpeed = kFlipSpeed;

    platform::Canvas* canvas = prefabs::canvas("Canvas");
    Object* root = &canvas->object();
    manager->canvasObject = root;
    const ReaderLayout layout = readerLayout(canvas->size());
    const platform::Vec2 screen = layout.page;

    // The pages live in their own box: the whole screen on a tablet, the
    // framed page on a phone, which hides the pages beside the one shown.
    Object* book = root;
    if (layout.sideBySide) {
        // The book lies open before the library's bookcase.
        prefabs::background("bookshelf_background");
        // The page's edge: a white margin with the kit's dark outline round it.
        const platform::Vec2 at{layout.pageLeft + layout.page.x / 2, 0};
        for (const auto& [name, rim, colour] :
             {std::tuple{"PageOutline", 22.0f, platform::Color::hex(0x2B2D42)},
              std::tuple{"PageEdge", 14.0f, platform::Color::hex(0xFFFFFF)}})
            prefabs::image(root, name,
                           {.art = "blank",
                            .place = {.anchor = prefabs::kLeft,
                                      .offset = at,
                                      .size = layout.page + platform::Vec2{rim, rim}},
                            .preserveAspect = false,
                            .catchesPointer = false,
                            .color = colour});
        book = prefabs::element(root, "Book",
                                {.anchor = prefabs::kLeft,
                                 .offset = {layout.pageLeft + layout.page.x / 2, 0},
                                 .size = layout.page});
        book->addComponent<platform::RectMask2D>();
    }

    // The page at rest, under the strip: a flip slides the next page over it.
    manager->currentPageImage = rawImage(book, "CurrentPage", false);

    Object* pager = &rawImage(book, "Pager", true)->object();
    auto* scroll = pager->addComponent<platform::ScrollRect>();
    scroll->vertical = false;
    scroll->inertia = false;
    manager->scrollView = scroll;
    platform::LayoutGroup* strip =
        prefabs::line(pager, "Strip",
                      {.place = {.anchor = prefabs::kLeft, .size = screen, .pivot = {0, 0.5f}},
                       .spacing = 0,
                       .align = platform::LayoutGroup::Align::Start,
                       .fitContent = true});
    scroll->setContent(platform::RectTransform::of(strip->object()));
    manager->bookObject = strip->objectPtr();
    auto* pointer = pager->addComponent<platform::EventTrigger>();
    pointer->onPointerUp.add(platform::bindWeak(
        manager,
        [](BookSceneManager& m, const platform::PointerEventData&) { m.OnPagerPointerUp(); }));
    pointer->onPointerClick.add(
        platform::bindWeak(manager, [](BookSceneManager& m, const platform::PointerEventData& tap) {
            m.OnPageClicked(tap.position);
        }));

    Object* page = prefabs::element(book, "PageTemplate", {.size = screen});
    page->addComponent<BookPage>()->pageImage = rawImage(page, "Picture", false);
    page->setActive(false);
    manager->pageTemplate = page;
    manager->middlePosition = prefabs::element(book, "MiddlePosition", {.size = {2, 2}});

    // Beside the page the band has the height below the chips for its lines.
    // It grows with them to (lines + 36) / 0.9 (SubtitleBandFit); its art's
    // cream ends 8 % above its foot, so a tall band lifts the lines more.
    const float bandBottom = layout.sideBySide ? 24 : 8;
    const float textHeight =
        layout.sideBySide ? (canvas->size().y - layout.bandTop - bandBottom) * 0.9f - 36 : 280;
    const float textLift = layout.sideBySide ? 0.08f * (textHeight + 36) / 0.9f + 20 : 36;
    platform::Image* band = prefabs::image(root, "SubtitleBand",
                                           {.art = "subtitle_band",
                                            .place = {.anchor = prefabs::kBottom,
                                                      .offset = {layout.bandCentre, bandBottom},
                                                      .size = {layout.bandWidth, 200},
                                                      .pivot = {0.5f, 0}},
                                            .preserveAspect = false,
                                            .catchesPointer = false});
    manager->subtitleBand = &band->object();
    if (layout.sideBySide) {
        // Beside the page the band is off the pager: it takes the taps on
        // its words itself.
        band->raycastTarget = true;
        band->object().addComponent<platform::EventTrigger>()->onPointerClick.add(
            platform::bindWeak(manager,
                               [](BookSceneManager& m, const platform::PointerEventData& tap) {
                                   m.OnPageClicked(tap.position);
                               }));
    }
    // Room for the longest page (six dialogue lines at the smallest size); the
    // lines sit at the bottom and the band grows behind them.
    Object* subtitleHolder = prefabs::element(root, "Subtitle",
                                              {.anchor = prefabs::kBottom,
                                               .offset = {layout.bandCentre, bandBottom + textLift},
                                               .size = {layout.bandWidth - 80, textHeight},
                                               .pivot = {0.5f, 0}});
    auto* subtitle = subtitleHolder->addComponent<ReadAlongText>();
    subtitle->font = platform::Fonts::kReading;
    subtitle->largestSize = 34;
    subtitle->smallestSize = 28;
    subtitle->alignment = platform::TextAlign::Center;
    subtitle->raycastTarget = false;
    subtitle->verticalAlignment = platform::Text::VerticalAlign::Bottom;
    manager->subtitleText = subtitle;
    manager->readAlongText = subtitle;
    band->object().addComponent<SubtitleBandFit>()->text = subtitle;
    const platform::Vec2 size = canvas->size();
    if (!layout.sideBySide) {
        auto* placement = band->object().addComponent<SubtitleBandPlacement>();
        placement->bottom = {.centre = layout.bandCentre,
                             .width = layout.bandWidth,
                             .margin = bandBottom,
                             .textInset = textLift,
                             .textHeight = textHeight};
        // Along the top the band starts right of the home and family voice
        // buttons in the corner, and ends above the page arrows, which move
        // to just below the middle.
        constexpr float kCornerButtons = 284;
        constexpr float kEdge = 24;
        const float nextButtonTop = size.y / 2 + 60 - 64;
        placement->top = {
            .centre = (kCornerButtons - kEdge) / 2,
            .width = size.x - kCornerButtons - kEdge,
            .margin = bandBottom,
            .textInset = 22,
            .textHeight = std::min(textHeight, 0.9f * (nextButtonTop - 4 - bandBottom) - 36)};
        placement->text = subtitle;
        placement->band = &band->object();
        placement->page = manager->currentPageImage;
        manager->bandPlacement = placement;
    }

    manager->previousButton =
        prefabs::roundButton(
            root, "PreviousButton",
            {.art = "button_previous",
             .place = {.anchor = prefabs::kLeft, .offset = {90, 60}, .size = {128, 128}},
             .onClick = platform::bindWeak(manager, &BookSceneManager::OnPrevious)})
            .button;
    manager->nextButton =
        prefabs::roundButton(
            root, "NextButton",
            {.art = "button_next",
             .place = {.anchor = layout.sideBySide ? prefabs::kLeft : prefabs::kRight,
                       .offset = {layout.sideBySide ? layout.pageLeft + layout.page.x - 70 : -90,
                                  60},
                       .size = {128, 128}},
             .onClick = platform::bindWeak(manager, &BookSceneManager::OnNext)})
            .button;
    prefabs::roundButton(
        root, "HomeButton",
        {.art = "button_home",
         .place = {.anchor = prefabs::kTopLeft, .offset = {86, -86}},
         .onClick = platform::bindWeak(manager, &BookSceneManager::NavigateLibrary)});
    manager->controlsAnimator = settingsBar(root, manager);
    if (manager->bandPlacement) {
        manager->bandPlacement->controls = &manager->controlsAnimator->object();
        manager->bandPlacement->arrows = {&manager->previousButton->object(),
                                          &manager->nextButton->object()};
    }
    buildFamilyRecording(root, manager);
    manager->barrierAnimator = prefabs::curtain(root, "Curtain").animator;
}

}  // namespace pomtik::scenes
