/*
 * Keeps two views of the same touches: one for the frame, changed at once by the pointer calls,
 * and one for the fixed step, which catches up from a queue of changes. The pointer calls pass
 * through record(), which feeds both the frame's event list and that queue; beginFixedStep()
 * replays the queue through latch(). touches() picks the view by whether a step is running, so
 * beginFixedStep() and endFixedStep() must come in pairs. All of it sits in one static state that
 * no lock guards.
 */
#include "platform/core/Input.h"

#include <algorithm>

namespace platform {
namespace {

struct State {
    std::vector<Touch> touches;
    bool backDown = false;
    std::string typed;
    int erases = 0;
    bool textWanted = false;
    std::vector<PointerEvent> events;
    Vec2 pointer{-1, -1};
    // What the fixed step sees, and the changes it has not seen yet.
    std::vector<Touch> stepTouches;
    std::vector<PointerEvent> unlatched;
    bool inFixedStep = false;
};

State& state() {
    static State s;
    return s;
}

// The result points into the vector, so it holds only until a touch is added or erased.
Touch* findIn(std::vector<Touch>& touches, int id) {
    for (auto& t : touches)
        if (t.fingerId == id)
            return &t;
    return nullptr;
}

Touch* findTouch(int id) {
    return findIn(state().touches, id);
}

void record(PointerEvent e) {
    auto& s = state();
    s.events.push_back(e);
    // Only where a touch stands at a step matters, so a run of moves (the
    // mouse hovering between steps) keeps just its last.
    if (e.type == PointerEvent::Move && !s.unlatched.empty() &&
        s.unlatched.back().type == PointerEvent::Move &&
        s.unlatched.back().fingerId == e.fingerId) {
        // Moves of finger 0 to x 10, 20 and 30 leave one entry at 30; a press, a release or
        // another finger's move in between starts a new entry. The frame's event list above still
        // keeps all of them.
        s.unlatched.back().position = e.position;
        return;
    }
    s.unlatched.push_back(e);
}

// Applies one change to the step's touches; false when the touch has begun
// or ended in this step already, so the change must wait for the next.
bool latch(std::vector<Touch>& touches, const PointerEvent& e) {
    Touch* t = findIn(touches, e.fingerId);
    const bool changedThisStep =
        t && (t->phase == TouchPhase::Began || t->phase == TouchPhase::Ended);
    switch (e.type) {
        case PointerEvent::Down:
            if (changedThisStep)
                return false;
            if (t) {
                t->position = e.position;
                t->phase = TouchPhase::Began;
            } else {
                touches.push_back({e.fingerId, e.position, TouchPhase::Began});
            }
            return true;
        case PointerEvent::Move:
            if (!t)
                return true;  // a hovering mouse
            if (t->phase == TouchPhase::Ended)
                return false;
            t->position = e.position;
            // A touch that began in this step stays Began and only its position follows, so the
            // move doesn't hide the press from the step.
            if (t->phase == TouchPhase::Stationary)
                t->phase = TouchPhase::Moved;
            return true;
        case PointerEvent::Up:
            if (!t)
                return true;
            // With a press and a release queued together, the press makes the touch Began, the
            // release is refused here, and the next step shows it as Ended.
            if (changedThisStep)
                return false;
            t->position = e.position;
            t->phase = TouchPhase::Ended;
            return true;
    }
    return true;
}

}  // namespace

const std::vector<Touch>& Input::touches() {
    return state().inFixedStep ? state().stepTouches : state().touches;
}
bool Input::backKeyDown() {
    return state().backDown;
}
const std::string& Input::typedText() {
    return state().typed;
}
int Input::erasesPressed() {
    return state().erases;
}
bool Input::textWanted() {
    return state().textWanted;
}
void Input::wantText(bool wanted) {
    state().textWanted = wanted;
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
    s.typed.clear();
    s.erases = 0;
    s.events.clear();
    // Ended touches go only now, so the whole previous frame could still see them.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches)
        t.phase = TouchPhase::Stationary;
}

void Input::pointerDown(int fingerId, Vec2 p) {
    record({PointerEvent::Down, fingerId, p});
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
    record({PointerEvent::Move, fingerId, p});
    if (fingerId == 0)
        state().pointer = p;
    if (Touch* t = findTouch(fingerId)) {
        t->position = p;
        // A press followed by a move in one frame still reads as Began.
        if (t->phase != TouchPhase::Began)
            t->phase = TouchPhase::Moved;
    }
}

void Input::pointerUp(int fingerId, Vec2 p) {
    record({PointerEvent::Up, fingerId, p});
    if (fingerId == 0)
        state().pointer = p;
    if (Touch* t = findTouch(fingerId)) {
        t->position = p;
        // The touch stays listed until the next beginFrame(). One pressed and released in the same
        // frame reads only as Ended here; its press is found in pointerEvents().
        t->phase = TouchPhase::Ended;
    }
}

void Input::pressBack() {
    state().backDown = true;
}
void Input::typeText(const std::string& text) {
    state().typed += text;
}
void Input::pressErase() {
    ++state().erases;
}
void Input::reset() {
    state() = State{};
}

void Input::beginFixedStep() {
    auto& s = state();
    std::erase_if(s.stepTouches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.stepTouches)
        t.phase = TouchPhase::Stationary;
    // A finger whose change waits keeps all its later changes waiting too,
    // so they reach the steps in the order they happened.
    std::vector<int> waiting;
    std::vector<PointerEvent> rest;
    // Say press, release, press of one finger are queued: the first step takes the press and holds
    // the other two, the second takes the release, and the third drops the ended touch and begins
    // a new one.
    for (const auto& e : s.unlatched) {
        const bool held = std::find(waiting.begin(), waiting.end(), e.fingerId) != waiting.end();
        if (!held && latch(s.stepTouches, e))
            continue;
        if (!held)
            waiting.push_back(e.fingerId);
        rest.push_back(e);
    }
    s.unlatched = std::move(rest);
    s.inFixedStep = true;
}

void Input::endFixedStep() {
    state().inFixedStep = false;
}

}  // namespace platform
