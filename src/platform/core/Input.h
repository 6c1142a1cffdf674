#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;  // the mouse is touch 0
    Vec2 position;     // screen pixels, origin top left
    TouchPhase phase = TouchPhase::Began;
};

// One raw pointer change, in the order it happened within the frame, so a
// press and release inside one frame still reach the interface as two events.
struct PointerEvent {
    enum Type { Down, Move, Up } type;
    int fingerId;
    Vec2 position;
};

// Input gathered for the current frame. The backend (window or automation
// script) feeds it before the frame runs.
//
// Code running at the fixed rate (FixedUpdate, fixed-step hooks) reads the
// touches of its own step instead: changes since the previous step are held
// for the next one, so a fixed-step reader sees every touch begin and end
// exactly once, however frames and steps fall. A touch that began and ended
// between two steps shows as begun at the first of them and ended at the next.
class Input {
  public:
    static const std::vector<Touch>& touches();
    static int touchCount() { return static_cast<int>(touches().size()); }
    static Touch GetTouch(int i) { return touches().at(i); }
    // True in the frame the back key (Escape, Android back) went down.
    static bool backKeyDown();
    // What was typed this frame (UTF-8), and how many times the erase key
    // (Backspace) went down, in that order: typing first.
    static const std::string& typedText();
    static int erasesPressed();
    // Whether something on screen takes typing; the window backend brings
    // up the system's text input (a phone's keyboard) while it does.
    static bool textWanted();
    static void wantText(bool wanted);
    static const std::vector<PointerEvent>& pointerEvents();
    // Where touch 0 (the mouse) was last seen, for hover.
    static Vec2 pointerPosition();

    // Backend side.
    static void beginFrame();  // drops ended touches, marks the rest stationary
    static void pointerDown(int fingerId, Vec2 p);
    static void pointerMove(int fingerId, Vec2 p);
    static void pointerUp(int fingerId, Vec2 p);
    static void pressBack();
    static void typeText(const std::string& text);
    static void pressErase();
    static void reset();

    // Frame loop side: around each fixed step.
    static void beginFixedStep();
    static void endFixedStep();
};

}  // namespace platform
