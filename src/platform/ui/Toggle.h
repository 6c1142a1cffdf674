#pragma once
#include <string>

#include "platform/core/Event.h"
#include "platform/ui/LocalRef.h"
#include "platform/ui/Selectable.h"

namespace platform {

class Image;

// An on/off switch: a click flips it. Its image shows `onArt` or `offArt`
// (when given), and `graphic` (when given) is shown only while it is on.
class Toggle : public ComponentOf<Toggle, Selectable>, public IPointerClickHandler {
  public:
    Event<bool> onValueChanged;
    std::string onArt;
    std::string offArt;

    bool isOn() const { return isOn_; }
    // Raises onValueChanged when the state changes.
    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);

    // The image whose art follows the state; the object's own by default.
    void setTargetImage(Image* image) { image_.set(object(), image); }
    Image* targetImage() const;
    void setGraphic(Object* graphic) { graphic_.set(object(), graphic); }
    Object* graphic() const { return graphic_.get(object()); }

    void Start() override { show(); }
    void OnPointerClick(const PointerEventData&) override;

  private:
    void show();
    bool isOn_ = false;
    LocalRef<Image> image_;
    LocalRef<Object> graphic_;
};

}  // namespace platform
