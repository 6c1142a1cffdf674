// The player: the episode fills the screen under an overlay of round
// buttons and a thick position slider; the child lock hides the overlay and
// shows a big padlock that is held down to unlock, with a bar filling under it.
#include "platform/anim/Animator.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/media/VideoSurface.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "player/OndrixVideoPlayer.h"
#include "scenes/SceneBuilders.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"

namespace pomtik::scenes {

using platform::AnimationClip;
using platform::Object;
using Player = OndrixVideoPlayer;

namespace {

// Sizes in canvas units. The title's side room and the row widths below are worked out from the
// button sizes, so they follow a change here.
constexpr float kBandHeight = 150;
constexpr float kSmallButton = 112;
constexpr float kSideButton = 136;
constexpr float kPlayButton = 176;
constexpr float kLockIcon = 176;
const platform::Color kShade = platform::Color::hex(0x2B2D42, 0.45f);

// Every episode opens on its own title card, over the top of its picture, for
// its first seconds. The player's title waits until the card has gone, so
// the two never sit on top of each other.
class TitleAfterCard : public platform::ComponentOf<TitleAfterCard> {
  public:
    static constexpr double kCardSeconds = 3.6;
    platform::Ref<platform::VideoSurface> video;

    void LateUpdate() override {
        const bool cardShows = video && video->shownFrames() > 0 && video->time() < kCardSeconds;
        object().alpha = cardShows ? 0.0f : 1.0f;
    }
};

// A strip across the whole width of its parent, on its top or bottom edge.
Object* band(Object* parent, const std::string& name, bool top) {
    Object* strip = prefabs::fill(parent, name);
    auto* rect = platform::RectTransform::of(*strip);
    float edge = top ? 1.0f : 0.0f;
    // The anchors span the parent's width at a single height, so a sizeDelta of {0, 150} means
    // full width and 150 units high.
    rect->anchorMin = {0, edge};
    rect->anchorMax = {1, edge};
    // The pivot lies on the same edge as the anchors, so the strip extends inward from the edge of
    // the screen.
    rect->pivot = {0.5f, edge};
    rect->sizeDelta = {0, kBandHeight};
    rect->setAnchoredPosition({0, 0});
    // The shade lets the pointer through, so a tap between the buttons is not stopped by it.
    prefabs::backdrop(strip, "Shade", {.art = "blank", .catchesPointer = false, .color = kShade});
    return strip;
}

// Counts the control as held while a finger is on it, so the overlay stays.
void countsAsHeld(Player* player, const prefabs::RoundButtonView& view) {
    // Sits on the button's root beside the click handling: a press registers an interaction and
    // the release takes it back, so the two calls must stay paired.
    auto* trigger = view.root->addComponent<platform::EventTrigger>();
    trigger->onPointerDown.add([p = platform::Ref(player)](const platform::PointerEventData&) {
        if (p)
            p->RegisterInteraction();
    });
    trigger->onPointerUp.add([p = platform::Ref(player)](const platform::PointerEventData&) {
        if (p)
            p->UnRegisterInteraction();
    });
}

// Makes a round button that runs a Player method on a click and counts as held while pressed. The
// whole view is returned because callers need different parts of it: most keep the root, the play
// button keeps the face.
prefabs::RoundButtonView control(Player* player, Object* parent, const std::string& name,
                                 const std::string& art, float size, void (Player::*handler)()) {
    prefabs::RoundButtonView view =
        prefabs::roundButton(parent, name, {.art = art, .place = {.size = {size, size}}});
    view.button->onClick.add(platform::bindWeak(player, handler));
    countsAsHeld(player, view);
    return view;
}

void buildTopBar(Player* player, Object* controls) {
    Object* top = band(controls, "TopBar", true);
    prefabs::RoundButtonView back =
        control(player, top, "BackButton", "button_back", kSmallButton, &Player::OnBackPressed);
    // control() sets only a size, so the back button is placed here. Its centre at 24 + 56 = 80
    // leaves 24 units to the left edge.
    auto* backRect = platform::RectTransform::of(*back.root);
    backRect->anchorMin = backRect->anchorMax = prefabs::kLeft;
    backRect->setAnchoredPosition({24 + kSmallButton / 2, 0});
    player->backButton = back.root;

    // The title sits in the middle, clear of the three buttons on the right
    // (and as far from the left edge), so a narrow screen shrinks it instead
    // of running it under them.
    const float sideRoom = 24 + 3 * kSmallButton + 2 * 20 + 24;
    // Created without text; the player gets the label as episodeText.
    platform::Text* title = prefabs::label(
        top, "EpisodeTitle",
        {.place = {.size = {620, 96}}, .fontSize = 44, .color = platform::Color::hex(0xFFFFFF)});
    // The anchors now span the bar, which replaces the fixed size of 620 by 96 given above.
    auto* titleRect = platform::RectTransform::of(title->object());
    titleRect->anchorMin = {0, 0.5f};
    titleRect->anchorMax = {1, 0.5f};
    // One line high, so a long title is made smaller rather than wrapped.
    titleRect->sizeDelta = {-2 * sideRoom, 60};
    titleRect->setAnchoredPosition({0, 0});
    player->episodeText = title;

    // The pivot on the right edge makes the offset of -24 the margin to the screen's side,
    // whatever the width of the group.
    platform::LayoutGroup* right =
        prefabs::line(top, "RightButtons",
                      {.place = {.anchor = prefabs::kRight,
                                 .offset = {-24, 0},
                                 .size = {3 * kSmallButton + 2 * 20, kSmallButton},
                                 .pivot = {1, 0.5f}},
                       .spacing = 20});
    Object* row = &right->object();
    player->airplayButton = control(player, row, "AirplayButton", "button_airplay", kSmallButton,
                                    &Player::OnAirplayPressed)
                                .root;
    player->playModeButton = control(player, row, "PlayModeButton", "button_play_mode",
                                     kSmallButton, &Player::OnPlayModePressed)
                                 .root;
    player->lockButton =
        control(player, row, "LockButton", "button_lock", kSmallButton, &Player::OnLockPressed)
            .root;
}

void buildMiddleRow(Player* player, Object* controls) {
    // Two side buttons, the play button and two gaps of 90 make 272 + 176 + 180 = 628 units.
    platform::LayoutGroup* line = prefabs::line(
        controls, "PlaybackButtons",
        {.place = {.size = {2 * kSideButton + kPlayButton + 2 * 90, kPlayButton}}, .spacing = 90});
    Object* row = &line->object();
    player->previousButton = control(player, row, "PreviousButton", "button_previous", kSideButton,
                                     &Player::OnPreviousPressed)
                                 .root;
    prefabs::RoundButtonView playPause = control(player, row, "PlayPauseButton", "button_pause",
                                                 kPlayButton, &Player::OnPlayPausePressed);
    // The player gets the button's face together with the names of both pictures, so it can swap
    // the art. The button is built with the pause picture, so pauseSprite must name the same art.
    player->playPauseButton = playPause.face;
    player->pauseSprite = "button_pause";
    player->playSprite = "button_play";
    player->nextButton =
        control(player, row, "NextButton", "button_next", kSideButton, &Player::OnNextPressed).root;
}

void buildProgress(Player* player, Object* controls) {
    Object* bottom = band(controls, "BottomBar", false);
    // The one control a child drags: as tall as the smallest button.
    constexpr float kSliderHeight = 72;
    prefabs::SliderView progress = prefabs::slider(
        bottom, "ProgressSlider", {.place = {.size = {1000, kSliderHeight}}, .handleSize = 88});
    auto* rect = platform::RectTransform::of(*progress.root);
    rect->anchorMin = {0, 0.5f};
    rect->anchorMax = {1, 0.5f};
    rect->sizeDelta = {-2 * 80, kSliderHeight};
    platform::Slider* slider = progress.slider.get();
    player->progressSlider = slider;
    slider->onPointerDown.add([p = platform::Ref(player)] {
        if (p) {
            p->RegisterInteraction();
            p->OnSliderInteraction(true);
        }
    });
    slider->onPointerUp.add([p = platform::Ref(player)] {
        if (p) {
            p->OnSliderInteraction(false);
            p->UnRegisterInteraction();
        }
    });
    slider->onValueChanged.add([p = platform::Ref(player)](float) {
        if (p)
            p->OnProgressBarValueChanged();
    });
}

// The lock hangs under the holder and not under Controls, so the padlock can show while the
// controls are switched off.
void buildLock(Player* player, Object* holder) {
    Object* lock = prefabs::fill(holder, "Lock");
    prefabs::RoundButtonView icon = prefabs::roundButton(
        lock, "LockIcon",
        {.art = "button_lock", .place = {.offset = {0, 30}, .size = {kLockIcon, kLockIcon}}});
    // Unlocking needs a hold, so both the press and the release are reported, as true and false,
    // and no click handler is added.
    auto* hold = icon.root->addComponent<platform::EventTrigger>();
    hold->onPointerDown.add([p = platform::Ref(player)](const platform::PointerEventData&) {
        if (p)
            p->OnLockIconPressed(true);
    });
    hold->onPointerUp.add([p = platform::Ref(player)](const platform::PointerEventData&) {
        if (p)
            p->OnLockIconPressed(false);
    });
    // Hidden from the start; the ShowLock and ShowTimer clips switch it on.
    icon.root->setActive(false);
    player->lockIcon = icon.root;

    // The centre is at 30 - 88 - 48 = -106, so the top of the bar at -86 lies 28 units below the
    // padlock's lower edge at -58.
    prefabs::ProgressBarView bar = prefabs::progressBar(
        lock, "LockSlider", {.place = {.offset = {0, 30 - kLockIcon / 2 - 48}, .size = {320, 40}}});
    bar.root->setActive(false);
    // The player gets the slider part to fill, while the animator switches the bar's root on and
    // off.
    player->lockSlider = bar.slider;
}

// The overlay and the lock, as the controller drives them: a bool for the
// overlay and three triggers for the padlock and its hold bar.
void buildAnimator(Object* holder) {
    // Paths from the holder, which carries the animator. Renaming one of these objects means
    // changing its path here too.
    const std::string controls = "Controls";
    const std::string icon = "Lock/LockIcon";
    const std::string bar = "Lock/LockSlider";

    // Switches the padlock and bar off as well, so this state is complete whichever state came
    // before.
    AnimationClip shown("ControlsAvailable");
    shown.active(controls, {{0, true}})
        .alpha(controls, {{0, 0}, {0.2f, 1}})
        .active(icon, {{0, false}})
        .active(bar, {{0, false}});
    AnimationClip hidden("ControlsHidden");
    // The controls go inactive only at 0.25, when the fade has ended; doing it at 0 would make
    // them vanish at once.
    hidden.alpha(controls, {{0, 1}, {0.25f, 0}})
        .active(controls, {{0.25f, false}})
        .active(icon, {{0, false}})
        .active(bar, {{0, false}});
    // The padlock pops up and stays a while, long enough to be pressed.
    AnimationClip showLock("ShowLock");
    // The length of 3 seconds is how long the padlock waits for a press, because the transitions
    // out of this state on the overlay bool wait for the clip's end.
    showLock.active(controls, {{0, false}})
        .active(icon, {{0, true}})
        .active(bar, {{0, false}})
        .scale(icon, {{0, {0.6f, 0.6f}}, {0.15f, {1.1f, 1.1f}}, {0.25f, {1, 1}}})
        .setLength(3);
    AnimationClip showTimer("ShowTimer");
    // Sets the scale back to 1, since a press may come in the middle of the pop-up, when the
    // padlock is still smaller or larger.
    showTimer.active(controls, {{0, false}})
        .active(icon, {{0, true}})
        .active(bar, {{0, true}})
        .scale(icon, {{0, {1, 1}}});
    AnimationClip hideLock("HideLock");
    // Leaves the controls alone; the state that follows decides about them.
    hideLock.active(icon, {{0, false}}).active(bar, {{0, false}});

    auto* animator = holder->addComponent<platform::Animator>();
    // The bool starts true, in agreement with ControlsAvailable.
    animator->addState("ControlsAvailable", shown)
        .addState("ControlsHidden", hidden)
        .addState("ShowLock", showLock)
        .addState("ShowTimer", showTimer)
        .addState("HideLock", hideLock)
        .addBool(Player::CONTROLS_AVAILABLE, true);
    // A hold can start, and the lock can be hidden, from whatever state the animator is in.
    // HIDE_LOCK is also the only way from ShowTimer to another state, so the hold must end with
    // it.
    animator->addAnyStateTransition("ShowTimer").onTrigger(Player::SHOW_LOCK_TIMER);
    animator->addAnyStateTransition("HideLock").onTrigger(Player::HIDE_LOCK);
    // The states are listed one by one to leave out ShowTimer: going to ShowLock from there would
    // switch off the bar during a hold.
    for (const char* from : {"ControlsAvailable", "ControlsHidden", "ShowLock", "HideLock"})
        animator->addTransition(from, "ShowLock").onTrigger(Player::SHOW_LOCK);
    // While the hold runs the padlock is shown already; the trigger is used up.
    animator->addTransition("ShowTimer", "ShowTimer").onTrigger(Player::SHOW_LOCK);
    animator->addTransition("ControlsAvailable", "ControlsHidden")
        .whenBool(Player::CONTROLS_AVAILABLE, false);
    animator->addTransition("ControlsHidden", "ControlsAvailable")
        .whenBool(Player::CONTROLS_AVAILABLE, true);
    // After the lock, the overlay bool picks the next state. ShowLock lets its 3 seconds run out
    // first, so an untouched padlock then gives way to the controls or to the empty picture;
    // HideLock moves on without waiting.
    for (const char* from : {"ShowLock", "HideLock"}) {
        bool waits = std::string(from) == "ShowLock";
        auto& toShown = animator->addTransition(from, "ControlsAvailable")
                            .whenBool(Player::CONTROLS_AVAILABLE, true);
        auto& toHidden = animator->addTransition(from, "ControlsHidden")
                             .whenBool(Player::CONTROLS_AVAILABLE, false);
        if (waits) {
            toShown.afterClipEnd();
            toHidden.afterClipEnd();
        }
    }
}

}  // namespace

void buildVideoPlayerScene(platform::Scene&) {
    prefabs::camera("Main Camera", {.background = platform::Color::hex(0x000000)});
    // The controller's own object stays active while the holder is switched
    // off between episodes, so its timers carry on.
    auto* player = Object::create("OndrixVideoPlayer")->addComponent<Player>();

    platform::Canvas* canvas = prefabs::canvas("Canvas");
    Object* holder = prefabs::fill(&canvas->object(), "PlayerHolder");
    player->playerHolder = holder;

    // The picture is a square as wide as the screen; the ratio rule shapes it.
    const float width = canvas->size().x;
    Object* picture = prefabs::element(holder, "Picture", {.size = {width, width}});
    auto* surface = picture->addComponent<platform::VideoSurface>();
    auto* frame = picture->addComponent<platform::RawImage>();
    frame->texture = surface->texture();
    frame->raycastTarget = false;
    frame->enabled = false;
    player->videoPlayer = surface;
    player->videoRenderer = frame;
    player->heightMesurement =
        platform::RectTransform::of(*prefabs::fill(holder, "HeightMesurement"));

    platform::Image* area = prefabs::backdrop(
        holder, "VideoArea", {.art = "blank", .color = platform::Color::hex(0x000000, 0)});
    auto* tap = area->object().addComponent<platform::EventTrigger>();
    tap->onPointerClick.add([p = platform::Ref(player)](const platform::PointerEventData&) {
        if (p)
            p->OnInteraction();
    });

    Object* controls = prefabs::fill(holder, "Controls");
    buildTopBar(player, controls);
    player->episodeText->object().addComponent<TitleAfterCard>()->video = surface;
    buildMiddleRow(player, controls);
    buildProgress(player, controls);
    buildLock(player, holder);
    buildAnimator(holder);
}

}  // namespace pomtik::scenes
