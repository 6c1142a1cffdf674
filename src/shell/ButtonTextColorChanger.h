#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class Text;
}

namespace pomtik {

// Lights up a button's label while a pointer is over it. Until the first
// pointer event the label keeps the colour the scene gave it.
class ButtonTextColorChanger : public platform::ComponentOf<ButtonTextColorChanger>,
                               public platform::IPointerEnterHandler,
                               public platform::IPointerExitHandler {
  public:
    ButtonTextColorChanger() { addTraits(kPointerTarget); }

    platform::Color normalColor;
    platform::Color highlightColor;
    platform::Ref<platform::Text> text;

    void Start() override;
    void OnPointerEnter(const platform::PointerEventData& eventData) override;
    void OnPointerExit(const platform::PointerEventData& eventData) override;
};

}  // namespace pomtik
