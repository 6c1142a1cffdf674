#pragma once
#include <functional>
#include <memory>
#include <string>

#include "books/Book.h"
#include "books/BookPageData.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace pomtik {

// Turns a page index of the open book into its picture and narration, read
// from the book folder. Lives on a host object of the scene that first asked
// for it, so pending loads stop with the reader.
class BookProvider : public platform::ComponentOf<BookProvider> {
  public:
    using PageCallback = std::function<void(BookPageData)>;
    using ClipCallback = std::function<void(platform::AudioClipPtr)>;

    // The book being read; keeps its value across scenes.
    static std::shared_ptr<Book> book;

    static BookProvider& instance();

    // The picture is decoded within the call; onFinish runs once the
    // narration is loaded (or known missing), a frame later at the earliest.
    void LoadPage(int index, PageCallback onFinish);
    // Empty when the page has no picture.
    static platform::TexturePtr GetPageImage(const std::string& bundle, int index);
    // The page's word timing file; empty when it is missing or unreadable.
    static std::vector<WordTime> GetWordTimes(const std::string& bundle, int index);
    platform::Routine LoadAudio(std::string bundle, int index, ClipCallback onFinish);

    // Where page `index` of `bundle` keeps its file with `extension` (".jpg",
    // ".mp3", ".json").
    static std::string PagePath(const std::string& bundle, int index, const std::string& extension);

    void Start() override;
    void OnDestroy() override;
};

}  // namespace pomtik
