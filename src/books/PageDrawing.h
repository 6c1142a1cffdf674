#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/media/Picture.h"

namespace pomtik {

// Where on a page picture something is drawn: a coarse map of the picture
// with each cell marked where its brightness changes sharply (the kit's dark
// outlines, faces, leaves, notes) rather than running flat (sky, ground,
// water). The reader puts its subtitle band where it hides least of it.
class PageDrawing {
  public:
    // The map is made at most this many cells on the picture's longer side.
    static constexpr int kCells = 200;

    static PageDrawing Of(const platform::GreyPicture& picture);
    // The page picture in file `path`; empty when there is none.
    static PageDrawing OfFile(const std::string& path);

    bool empty() const { return drawn_.empty(); }
    // The share of all the picture's cells that are drawn and lie inside
    // `area`, given in 0..1 of the picture (origin at its top left).
    float DrawnIn(platform::Rect area) const;

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> drawn_;  // 1 where drawn, rows from the top
};

}  // namespace pomtik
