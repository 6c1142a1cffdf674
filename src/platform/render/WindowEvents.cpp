/*
 * Turns SDL's queued events into Input calls, and passes window and render-reset events to
 * Renderer and RenderPass. pump() first brings SDL's text input in line with what Input wants,
 * then hands events one by one to handle() until the queue is empty or a quit is found. FingerIds
 * keeps a finger's id from its down to its up, so moves and the release carry the id the press was
 * given.
 */
#include "platform/render/WindowEvents.h"

#include <SDL.h>

#include <algorithm>
#include <type_traits>

#include "platform/core/Input.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"

namespace platform {

// The header spells both ids as plain 64-bit integers and needs no SDL include; the build stops
// here if SDL's own types differ.
static_assert(std::is_same_v<FingerIds::Device, SDL_TouchID> &&
              std::is_same_v<FingerIds::Finger, SDL_FingerID>);

namespace {

// From the window's points, where the mouse reports, to drawable pixels.
Vec2 mouseScale() {
    auto& r = Renderer::instance();
    int windowW = 0, windowH = 0;
    if (r.window())
        SDL_GetWindowSize(r.window(), &windowW, &windowH);
    if (windowW <= 0 || windowH <= 0)
        return {1, 1};
    // A window of 640x400 points with 1280x800 drawable pixels gives {2, 2}, so the mouse at (100,
    // 50) lands on pixel (200, 100).
    return {static_cast<float>(r.width()) / windowW, static_cast<float>(r.height()) / windowH};
}

Vec2 mousePoint(int x, int y) {
    Vec2 scale = mouseScale();
    return {x * scale.x, y * scale.y};
}

}  // namespace

int FingerIds::down(Device device, Finger finger) {
    if (int id = find(device, finger))
        return id;
    // The smallest id not in use: with 1 and 3 held, the next finger gets 2.
    int id = 1;
    while (std::any_of(held_.begin(), held_.end(), [&](auto& h) { return h.second == id; }))
        ++id;
    held_[{device, finger}] = id;
    return id;
}

int FingerIds::find(Device device, Finger finger) const {
    auto it = held_.find({device, finger});
    return it == held_.end() ? 0 : it->second;
}

int FingerIds::up(Device device, Finger finger) {
    int id = find(device, finger);
    held_.erase({device, finger});
    return id;
}

bool WindowEvents::pump() {
    // Text input only while something takes it: a phone shows its keyboard
    // for as long as it is on.
    const int wanted = Input::textWanted() ? 1 : 0;
    // textOn_ starts at -1, which matches neither value, so the first pump always calls SDL.
    if (wanted != textOn_) {
        if (wanted)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        textOn_ = wanted;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!handle(e))
            return false;
    return true;
}

bool WindowEvents::quitAsked() {
    // SDL_PeepEvents looks only at what is already queued, so the system's events are gathered
    // first. A quit event it finds is taken off the queue.
    SDL_PumpEvents();
    SDL_Event e;
    return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_QUIT, SDL_QUIT) > 0;
}

bool WindowEvents::handle(const SDL_Event& e) {
    auto& r = Renderer::instance();
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                r.updateSize();
            // What the display showed of the window is gone.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
                RenderPass::forgetScreen();
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            RenderPass::forgetScreen();
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also makes mouse events from touches; the finger cases report those already, so
            // letting them through would press twice.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::pointerDown(0, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                Input::pointerUp(0, mousePoint(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                Input::pointerMove(0, mousePoint(e.motion.x, e.motion.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Touches SDL makes up from the mouse: the mouse is there already.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID)
                break;
            // SDL gives finger positions as fractions of the window, so they need no mouseScale():
            // 0.5 across 1280 pixels is 640.
            Vec2 p{e.tfinger.x * r.width(), e.tfinger.y * r.height()};
            if (e.type == SDL_FINGERDOWN) {
                Input::pointerDown(fingers_.down(e.tfinger.touchId, e.tfinger.fingerId), p);
            } else if (e.type == SDL_FINGERUP) {
                // An unknown finger gives 0, which is the mouse's id, so it must not be passed on.
                if (int id = fingers_.up(e.tfinger.touchId, e.tfinger.fingerId))
                    Input::pointerUp(id, p);
            } else if (int id = fingers_.find(e.tfinger.touchId, e.tfinger.fingerId)) {
                Input::pointerMove(id, p);
            }
            break;
        }
        case SDL_KEYDOWN:
            // Holding Escape or back counts once, while a held backspace erases again with each
            // repeat.
            if (!e.key.repeat &&
                (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK))
                Input::pressBack();
            else if (e.key.keysym.sym == SDLK_BACKSPACE)
                Input::pressErase();
            break;
        case SDL_TEXTINPUT:
            Input::typeText(e.text.text);
            break;
        default:
            break;
    }
    return true;
}

}  // namespace platform
