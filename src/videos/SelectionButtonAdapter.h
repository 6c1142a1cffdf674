#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "videos/ICollectionButton.h"

namespace platform {
class Image;
}

namespace pomtik {

// What every button of the row shares: a press calls its action, and its
// picture says whether it is the one selected. A button derives as
//
//   class FavoriteSelectionButtonAdapter
//       : public platform::ComponentOf<FavoriteSelectionButtonAdapter, SelectionButtonAdapter>
//
// and adds what else its press, its selection and its start do.
class SelectionButtonAdapter : public platform::Component, public ICollectionButton {
  public:
    std::string activeSprite;
    // Taken from the button's own object when it starts.
    platform::Ref<platform::Image> buttonImage;
    std::string unselectedSprite;
    std::function<void()> onClickAction;

    void Start() override;
    void SwithCollection() override;
    void Unselect() override;
    void Select() override;

  protected:
    SelectionButtonAdapter() = default;
    SelectionButtonAdapter(const SelectionButtonAdapter&) = default;

  private:
    // Whether it shows its selected picture from the start.
    virtual bool startsSelected() const { return false; }
};

}  // namespace pomtik
