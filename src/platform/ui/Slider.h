#pragma once
#include "platform/core/Event.h"
#include "platform/ui/LocalRef.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace platform {

// A value from 0 to 1 along its track, left to right. A press on the track
// jumps to that point and a drag follows the finger at once. The fill's right
// edge and the handle's centre are anchored at the value, so the scene lays
// them out once and the slider moves them.
class Slider : public ComponentOf<Slider, Selectable>,
               public IInitializePotentialDragHandler,
               public IDragHandler {
  public:
    Slider() { pressedScale = 1; }

    Event<float> onValueChanged;
    // The finger went down on and came up from the slider (only while
    // interactable). A slider hidden while held counts as let go, so whoever
    // paused for the press always hears the release.
    Event<> onPointerDown;
    Event<> onPointerUp;

    float value() const { return value_; }
    // Clamps to 0..1 and raises onValueChanged when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);

    void setFillRect(RectTransform* fill) { fill_.set(object(), fill); }
    void setHandleRect(RectTransform* handle) { handle_.set(object(), handle); }
    // The rectangle that maps pointer positions to values; the slider's own by default.
    void setTrackRect(RectTransform* track) { track_.set(object(), track); }

    void Start() override { show(); }
    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnDisable() override;

  private:
    void follow(Vec2 screenPoint);
    void show();
    float value_ = 0;
    bool held_ = false;
    LocalRef<RectTransform> fill_;
    LocalRef<RectTransform> handle_;
    LocalRef<RectTransform> track_;
};

}  // namespace platform
