/*
 * Builds keyframed clips and evaluates them at a given time. The chained builder methods turn
 * typed keys into tracks of four float lanes, so that one interpolation routine serves all
 * properties. A player first resolves targets with targetsBelow, then calls sample, which computes
 * each track's value and writes it to the matching target. Tracks and targets are paired by index,
 * so targets must be resolved again when the clip changes.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/core/Object.h"

namespace platform {
namespace {

using Lanes = std::array<float, 4>;

Lanes lanesOf(Vec2 v) {
    return {v.x, v.y, 0, 0};
}
Lanes lanesOf(float v) {
    return {v, 0, 0, 0};
}
// A flag travels as 1 or 0 and is turned back into a bool at the 0.5 threshold in apply.
Lanes lanesOf(bool v) {
    return {v ? 1.0f : 0.0f, 0, 0, 0};
}
Lanes lanesOf(Color c) {
    return {c.r, c.g, c.b, c.a};
}

// Keys are sorted by time (stable, so keys at equal times keep their order).
template <class T>
AnimationClip::Track makeTrack(const std::string& path, AnimatedProperty property,
                               std::vector<Key<T>> keys) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key<T>& a, const Key<T>& b) { return a.time < b.time; });
    AnimationClip::Track track;
    track.path = path;
    track.property = property;
    for (const auto& k : keys) {
        track.times.push_back(k.time);
        track.values.push_back(lanesOf(k.value));
    }
    return track;
}

// Needs at least one key, since it reads the first and last; addTrack ensures this by dropping
// empty tracks.
Lanes valueAt(const AnimationClip::Track& track, float time) {
    const auto& times = track.times;
    if (time <= times.front())
        return track.values.front();
    if (time >= times.back())
        return track.values.back();
    // First key strictly after `time`; the segment starts one before it.
    size_t next =
        static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    // Time lies strictly between the first and last key here, so both neighbours exist.
    size_t prev = next - 1;
    // A flag has no halfway value, so it keeps the earlier key's value until the next key's time
    // is reached.
    if (track.property == AnimatedProperty::active)
        return track.values[prev];
    float span = times[next] - times[prev];
    // With keys at 0 s and 1.5 s going from 0 to 4, a time of 0.75 s gives f = 0.5 and the value
    // 2.
    float f = span > 0 ? (time - times[prev]) / span : 1.0f;
    Lanes out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = track.values[prev][i] + (track.values[next][i] - track.values[prev][i]) * f;
    return out;
}

void apply(Object& target, AnimatedProperty property, const Lanes& v) {
    switch (property) {
        case AnimatedProperty::position:
            target.localPosition = {v[0], v[1]};
            break;
        case AnimatedProperty::scale:
            target.localScale = {v[0], v[1]};
            break;
        case AnimatedProperty::rotation:
            target.localRotation = v[0];
            break;
        case AnimatedProperty::color:
            target.color = {v[0], v[1], v[2], v[3]};
            break;
        case AnimatedProperty::alpha:
            target.alpha = v[0];
            break;
        case AnimatedProperty::active:
            target.setActive(v[0] >= 0.5f);
            break;
    }
}

}  // namespace

void AnimationClip::addTrack(Track track) {
    if (!track.times.empty())
        tracks_.push_back(std::move(track));
}

AnimationClip& AnimationClip::position(const std::string& path, std::vector<Key<Vec2>> keys) {
    addTrack(makeTrack(path, AnimatedProperty::position, std::move(keys)));
    return *this;
}

AnimationClip& AnimationClip::scale(const std::string& path, std::vector<Key<Vec2>> keys) {
    addTrack(makeTrack(path, AnimatedProperty::scale, std::move(keys)));
    return *this;
}

AnimationClip& AnimationClip::rotation(const std::string& path, std::vector<Key<float>> keys) {
    addTrack(makeTrack(path, AnimatedProperty::rotation, std::move(keys)));
    return *this;
}

AnimationClip& AnimationClip::color(const std::string& path, std::vector<Key<Color>> keys) {
    addTrack(makeTrack(path, AnimatedProperty::color, std::move(keys)));
    return *this;
}

AnimationClip& AnimationClip::alpha(const std::string& path, std::vector<Key<float>> keys) {
    addTrack(makeTrack(path, AnimatedProperty::alpha, std::move(keys)));
    return *this;
}

AnimationClip& AnimationClip::active(const std::string& path, std::vector<Key<bool>> keys) {
    addTrack(makeTrack(path, AnimatedProperty::active, std::move(keys)));
    return *this;
}

AnimationClip& AnimationClip::event(float time, std::string handler) {
    // Inserting after events of equal time keeps the list sorted and lets simultaneous events fire
    // in the order they were added.
    Event e{time, std::move(handler)};
    auto at = std::upper_bound(events_.begin(), events_.end(), e,
                               [](const Event& a, const Event& b) { return a.time < b.time; });
    events_.insert(at, std::move(e));
    return *this;
}

// A set length wins even when it is 0 or shorter than the last key; a clip with no keys, events or
// set length lasts 0 s.
float AnimationClip::length() const {
    if (length_ >= 0)
        return length_;
    float end = 0;
    for (const auto& t : tracks_)
        end = std::max(end, t.times.back());
    for (const auto& e : events_)
        end = std::max(end, e.time);
    return end;
}

// Null entries are kept so that the indices still match the tracks.
std::vector<Object*> AnimationClip::targetsBelow(Object& root) const {
    std::vector<Object*> targets;
    targets.reserve(tracks_.size());
    for (const auto& track : tracks_)
        targets.push_back(track.path.empty() ? &root : root.find(track.path));
    return targets;
}

void AnimationClip::sample(const std::vector<Ref<Object>>& targets, float time) const {
    // Tracks are applied in the order added, so if two drive the same property of one object, the
    // later one wins.
    for (size_t i = 0; i < tracks_.size() && i < targets.size(); ++i)
        if (Object* target = targets[i].get())
            apply(*target, tracks_[i].property, valueAt(tracks_[i], time));
}

}  // namespace platform
