#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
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

}  // namespace

Animator::Animator(const Animator& other)
    : ComponentOf<Animator>(other),
      speed(other.speed),
      states_(other.states_),
      transitions_(other.transitions_),
      defaultState_(other.defaultState_),
      bools_(other.bools_) {}

Animator& Animator::addState(const std::string& name, AnimationClip clip) {
    if (State* existing = findState(name)) {
        existing->clip = std::move(clip);
        return *this;
    }
    states_.push_back({name, std::move(clip)});
    if (defaultState_.empty())
        defaultState_ = name;
    return *this;
}

Animator& Animator::setDefaultState(const std::string& name) {
    defaultState_ = name;
    return *this;
}

AnimatorTransition& Animator::addTransition(const std::string& from, const std::string& to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

AnimatorTransition& Animator::addAnyStateTransition(const std::string& to) {
    AnimatorTransition& t = addTransition({}, to);
    t.fromAnyState = true;
    return t;
}

Animator& Animator::addBool(const std::string& name, bool initial) {
    bools_[name] = initial;
    return *this;
}

void Animator::bindEvent(const std::string& name, std::function<void()> handler) {
    if (handler)
        handlers_[name].push_back(std::move(handler));
}

void Animator::unbindEvent(const std::string& name) {
    handlers_.erase(name);
}

void Animator::SetBool(const std::string& name, bool value) {
    bools_[name] = value;
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
    triggers_.insert(name);
}

void Animator::ResetTrigger(const std::string& name) {
    triggers_.erase(name);
}

bool Animator::hasState(const std::string& name) const {
    return findState(name) != nullptr;
}

Animator::State* Animator::findState(const std::string& name) {
    for (auto& s : states_)
        if (s.name == name)
            return &s;
    return nullptr;
}

const Animator::State* Animator::findState(const std::string& name) const {
    for (auto& s : states_)
        if (s.name == name)
            return &s;
    return nullptr;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    return current_ ? current_->name : none;
}

void Animator::Play(const std::string& stateName) {
    State* state = findState(stateName);
    if (!state) {
        logLine("Animator: no state named " + stateName);
        return;
    }
    enter(*state);
}

void Animator::enter(State& state) {
    current_ = &state;
    time_ = 0;
    clipDone_ = false;
    startPending_ = true;
    ++entries_;
    if (objectPtr())
        state.clip.sample(object(), 0);
}

void Animator::ensureEntered() {
    if (current_ || states_.empty())
        return;
    State* start = findState(defaultState_);
    enter(start ? *start : states_.front());
}

void Animator::Start() {
    ensureEntered();
}

void Animator::LateUpdate() {
    advance(Time::deltaTime());
}

void Animator::advance(double seconds) {
    ensureEntered();
    if (!current_)
        return;
    bool passEnded = false;
    if (!playOn(seconds * std::max(speed, 0.0f), passEnded))
        return;  // a handler entered a state, which is applied already
    current_->clip.sample(object(), static_cast<float>(time_));
    takeTransitions(passEnded || clipDone_);
}

bool Animator::fireEvents(double from, double to, bool includeFrom) {
    unsigned entry = entries_;
    // By index, and the name copied before calling: a handler may give the
    // state a new clip.
    for (size_t i = 0; i < current_->clip.events().size(); ++i) {
        const auto& e = current_->clip.events()[i];
        bool afterFrom = includeFrom ? e.time >= from - kTimeSlack : e.time > from + kTimeSlack;
        if (!afterFrom || e.time > to + kTimeSlack)
            continue;
        auto it = handlers_.find(e.handler);
        if (it == handlers_.end())
            continue;
        auto handlers = it->second;  // a handler may bind or unbind
        for (auto& h : handlers) {
            h();
            if (entries_ != entry)
                return false;
        }
    }
    return true;
}

bool Animator::playOn(double seconds, bool& passEnded) {
    const AnimationClip& clip = current_->clip;
    const double length = clip.length();
    if (!clip.loop || length <= 0) {
        double end = std::min(time_ + seconds, length);
        if (end >= length - kTimeSlack)
            end = length;
        bool includeFrom = startPending_;
        startPending_ = false;
        double from = time_;
        time_ = end;
        if (time_ >= length)
            clipDone_ = true;
        return fireEvents(from, end, includeFrom);
    }
    double remaining = seconds;
    for (int passes = 0;; ++passes) {
        double end = time_ + remaining;
        bool includeFrom = startPending_;
        startPending_ = false;
        if (end < length - kTimeSlack) {
            double from = time_;
            time_ = end;
            return fireEvents(from, end, includeFrom);
        }
        if (!fireEvents(time_, length, includeFrom))
            return false;
        passEnded = true;
        remaining = std::max(0.0, end - length);
        time_ = 0;
        startPending_ = true;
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
    bool waitsForEnd = t.atClipEnd || (t.bools.empty() && t.triggers.empty());
    return !waitsForEnd || clipEnded;
}

void Animator::takeTransitions(bool clipEnded) {
    for (bool anyStatePass : {true, false}) {
        for (const auto& t : transitions_) {
            if (t.fromAnyState != anyStatePass)
                continue;
            if (!t.fromAnyState && t.from != current_->name)
                continue;
            if (t.fromAnyState && t.to == current_->name && t.triggers.empty())
                continue;
            State* target = findState(t.to);
            if (!target || !conditionsHold(t, clipEnded))
                continue;
            for (const auto& name : t.triggers)
                triggers_.erase(name);
            enter(*target);
            return;
        }
    }
}

}  // namespace platform
