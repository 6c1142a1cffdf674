#include <string>

#include "books/BookPage.h"
#include "books/BookSceneManager.h"
#include "books/ReadAlongText.h"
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

platform::RawImage* rawImage(Object* parent, const std::string& name, bool catchesPointer) {
    auto* picture = prefabs::fill(parent, name)->addComponent<platform::RawImage>();
    picture->raycastTarget = catchesPointer;
    return picture;
}

// A chip that switches one reading setting, its name written on it.
void settingChip(Object* row, const std::string& name, Key key, std::function<void()> onSwitched) {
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
        // The band's art keeps a rim and a shadow round its cream part.
        rect->setSize({rect->size().x, (lines + 2 * kGap) / kCreamShare});
    }

  private:
    static constexpr float kCreamShare = 0.9f;
    static constexpr float kGap = 18;  // cream above and below the lines
};

// The reading settings along the top; hidden and shown again on the
// reader's "ControlsAvailable", shown when the book opens.
platform::Animator* settingsBar(Object* canvas, BookSceneManager* manager) {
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

    platform::AnimationClip shown("Shown");
    shown.active("Chips", {{0, true}}).alpha("Chips", {{0, 0.0f}, {0.25f, 1.0f}});
    platform::AnimationClip hidden("Hidden");
    hidden.alpha("Chips", {{0, 1.0f}, {0.2f, 0.0f}}).active("Chips", {{0, true}, {0.2f, false}});
    auto* animator = holder->addComponent<platform::Animator>();
    animator->addState("Shown", shown);
    animator->addState("Hidden", hidden);
    // Shown until the reader first says otherwise.
    animator->addBool("ControlsAvailable", true);
    animator->addAnyStateTransition("Hidden").whenBool("ControlsAvailable", false);
    animator->addAnyStateTransition("Shown").whenBool("ControlsAvailable", true);
    return animator;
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
    const platform::Vec2 screen = canvas->size();

    // The page at rest, under the strip: a flip slides the next page over it.
    manager->currentPageImage = rawImage(root, "CurrentPage", false);

    Object* pager = &rawImage(root, "Pager", true)->object();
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

    Object* page = prefabs::element(root, "PageTemplate", {.size = screen});
    page->addComponent<BookPage>()->pageImage = rawImage(page, "Picture", false);
    page->setActive(false);
    manager->pageTemplate = page;
    manager->middlePosition = prefabs::element(root, "MiddlePosition", {.size = {2, 2}});

    platform::Image* band = prefabs::image(root, "SubtitleBand",
                                           {.art = "subtitle_band",
                                            .place = {.anchor = prefabs::kBottom,
                                                      .offset = {0, 8},
                                                      .size = {1240, 200},
                                                      .pivot = {0.5f, 0}},
                                            .preserveAspect = false,
                                            .catchesPointer = false});
    manager->subtitleBand = &band->object();
    // Room for the longest page (six dialogue lines at the smallest size); the
    // lines sit at the bottom and the band grows behind them.
    Object* subtitleHolder = prefabs::element(
        root, "Subtitle",
        {.anchor = prefabs::kBottom, .offset = {0, 44}, .size = {1160, 280}, .pivot = {0.5f, 0}});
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
             .place = {.anchor = prefabs::kRight, .offset = {-90, 60}, .size = {128, 128}},
             .onClick = platform::bindWeak(manager, &BookSceneManager::OnNext)})
            .button;
    prefabs::roundButton(
        root, "HomeButton",
        {.art = "button_home",
         .place = {.anchor = prefabs::kTopLeft, .offset = {86, -86}},
         .onClick = platform::bindWeak(manager, &BookSceneManager::NavigateLibrary)});
    manager->controlsAnimator = settingsBar(root, manager);
    buildFamilyRecording(root, manager);
    manager->barrierAnimator = prefabs::curtain(root, "Curtain").animator;
}

}  // namespace pomtik::scenes
