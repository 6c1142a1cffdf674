#pragma once
#include <functional>
#include <vector>

#include "home/LocalContent.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pomtik {

// The shelf where a parent, past the gate, sees what the downloads take on
// the device, finished or not, and deletes one or all of them. A download
// that waits or runs stays, and says so. A family's recordings of a book are
// listed too and go only one by one, never with all the downloads.
class LocalContentShelfManager : public platform::ComponentOf<LocalContentShelfManager> {
  public:
    // The shelf's panel; its being active means the shelf is open.
    platform::Ref<platform::Object> shelf;
    // What is on the device, then the unfinished downloads.
    std::vector<LocalContent::Item> items;
    // Run after `items` changed, so the scene lays out their rows again.
    std::function<void()> onItemsChanged;

    bool isOpen() const;
    void Open();
    void OnCloseClicked();
    // Deletes the item at `index` of `items`, then lists the folder again.
    void OnDeleteClicked(int index);
    void OnDeleteAllClicked();
    // Whether the item's download waits or runs, so it cannot go now.
    static bool IsBusy(const LocalContent::Item& item);

  private:
    void Refresh();
};

}  // namespace pomtik
