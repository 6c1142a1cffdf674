#pragma once
#include "platform/core/Component.h"
#include "platform/ui/LocalRef.h"
#include "platform/ui/PointerEvents.h"

namespace platform {

class RectTransform;

// A scroll view: dragging anywhere on it moves its content with the finger,
// kept so that the content always covers the viewport (content smaller than
// the viewport stays at its top-left edge). After a release the content
// glides on and slows down when `inertia` is set. Taps on tiles inside still
// work: only a move beyond the drag threshold turns a press into a scroll.
class ScrollRect : public ComponentOf<ScrollRect>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
  public:
    ScrollRect() { addTraits(kPointerTarget); }

    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    // Share of the speed left after one second of gliding.
    float decelerationRate = 0.135f;

    void setContent(RectTransform* content) { content_.set(object(), content); }
    RectTransform* content() const { return content_.get(object()); }
    // The visible window; the scroll view's own rectangle by default.
    void setViewport(RectTransform* viewport) { viewport_.set(object(), viewport); }
    RectTransform* viewport() const;

    Vec2 velocity() const { return velocity_; }
    void stopMovement() { velocity_ = {}; }
    // Moves the content back inside its bounds at once.
    void clampContent();

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(const PointerEventData& eventData) override;
    void OnDrag(const PointerEventData& eventData) override;
    void OnEndDrag(const PointerEventData& eventData) override;
    void LateUpdate() override;
    // Hidden mid-drag, it lets go and stands still.
    void OnDisable() override;

  private:
    // The change of anchored position that brings the content inside its
    // bounds, per axis (zero when it is inside).
    Vec2 outOfBounds() const;

    LocalRef<RectTransform> content_;
    LocalRef<RectTransform> viewport_;
    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    Vec2 lastPosition_;
    Vec2 velocity_;
};

}  // namespace platform
