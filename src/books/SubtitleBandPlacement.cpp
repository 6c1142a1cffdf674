/*
 * Measures the subtitle for both edges, tries the band at each, and keeps the edge where less of
 * the page's drawing is hidden. PlaceFor drives it: LinesHeight gives the text's height, Apply
 * moves the elements, and Covered reads back where the band then lies on screen. The comparison
 * therefore depends on real moves, each made before its measurement.
 */
#include "books/SubtitleBandPlacement.h"

#include <algorithm>
#include <cmath>

#include "books/ReadAlongText.h"
#include "platform/core/Object.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"

namespace pomtik {

std::optional<float> SubtitleBandPlacement::LinesHeight(const Spot& spot) const {
    if (!text)
        return std::nullopt;
    if (text->text.empty())
        return 0.0f;
    const std::vector<platform::TextRun> plain{{text->text, false, false, text->color}};
    // Measured in canvas units at the sizes the subtitle tries, largest first.
    const int largest = static_cast<int>(std::lround(text->largestSize));
    const int smallest = static_cast<int>(std::lround(text->smallestSize));
    // With the default sizes this tries 34 down to 28. At a textHeight of 280, a layout 300 high
    // is passed over for the next smaller size, as is one that breaks a word.
    for (int size = largest; size >= smallest; --size) {
        const platform::TextLayout l = platform::TextLayout::make(
            plain, {text->font, size, spot.width - 80, text->lineSpacing, text->alignment});
        if (l.fontMissing)
            return std::nullopt;
        if (!l.brokeWord && static_cast<float>(l.height) <= spot.textHeight)
            return static_cast<float>(l.height);
    }
    return std::nullopt;
}

void SubtitleBandPlacement::Apply(Edge edge, float bandHeight) {
    edge_ = edge;
    const bool atTop = edge == Edge::Top;
    const Spot& spot = atTop ? top : bottom;
    const float y = atTop ? 1.0f : 0.0f;
    const float away = atTop ? -1.0f : 1.0f;  // from the edge into the screen
    if (platform::RectTransform* r = band ? platform::RectTransform::of(*band) : nullptr) {
        // Anchor and pivot share the edge, so the position is a plain offset from it and a taller
        // band grows into the screen.
        r->anchorMin = r->anchorMax = r->pivot = {0.5f, y};
        r->setAnchoredPosition({spot.centre, away * spot.margin});
        r->setSize({spot.width, bandHeight});
    }
    if (platform::RectTransform* r = text ? platform::RectTransform::of(text->object()) : nullptr) {
        r->anchorMin = r->anchorMax = r->pivot = {0.5f, y};
        r->setAnchoredPosition({spot.centre, away * (spot.margin + spot.textInset)});
        // The same width LinesHeight measures with; if the two differ, the lines break elsewhere
        // and the measured height no longer holds.
        r->setSize({spot.width - 80, spot.textHeight});
        text->verticalAlignment =
            atTop ? platform::Text::VerticalAlign::Top : platform::Text::VerticalAlign::Bottom;
    }
    for (const auto& arrow : arrows)
        if (platform::RectTransform* r = arrow ? platform::RectTransform::of(*arrow) : nullptr)
            r->setAnchoredPosition({r->anchoredPosition().x, away * arrowsOffset});
    // The settings take the edge the band leaves.
    if (platform::RectTransform* r = controls ? platform::RectTransform::of(*controls) : nullptr) {
        r->anchorMin = r->anchorMax = {1.0f, atTop ? 0.0f : 1.0f};
        r->setAnchoredPosition({controlsOffset, atTop ? controlsMargin : -controlsMargin});
    }
}

float SubtitleBandPlacement::Covered(const PageDrawing& drawing) const {
    if (!band || !page)
        return 0;
    const platform::Rect b = platform::RectTransform::screenRectOf(*band);
    const platform::Rect p = platform::RectTransform::screenRectOf(page->object());
    if (p.w <= 0 || p.h <= 0)
        return 0;
    // The band's rectangle in the part of the picture the page shows.
    const platform::Rect& uv = page->uvRect;
    // Scales the band's offset and size by the page's, then into the shown part of the picture: a
    // band starting a tenth across a page with uv.x 0.2 and uv.w 0.5 starts at 0.25.
    return drawing.DrawnIn({uv.x + (b.x - p.x) / p.w * uv.w, uv.y + (b.y - p.y) / p.h * uv.h,
                            b.w / p.w * uv.w, b.h / p.h * uv.h});
}

void SubtitleBandPlacement::PlaceFor(const PageDrawing& drawing) {
    const std::optional<float> low = LinesHeight(bottom);
    // No height for the top, whether from an empty drawing or text that does not fit there,
    // settles on the foot without a trial.
    const std::optional<float> high = drawing.empty() ? std::nullopt : LinesHeight(top);
    const float lowBand = BandHeight(low.value_or(bottom.textHeight));
    if (!high) {
        Apply(Edge::Bottom, lowBand);
        return;
    }
    const float highBand = BandHeight(*high);
    Apply(Edge::Top, highBand);
    const float coveredAtTop = Covered(drawing);
    Apply(Edge::Bottom, lowBand);
    const float coveredAtFoot = Covered(drawing);
    // Both tests must pass: with 0.03 covered at the foot, 0.023 at the top passes the first but
    // not the second, while 0.015 passes both. Otherwise the band already stands at the foot from
    // the last trial.
    if (coveredAtTop < kTopWins * coveredAtFoot && coveredAtFoot - coveredAtTop > kClearly)
        Apply(Edge::Top, highBand);
}

}  // namespace pomtik
