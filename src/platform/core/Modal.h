#pragma once
#include "platform/core/Component.h"

namespace platform {

class Object;

// Marks its object as a modal layer: a dialog that takes every tap until it
// closes. While one is open (its object active in the hierarchy and the
// component enabled) the part of its scene it covers holds still: animators,
// tweens and scroll glides there stand where they were and go on from
// exactly there once it closes. A still dialog over its scene then changes
// nothing on screen, so nothing is drawn or presented, which is what a
// tablet's battery needs from a parent reading the settings.
//
// What a modal covers is what is drawn beneath it: every object of its
// scene that comes before it in the hierarchy, except the objects it hangs
// from, which carry the dialog's own pop-in and pop-out. What is inside it
// or comes after it (drawn over it: a second dialog, a curtain) plays on.
// Routines, sound, input and the clock go on as ever; only what moves on
// screen by the frame's time holds.
class Modal : public ComponentOf<Modal> {
  public:
    Modal() { addTraits(kModal); }

    // Whether an open modal covers `object`.
    static bool covers(const Object& object);
};

}  // namespace platform
