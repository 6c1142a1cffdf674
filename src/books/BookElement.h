#pragma once
#include <memory>
#include <string>

#include "books/Book.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Slider;
}

namespace pomtik {

// A story's tile on the library shelf. It shows whether the book is on the
// device (download icon), on its way (progress bar) or ready (neither); a tap
// opens a ready book or starts its download after a free-space check.
class BookElement : public platform::ComponentOf<BookElement> {
  public:
    // Below this many free megabytes nothing is downloaded.
    static constexpr long MINIMUM_FREE_MB = 100;

    int bookIndex = 0;
    platform::Ref<platform::Object> download;
    platform::Ref<platform::Slider> downloadProgress;
    std::shared_ptr<Book> book;

    // The story's prefix for bookIndex followed by the current language code.
    std::string GetBookBundle() const;
    int GetBookPageCount() const;

    void Start() override;
    void Init();
    void OnBookClicked();

    void OnProgress(float progress);
    void OnBookFinishDownloading();
    void OnError();
    void OnCancel();

  private:
    void setShown(const platform::Ref<platform::Object>& part, bool shown);
    void setProgressShown(bool shown);
    void requestCallbacks(const std::string& bundle, bool rebind);
};

}  // namespace pomtik
