#pragma once
#include <memory>
#include <string>

#include "books/BookSubtitles.h"

namespace pomtik {

// One story in one language. Shared by reference between the library tile,
// the page loader and the reader.
class Book {
  public:
    // Takes the subtitles of `bundle` from the subtitle table; a bundle the
    // table does not know cannot be a book (std::out_of_range).
    Book(std::string bundle, int pageCount);

    std::string bundle;
    // Cover and closing page included.
    int pageCount = 0;
    // One line per page, shared with the table.
    std::shared_ptr<const BookSubtitles::SubtitleList> subtitles;

    // A folder named exactly like the bundle sits in the data folder and
    // holds at least the first page's picture (the subtitles ship with the
    // app). A folder without it, left by an unpacking that stopped or by
    // hand, would open as blank pages.
    bool isDownloaded() const;

    static bool IsWhole(const std::string& bundle);
    // Removes what stands under the bundle's name in the data folder when it
    // is no whole book (a folder without its first page, a file), so its
    // tile offers the download again and the download can unpack there.
    // True when something was removed.
    static bool RemoveIfIncomplete(const std::string& bundle);

  private:
    static std::string FolderOf(const std::string& bundle);
    static std::string FirstPageOf(const std::string& bundle);
};

}  // namespace pomtik
