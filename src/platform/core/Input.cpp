#include "platform/core/Input.h"

#include <algorithm>

namespace platform {
namespace {

struct State {
    std::vector<Touch> touches;
    bool backDown = false;
    std::vector<PointerEvent> events;
    Vec2 pointer{-1, -1};
};

State& state() {
    static State s;
    return s;
}

Touch* findTouch(int id) {
    for (auto& t : state().touches)
        if (t.fingerId == id)
            return &t;
    return nullptr;
}

}  // namespace

const std::vector<Touch>& Input::touches() {
    return state().touches;
}
bool Input::backKeyDown() {
    return state().backDown;
}
const std::vector<PointerEvent>& Input::pointerEvents() {
    return state().events;
}
Vec2 Input::pointerPosition() {
    return state().pointer;
}

void Input::beginFrame() {
    auto& s = state();
    s.backDown = false;
    s.events.clear();
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches)
        t.phase = TouchPhase::Stationary;
}

void Input::pointerDown(int fingerId, Vec2 p) {
    state().events.push_back({PointerEvent::Down, fingerId, p});
    if (fingerId == 0)
        state().pointer = p;
    if (Touch* t = findTouch(fingerId)) {
        t->position = p;
        t->phase = TouchPhase::Began;
        return;
    }
    state().touches.push_back({fingerId, p, TouchPhase::Began});
}

void Input::pointerMove(int fingerId, Vec2 p) {
    state().events.push_back({PointerEvent::Move, fingerId, p});
    if (fingerId == 0)
        state().pointer = p;
    if (Touch* t = findTouch(fingerId)) {
        t->position = p;
        if (t->phase != TouchPhase::Began)
            t->phase = TouchPhase::Moved;
    }
}

void Input::pointerUp(int fingerId, Vec2 p) {
    state().events.push_back({PointerEvent::Up, fingerId, p});
    if (fingerId == 0)
        state().pointer = p;
    if (Touch* t = findTouch(fingerId)) {
        t->position = p;
        t->phase = TouchPhase::Ended;
    }
}

void Input::pressBack() {
    state().backDown = true;
}
void Input::reset() {
    state() = State{};
}

}  // namespace platform
