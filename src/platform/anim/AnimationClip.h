#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class Object;

// One keyframe of a track: a value at a time in seconds from the clip start.
template <class T>
struct Key {
    float time = 0;
    T value{};
};

// What a track drives on its target object.
enum class AnimatedProperty { position, scale, rotation, color, alpha, active };

// A keyframed animation. Each track drives one property of one object, named
// by its path below the animated object ("" for the object itself, "Panel/Lock"
// for a grandchild). Values are interpolated linearly between keys and held
// before the first and after the last; `active` steps to each key's value.
// Events name a handler the animator calls when playback passes their time.
//
//   AnimationClip zoom("ZoomIn");
//   zoom.position("", {{0, {0, 0}}, {1.5f, {4, 1}}})
//       .scale("Body", {{0, {1, 1}}, {1.5f, {2, 2}}})
//       .active("Sign", {{0, false}, {1, true}})
//       .event(1.5f, "OnCameraAnimationEnd");
class AnimationClip {
  public:
    struct Track {
        std::string path;
        AnimatedProperty property = AnimatedProperty::position;
        std::vector<float> times;                  // ascending
        std::vector<std::array<float, 4>> values;  // one per time; unused lanes are 0
    };
    struct Event {
        float time = 0;
        std::string handler;
    };

    AnimationClip() = default;
    explicit AnimationClip(std::string clipName, bool looping = false)
        : name(std::move(clipName)), loop(looping) {}

    std::string name;
    // A looping clip starts again from 0 when it reaches its length.
    bool loop = false;

    AnimationClip& position(const std::string& path, std::vector<Key<Vec2>> keys);
    AnimationClip& scale(const std::string& path, std::vector<Key<Vec2>> keys);
    AnimationClip& rotation(const std::string& path, std::vector<Key<float>> keys);  // degrees
    AnimationClip& color(const std::string& path, std::vector<Key<Color>> keys);
    AnimationClip& alpha(const std::string& path, std::vector<Key<float>> keys);
    AnimationClip& active(const std::string& path, std::vector<Key<bool>> keys);
    AnimationClip& event(float time, std::string handler);
    AnimationClip& setLoop(bool looping) {
        loop = looping;
        return *this;
    }
    // The clip's length; without one set, its last key or event.
    AnimationClip& setLength(float seconds) {
        length_ = seconds;
        return *this;
    }
    float length() const;

    const std::vector<Track>& tracks() const { return tracks_; }
    // In time order.
    const std::vector<Event>& events() const { return events_; }

    // The object each track drives below `root`, in track order: null where a
    // path names nothing. Players find them once and sample many times.
    std::vector<Object*> targetsBelow(Object& root) const;
    // Applies every track at `time` to its target, one per track as
    // targetsBelow gave them; tracks without a (living) target are skipped.
    void sample(const std::vector<Ref<Object>>& targets, float time) const;

  private:
    void addTrack(Track track);

    std::vector<Track> tracks_;
    std::vector<Event> events_;
    float length_ = -1;  // negative: derived from keys and events
};

}  // namespace platform
