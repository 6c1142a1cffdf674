/*
 * Plays keyframed clips as a state machine: each state holds a clip, and transitions lead to other
 * states on flags, one-shot triggers or the clip's end. Unless a dialog covers the object,
 * LateUpdate passes the frame time to advance, which moves the clock, fires the events passed,
 * samples the clip and then takes at most one transition. Event handlers may call back into the
 * animator and even enter another state, so the entry counter, the stale mark and the order of
 * writes matter.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Modal.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

// Clip times are floats and the clock sums frame times in double; this slack
// keeps an event at 0.5 s from slipping a frame after thirty frames of 1/60 s.
constexpr double kTimeSlack = 1e-6;
// A looping clip far shorter than one frame must not spin: passes beyond this
// many in one advance are skipped without their events.
constexpr int kMaxPassesPerAdvance = 64;

// "Overlay/Panel": where an animator sits, for its log lines.
std::string pathOf(const Object& object) {
    std::string path = object.name;
    // Stops below the topmost ancestor, whose name is left out: with Scene above Overlay above
    // Panel, Panel gives "Overlay/Panel".
    for (const Object* p = object.parent(); p && p->parent(); p = p->parent())
        path = p->name + "/" + path;
    return path;
}

}  // namespace

Animator& Animator::addState(const std::string& name, AnimationClip clip) {
    if (State* existing = findState(name)) {
        // Transitions refer to states by name and so still apply. If the state is playing, its
        // clock runs on, but targets match tracks by position and have to be found again for the
        // new clip.
        existing->clip = std::move(clip);
        if (existing == play_->current) {
            resolveTargets();
            play_->eventsStale = true;
        }
        return *this;
    }
    settings_.states.push_back({name, std::move(clip)});
    if (settings_.defaultState.empty())
        settings_.defaultState = name;
    return *this;
}

// The name isn't checked; ensureEntered falls back to the first state if it matches none.
Animator& Animator::setDefaultState(const std::string& name) {
    settings_.defaultState = name;
    return *this;
}

// Neither name is checked here, so the states may be added later. The order of adding counts, as
// takeTransitions takes the first transition that holds.
AnimatorTransition& Animator::addTransition(const std::string& from, const std::string& to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    settings_.transitions.push_back(std::move(t));
    return settings_.transitions.back();
}

AnimatorTransition& Animator::addAnyStateTransition(const std::string& to) {
    AnimatorTransition& t = addTransition({}, to);
    t.fromAnyState = true;
    return t;
}

Animator& Animator::addBool(const std::string& name, bool initial) {
    settings_.bools[name] = initial;
    return *this;
}

void Animator::bindEvent(const std::string& name, std::function<void()> handler) {
    if (!handler)
        return;
    play_->handlers[name].push_back(std::move(handler));
    // The resolved list points into the handler table, so after a change it must not be used; the
    // mark makes fireEvents resolve it again.
    play_->eventsStale = true;
}

void Animator::unbindEvent(const std::string& name) {
    play_->handlers.erase(name);
    play_->eventsStale = true;
}

void Animator::SetBool(const std::string& name, bool value) {
    settings_.bools[name] = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = settings_.bools.find(name);
    return it != settings_.bools.end() && it->second;
}

// Stays set until a transition that needs it is taken or ResetTrigger clears it. Setting it twice
// before then still counts once.
void Animator::SetTrigger(const std::string& name) {
    play_->triggers.insert(name);
}

void Animator::ResetTrigger(const std::string& name) {
    play_->triggers.erase(name);
}

bool Animator::hasState(const std::string& name) const {
    return findState(name) != nullptr;
}

Animator::State* Animator::findState(const std::string& name) {
    for (auto& s : settings_.states)
        if (s.name == name)
            return &s;
    return nullptr;
}

const Animator::State* Animator::findState(const std::string& name) const {
    for (auto& s : settings_.states)
        if (s.name == name)
            return &s;
    return nullptr;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return play_->current ? play_->current->name : none;
}

// Jumps without looking at transitions. Naming the current state restarts it; an unknown name
// leaves the current one playing.
void Animator::Play(const std::string& stateName) {
    State* state = findState(stateName);
    if (!state) {
        logLine(LogLevel::warning, "anim", "Animator: no state named " + stateName);
        return;
    }
    enter(*state);
}

// Shows the first pose at once, so the targets must be resolved before the sample. Events at 0
// aren't fired here: startPending makes the next advance include them. The entry count rises even
// when the same state is entered again, which is how fireEvents notices a restart.
void Animator::enter(State& state) {
    auto& p = *play_;
    p.current = &state;
    p.time = 0;
    p.clipDone = false;
    p.startPending = true;
    p.eventsStale = true;
    ++p.entries;
    resolveTargets();
    p.current->clip.sample(p.targets, 0);
}

void Animator::resolveTargets() {
    auto& p = *play_;
    p.targets.clear();
    if (!objectPtr() || !p.current)
        return;
    const auto& tracks = p.current->clip.tracks();
    std::vector<std::string> missing;
    auto found = p.current->clip.targetsBelow(object());
    for (size_t i = 0; i < found.size(); ++i) {
        // An object that wasn't found stays in the list as null, which keeps one target per track.
        p.targets.emplace_back(found[i]);
        if (!found[i] && std::find(missing.begin(), missing.end(), tracks[i].path) == missing.end())
            missing.push_back(tracks[i].path);
    }
    report(Unresolved::trackPath, missing);
}

void Animator::resolveEvents() {
    auto& p = *play_;
    p.eventsStale = false;
    p.eventHandlers.clear();
    for (const auto& e : p.current->clip.events()) {
        auto it = p.handlers.find(e.handler);
        p.eventHandlers.push_back(it == p.handlers.end() ? nullptr : &it->second);
    }
}

// Logs each missing name once per state and kind, with the new names of one call in a single line.
// Needs a current state.
void Animator::report(Unresolved::Kind kind, const std::vector<std::string>& names) {
    auto& p = *play_;
    std::string listed;
    for (const auto& name : names) {
        Unresolved u{kind, p.current->name, name};
        if (std::find(p.unresolved.begin(), p.unresolved.end(), u) != p.unresolved.end())
            continue;
        p.unresolved.push_back(std::move(u));
        listed += (listed.empty() ? "\"" : ", \"") + name + "\"";
    }
    if (listed.empty())
        return;
    const std::string on = objectPtr() ? pathOf(object()) : std::string();
    const std::string where = "Animator on \"" + on + "\", state \"" + p.current->name + "\": ";
    logLine(LogLevel::warning, "anim",
            where +
                (kind == Unresolved::trackPath ? "no object at " : "no handler bound to event ") +
                listed);
}

// Checks all states without playing or logging. Without an object the result is empty, and
// transitions aren't checked either.
std::vector<Animator::Unresolved> Animator::unresolvedInAllStates() const {
    std::vector<Unresolved> found;
    auto add = [&found](Unresolved u) {
        if (std::find(found.begin(), found.end(), u) == found.end())
            found.push_back(std::move(u));
    };
    if (!objectPtr())
        return found;
    for (const auto& state : settings_.states) {
        const auto targets = state.clip.targetsBelow(object());
        for (size_t i = 0; i < targets.size(); ++i)
            if (!targets[i])
                add({Unresolved::trackPath, state.name, state.clip.tracks()[i].path});
        for (const auto& e : state.clip.events())
            if (!play_->handlers.count(e.handler))
                add({Unresolved::event, state.name, e.handler});
    }
    for (const auto& t : settings_.transitions) {
        if (!t.fromAnyState && !findState(t.from))
            add({Unresolved::transitionState, t.from, t.from});
        if (!findState(t.to))
            add({Unresolved::transitionState, t.from, t.to});
    }
    return found;
}

// Does nothing once a state is entered, so a Play made before Start is kept.
void Animator::ensureEntered() {
    if (play_->current || settings_.states.empty())
        return;
    State* start = findState(settings_.defaultState);
    enter(start ? *start : settings_.states.front());
}

void Animator::Start() {
    ensureEntered();
}

void Animator::LateUpdate() {
    // Under an open dialog the animation stands where it is, and plays on
    // from there once the dialog closes.
    if (Modal::covers(object()))
        return;
    advance(Time::deltaTime());
}

void Animator::advance(double seconds) {
    ensureEntered();
    auto& p = *play_;
    if (!p.current)
        return;
    bool passEnded = false;
    // A negative speed counts as 0. At 0 the clock stands, yet a pending event at the clip's start
    // still fires and transitions are still taken.
    if (!playOn(seconds * std::max(speed, 0.0f), passEnded))
        return;  // a handler entered a state, which is applied already
    p.current->clip.sample(p.targets, static_cast<float>(p.time));
    takeTransitions(passEnded || p.clipDone);
}

// Fires the events after the start of the span up to its end, the start itself only with
// includeFrom. The slack applies at both ends: with the clock at 0.4999999 an event at 0.5 fires
// now, and the next call, starting from there, skips it. False means a handler entered a state.
bool Animator::fireEvents(double from, double to, bool includeFrom) {
    auto& p = *play_;
    const unsigned entry = p.entries;
    // By index, and each event read before its handlers run: a handler may
    // give the state a new clip, or bind and unbind handlers.
    for (size_t i = 0; i < p.current->clip.events().size(); ++i) {
        const float at = p.current->clip.events()[i].time;
        bool afterFrom = includeFrom ? at >= from - kTimeSlack : at > from + kTimeSlack;
        if (!afterFrom || at > to + kTimeSlack)
            continue;
        if (p.eventsStale)
            resolveEvents();
        if (i >= p.eventHandlers.size() || !p.eventHandlers[i]) {
            report(Unresolved::event, {p.current->clip.events()[i].handler});
            continue;
        }
        // A copy, since a handler may bind or unbind and so change the list being walked.
        Handlers handlers = *p.eventHandlers[i];
        for (auto& h : handlers) {
            h();
            // The remaining handlers and events belong to a playback that has been left, so they
            // are dropped.
            if (p.entries != entry)
                return false;
        }
    }
    return true;
}

bool Animator::playOn(double seconds, bool& passEnded) {
    auto& p = *play_;
    const AnimationClip& clip = p.current->clip;
    const double length = clip.length();
    if (!clip.loop || length <= 0) {
        double end = std::min(p.time + seconds, length);
        if (end >= length - kTimeSlack)
            end = length;
        bool includeFrom = p.startPending;
        p.startPending = false;
        double from = p.time;
        // Written before the handlers run: one of them may enter a state, and a later write would
        // spoil the clock that enter has reset.
        p.time = end;
        if (p.time >= length)
            p.clipDone = true;
        return fireEvents(from, end, includeFrom);
    }
    double remaining = seconds;
    // With a length of 1 s, the clock at 0.75 and 0.5 s to play, the first pass fires events up to
    // 1, and the second uses the 0.25 s left for those from 0 to 0.25.
    for (int passes = 0;; ++passes) {
        double end = p.time + remaining;
        bool includeFrom = p.startPending;
        p.startPending = false;
        if (end < length - kTimeSlack) {
            double from = p.time;
            p.time = end;
            return fireEvents(from, end, includeFrom);
        }
        if (!fireEvents(p.time, length, includeFrom))
            return false;
        passEnded = true;
        remaining = std::max(0.0, end - length);
        p.time = 0;
        p.startPending = true;
        // Drops whole passes but keeps the phase: a 0.001 s clip with 0.1005 s to play has 0.0365
        // s left after 64 passes, of which only the remainder of 0.0005 s is played.
        if (passes + 1 >= kMaxPassesPerAdvance)
            remaining = std::fmod(remaining, length);
        if (remaining <= 0)
            return true;
    }
}

bool Animator::conditionsHold(const AnimatorTransition& t, bool clipEnded) const {
    for (const auto& [name, value] : t.bools)
        if (GetBool(name) != value)
            return false;
    for (const auto& name : t.triggers)
        if (!isTriggerSet(name))
            return false;
    // A flag or trigger lets a transition cut into a running clip unless atClipEnd is set; without
    // any condition it waits for the end.
    bool waitsForEnd = t.atClipEnd || (t.bools.empty() && t.triggers.empty());
    return !waitsForEnd || clipEnded;
}

// Transitions from any state go before those of the current state, each group in the order added,
// and the first that holds wins.
void Animator::takeTransitions(bool clipEnded) {
    auto& p = *play_;
    for (bool anyStatePass : {true, false}) {
        for (const auto& t : settings_.transitions) {
            if (t.fromAnyState != anyStatePass)
                continue;
            if (!t.fromAnyState && t.from != p.current->name)
                continue;
            // A flag that stays true would restart the state at every advance. With a trigger,
            // re-entry is allowed, because taking the transition uses the trigger up.
            if (t.fromAnyState && t.to == p.current->name && t.triggers.empty())
                continue;
            State* target = findState(t.to);
            if (!target || !conditionsHold(t, clipEnded))
                continue;
            for (const auto& name : t.triggers)
                p.triggers.erase(name);
            enter(*target);
            return;
        }
    }
}

}  // namespace platform
