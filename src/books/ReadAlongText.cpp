/*
 * Draws a subtitle with one word lit and tells which word lies under a screen point. Each draw
 * builds a key from the text, font and pixel sizes, and fit chooses the size and line breaks again
 * only when that key changes. The runs then carry those breaks as explicit line breaks, so
 * lighting a word leaves them alone. WordAtPoint relies on the size, lines and rectangle kept from
 * the last draw, so it finds nothing before the first one.
 */
#include "books/ReadAlongText.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "books/ReadAlong.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/TextLayout.h"

namespace pomtik {
namespace {

int pixels(float v) {
    return static_cast<int>(std::lround(v));
}

// Zero for an empty string, so a word that opens its line starts exactly at the line's left edge;
// also zero when the font is missing.
int widthOf(const std::string& font, int size, const std::string& s) {
    int w = 0;
    if (TTF_Font* f = platform::Fonts::get(font, size); f && !s.empty())
        TTF_SizeUTF8(f, s.c_str(), &w, nullptr);
    return w;
}

}  // namespace

void ReadAlongText::fit(const Fitted& key) {
    fitted_ = key;
    const std::vector<platform::TextRun> plain{{text, false, false, color}};
    auto layoutAt = [&](int size) {
        return platform::TextLayout::make(
            plain, {font, size, static_cast<float>(key.width), lineSpacing, alignment});
    };
    auto fits = [&](const platform::TextLayout& l) {
        return !l.brokeWord && l.height <= key.height && l.width <= key.width;
    };
    // The largest size is tried first, and a binary search follows only if it fails. With 28 to 34
    // and 30 the largest that fits, it tries 31, 29 and 30 and ends on 30. Rounding mid up is what
    // lets the loop finish when lo and hi are one apart. The smallest size is used even if it does
    // not fit.
    int lo = key.smallest, hi = key.largest;
    if (!fits(layoutAt(hi))) {
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fits(layoutAt(mid)))
                lo = mid;
            else
                hi = mid - 1;
        }
    }
    pixels_ = hi;
    const platform::TextLayout layout = layoutAt(pixels_);
    lineSkip_ = layout.lineSkip;
    lines_.clear();
    // Each line's text is found again in the subtitle, after the spaces or the
    // line break the breaker dropped before it.
    std::size_t cursor = 0;
    for (const auto& line : layout.lines) {
        std::string shown;
        for (const auto& piece : line.pieces)
            shown += piece.text;
        // Searching from the end of the previous line keeps a repeated phrase from matching its
        // earlier occurrence.
        std::size_t begin = shown.empty() ? cursor : text.find(shown, cursor);
        if (begin == std::string::npos)
            begin = cursor;
        cursor = std::min(text.size(), begin + shown.size());
        lines_.push_back({begin, cursor, line.width});
    }
}

// For "one two three" broken after "two", the lines are {0,7} and {8,13}, and the range 0 to 13
// gives "one two", a line break and "three". Cut at byte 8, the break goes with the first part,
// because a gap that ends at or before the start of a range is skipped. The pieces made in runs
// therefore join up without doubling or losing it.
std::string ReadAlongText::laidOut(std::size_t begin, std::size_t end) const {
    std::string out;
    std::size_t at = begin;
    for (std::size_t i = 1; i < lines_.size(); ++i) {
        // The gap between two lines: spaces become one line break, a break stays.
        const std::size_t gapBegin = lines_[i - 1].end, gapEnd = lines_[i].begin;
        if (gapEnd <= at || gapBegin >= end)
            continue;
        out += text.substr(at, std::max(at, gapBegin) - at);
        const std::size_t from = std::max(at, gapBegin), to = std::min(end, gapEnd);
        const std::string gap = text.substr(from, to - from);
        // Spaces before the first line break in the gap are dropped; everything from that break on
        // is kept.
        const std::size_t hard = gap.find('\n');
        out += hard == std::string::npos ? std::string("\n") : gap.substr(hard);
        at = to;
    }
    if (at < end)
        out += text.substr(at, end - at);
    return out;
}

std::vector<platform::TextRun> ReadAlongText::runs() const {
    const std::vector<SubtitleWord> words = SplitWords(text);
    // An index beyond the last word, perhaps left from a longer subtitle, draws the text plain
    // instead of reading past the list.
    if (highlightedWord < 0 || highlightedWord >= static_cast<int>(words.size()))
        return {{laidOut(0, text.size()), false, false, color}};
    const SubtitleWord& lit = words[static_cast<std::size_t>(highlightedWord)];
    std::vector<platform::TextRun> out;
    if (lit.begin > 0)
        out.push_back({laidOut(0, lit.begin), false, false, color});
    out.push_back({laidOut(lit.begin, lit.end), true, false, highlightColor});
    if (lit.end < text.size())
        out.push_back({laidOut(lit.end, text.size()), false, false, color});
    return out;
}

void ReadAlongText::drawGraphic(const platform::PlacedGraphic& placed) {
    const float s = placed.pixelsPerUnit > 0 ? placed.pixelsPerUnit : 1;
    Fitted key;
    key.text = text;
    key.font = font;
    key.largest = std::max(1, pixels(largestSize * s));
    // Capped at the largest size so that the search range in fit is never upside down.
    key.smallest = std::max(1, std::min(key.largest, pixels(smallestSize * s)));
    key.width = std::max(1, pixels(placed.localSize.x * s));
    key.height = pixels(placed.localSize.y * s);
    if (!(key == fitted_))
        fit(key);
    // The lines are broken here already; the text draws them as they are.
    bestFit = false;
    wrap = false;
    // Converted back to canvas units: 30 pixels at 2 pixels per unit becomes a font size of 15.
    fontSize = static_cast<float>(pixels_) / s;
    screenRect_ = placed.screenRect;
    platform::Text::drawGraphic(placed);
}

int ReadAlongText::WordAtPoint(platform::Vec2 p) const {
    if (lines_.empty() || pixels_ <= 0 || !texture())
        return -1;
    const platform::Rect& r = screenRect_;
    // Scale from layout pixels to screen units: a layout 600 wide shown in a rectangle 300 wide
    // gives 0.5. Widths and line heights below are multiplied by these factors before they are
    // compared with the point.
    const float kx = fitted_.width > 0 ? r.w / static_cast<float>(fitted_.width) : 1;
    const float ky = fitted_.height > 0 ? r.h / static_cast<float>(fitted_.height) : 1;
    const float tw = static_cast<float>(texture()->width()) * kx;
    const float th = static_cast<float>(texture()->height()) * ky;
    const float left = alignment == platform::TextAlign::Left     ? r.x
                       : alignment == platform::TextAlign::Center ? r.x + (r.w - tw) / 2
                                                                  : r.x + r.w - tw;
    const float top = verticalAlignment == VerticalAlign::Top      ? r.y
                      : verticalAlignment == VerticalAlign::Middle ? r.y + (r.h - th) / 2
                                                                   : r.y + r.h - th;
    // With top at 100, a line skip of 40 and ky of 0.5, a point at y 130 gives 1.5 and so the
    // second line, index 1.
    const int lineIndex = static_cast<int>(std::floor((p.y - top) / (lineSkip_ * ky)));
    if (p.y < top || lineIndex < 0 || lineIndex >= static_cast<int>(lines_.size()))
        return -1;
    const Line& line = lines_[static_cast<std::size_t>(lineIndex)];
    // The text block was placed in the rectangle above; a line shorter than the block is now
    // placed within it by the same alignment.
    const float lineLeft = alignment == platform::TextAlign::Left ? left
                           : alignment == platform::TextAlign::Center
                               ? left + (tw - line.width * kx) / 2
                               : left + tw - line.width * kx;
    const std::vector<SubtitleWord> words = SplitWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const SubtitleWord& w = words[i];
        // Offsets count from the start of the whole subtitle, so words of other lines are passed
        // over while i stays the index that highlightedWord uses.
        if (w.begin < line.begin || w.end > line.end)
            continue;
        const auto before = text.substr(line.begin, w.begin - line.begin);
        const float a = lineLeft + widthOf(font, pixels_, before) * kx;
        const float b = a + widthOf(font, pixels_, text.substr(w.begin, w.end - w.begin)) * kx;
        // Half a space either side still counts, for a small finger's aim.
        const float slack = widthOf(font, pixels_, " ") * kx / 2;
        if (p.x >= a - slack && p.x < b + slack)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace pomtik
