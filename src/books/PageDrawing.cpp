#include "books/PageDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "platform/io/Files.h"

namespace pomtik {
namespace {

// A step in brightness between neighbouring cells this large is a stroke of
// drawing; the slow shading of a sky or the grain of a photograph's
// compression stays well under it.
constexpr int kStroke = 28;

}  // namespace

PageDrawing PageDrawing::Of(const platform::GreyPicture& picture) {
    PageDrawing d;
    const int w = picture.width, h = picture.height;
    if (w <= 0 || h <= 0 || picture.pixels.size() < std::size_t(w) * std::size_t(h))
        return d;
    d.width_ = w;
    d.height_ = h;
    d.drawn_.assign(std::size_t(w) * std::size_t(h), 0);
    auto at = [&](int x, int y) {
        return static_cast<int>(picture.pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int here = at(x, y);
            const int across = x + 1 < w ? std::abs(here - at(x + 1, y)) : 0;
            const int down = y + 1 < h ? std::abs(here - at(x, y + 1)) : 0;
            d.drawn_[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                std::max(across, down) >= kStroke ? 1 : 0;
        }
    return d;
}

PageDrawing PageDrawing::OfFile(const std::string& path) {
    const auto bytes = platform::readFile(path);
    if (!bytes)
        return {};
    const auto grey = platform::Picture::decodeGrey(bytes->data(), bytes->size(), kCells);
    return grey ? Of(*grey) : PageDrawing{};
}

float PageDrawing::DrawnIn(platform::Rect area) const {
    if (empty())
        return 0;
    // The cells whose centres lie inside the area.
    auto first = [](float from, int cells) {
        return std::clamp(static_cast<int>(std::ceil(from * cells - 0.5f)), 0, cells);
    };
    const int x0 = first(area.x, width_), x1 = first(area.x + area.w, width_);
    const int y0 = first(area.y, height_), y1 = first(area.y + area.h, height_);
    long drawn = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            drawn += drawn_[std::size_t(y) * std::size_t(width_) + std::size_t(x)];
    return static_cast<float>(drawn) / static_cast<float>(drawn_.size());
}

}  // namespace pomtik
