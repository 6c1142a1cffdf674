#pragma once
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/Component.h"
#include "platform/core/FreshOnCopy.h"
#include "platform/core/Ref.h"

namespace platform {

// A way out of a state. It is taken when all its conditions hold at once:
// every bool equals its value, every trigger is set (triggers are consumed
// when the transition is taken), and, when asked for, the clip has reached its
// end (for a looping clip: the frame a pass ends). A transition with no
// condition at all waits for the clip end.
struct AnimatorTransition {
    std::string from;  // ignored for transitions from any state
    std::string to;
    bool fromAnyState = false;
    std::vector<std::pair<std::string, bool>> bools;
    std::vector<std::string> triggers;
    bool atClipEnd = false;

    AnimatorTransition& whenBool(std::string name, bool value) {
        bools.emplace_back(std::move(name), value);
        return *this;
    }
    AnimatorTransition& onTrigger(std::string name) {
        triggers.push_back(std::move(name));
        return *this;
    }
    AnimatorTransition& afterClipEnd() {
        atClipEnd = true;
        return *this;
    }
};

// A small state machine that plays one clip at a time on its object and the
// objects below it. Scene files build it:
//
//   auto* anim = camera->addComponent<Animator>();
//   anim->addState("Idle", idleClip);          // the first state is the default
//   anim->addState("ZoomIn", zoomClip);
//   anim->addTransition("Idle", "ZoomIn").onTrigger("ZoomIn");
//   anim->bindEvent("OnCameraAnimationEnd", [] { ... });
//
// It advances in LateUpdate by the frame's time times `speed`, and stands
// still while an open dialog covers its object (platform::Modal). Each frame it
// first plays on (calling the events passed, in time order, each once per
// pass over its time, also when one frame jumps past several), then takes at
// most one transition: those from any state first, then the current state's,
// in the order they were added. A new state starts at time 0 and is applied
// at once. States change instantly; there is no blending.
//
// A state finds the objects its tracks drive when it is entered (or its clip
// is replaced), and the handlers of its events when it first passes one (or
// after a binding changes), not by name on every frame. A track path that
// names no object is logged once for the state when it is entered, an event
// passed with nobody bound once for the state and event; both are kept in
// unresolved().
//
// A copy made from a template object keeps the states, transitions, bools and
// speed but starts afresh in the default state and has no event bindings:
// whoever owns the copy binds its own handlers.
class Animator : public ComponentOf<Animator> {
  public:
    // Something a state's clip or transition names that is not there.
    struct Unresolved {
        enum Kind { trackPath, event, transitionState };
        Kind kind = trackPath;
        std::string state;
        std::string name;  // the track's path, the event's name or the missing state's
        bool operator==(const Unresolved&) const = default;
    };

    Animator() = default;
    Animator(const Animator&) = default;
    Animator& operator=(const Animator&) = delete;

    // --- building ---
    Animator& addState(const std::string& name, AnimationClip clip = {});
    Animator& setDefaultState(const std::string& name);
    // The reference stays valid while the animator lives.
    AnimatorTransition& addTransition(const std::string& from, const std::string& to);
    // Leads from whichever state plays. It re-enters the state it leads to
    // only when it waits for a trigger, so a bool condition cannot restart
    // the state every frame.
    AnimatorTransition& addAnyStateTransition(const std::string& to);
    // Declares a bool with its starting value (SetBool declares one too).
    Animator& addBool(const std::string& name, bool initial = false);
    // Calls `handler` whenever a clip event of that name is passed. Several
    // handlers may share a name; an event nobody bound is skipped (and reported).
    void bindEvent(const std::string& name, std::function<void()> handler);
    void unbindEvent(const std::string& name);

    // --- parameters ---
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;  // false when never set
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Whether a trigger is set and waiting for a transition that takes it.
    bool isTriggerSet(const std::string& name) const { return play_->triggers.count(name) > 0; }

    // --- playback ---
    // Enters `stateName` at time 0 at once; an unknown name is logged and ignored.
    void Play(const std::string& stateName);
    // Empty before the animator has entered a state.
    const std::string& currentStateName() const;
    // Seconds into the current state's clip (within the pass, for a loop).
    double stateTime() const { return play_->time; }
    // Length of the current state's clip; 0 before the animator has entered a state.
    double stateLength() const { return play_->current ? play_->current->clip.length() : 0; }
    bool stateLoops() const { return play_->current && play_->current->clip.loop; }
    bool hasState(const std::string& name) const;
    // Playback rate; 0 pauses, negative values count as 0.
    float speed = 1;

    // Plays on by `seconds` of app time (scaled by `speed`).
    void advance(double seconds);

    // What the states played so far could not resolve, each once, in the
    // order found.
    const std::vector<Unresolved>& unresolved() const { return play_->unresolved; }
    // What each state would leave unresolved if it were entered now, against
    // the objects and bindings as they stand, and the states transitions
    // name that do not exist; logs nothing. For checks of a whole built
    // scene, whose states are not all played.
    std::vector<Unresolved> unresolvedInAllStates() const;

    void Start() override;
    void LateUpdate() override;

  private:
    struct State {
        std::string name;
        AnimationClip clip;
    };
    using Handlers = std::vector<std::function<void()>>;
    // What a copy takes over.
    struct Settings {
        std::deque<State> states;  // a deque, so the current state's address holds
        std::deque<AnimatorTransition> transitions;
        std::string defaultState;
        std::map<std::string, bool> bools;
    };
    // What every animator has of its own.
    struct Playback {
        std::set<std::string> triggers;
        std::map<std::string, Handlers> handlers;
        State* current = nullptr;
        double time = 0;
        bool clipDone = false;     // a non-looping clip has reached its end
        bool startPending = true;  // the next window includes its start (events at 0)
        unsigned entries = 0;      // counts state entries, to notice handlers that switch
        // The current clip resolved: one target per track, and one handler
        // list per event (null when unbound; found again when stale).
        std::vector<Ref<Object>> targets;
        std::vector<const Handlers*> eventHandlers;
        bool eventsStale = true;
        std::vector<Unresolved> unresolved;
    };

    State* findState(const std::string& name);
    const State* findState(const std::string& name) const;
    void enter(State& state);
    void ensureEntered();
    void resolveTargets();
    void resolveEvents();
    // Keeps and logs (in one line) what is new among `names`.
    void report(Unresolved::Kind kind, const std::vector<std::string>& names);
    // Plays the current clip on; false when a handler changed the state.
    bool playOn(double seconds, bool& passEnded);
    bool fireEvents(double from, double to, bool includeFrom);
    bool conditionsHold(const AnimatorTransition& t, bool clipEnded) const;
    void takeTransitions(bool clipEnded);

    Settings settings_;
    FreshOnCopy<Playback> play_;
};

}  // namespace platform
