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

    // A folder named exactly like the bundle sits in the data folder; what
    // is inside is not looked at.
    bool isDownloaded() const;
};

}  // namespace pomtik
