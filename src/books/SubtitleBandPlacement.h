#pragma once
#include <optional>
#include <vector>

#include "books/PageDrawing.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Object;
class RawImage;
}  // namespace platform

namespace pomtik {

class ReadAlongText;

// Where the subtitle band sits over a page that fills the screen: along the
// page's foot, or along its top beside the buttons in the corner, whichever
// hides less of the drawing of the page on show, so the band does not
// cover the characters its text is about. The foot is the band's usual
// place; the top takes it when it covers clearly less, and then the reading
// settings move to the foot the band left and the page arrows at the sides
// from a little above the middle to a little below it.
class SubtitleBandPlacement : public platform::ComponentOf<SubtitleBandPlacement> {
  public:
    enum class Edge { Bottom, Top };

    // A place for the band along one edge, in canvas units.
    struct Spot {
        float centre = 0;        // the band's centre across, from the canvas's centre
        float width = 1240;      // the band's width; its text is 80 narrower
        float margin = 8;        // from the edge of the safe area to the band
        float textInset = 36;    // from the band's edge to its lines
        float textHeight = 280;  // the most the lines may take
    };
    Spot bottom;
    Spot top;

    platform::Ref<platform::Object> band;
    platform::Ref<ReadAlongText> text;
    platform::Ref<platform::RawImage> page;    // the page on show
    platform::Ref<platform::Object> controls;  // the reading settings
    float controlsOffset = -412;               // their centre from the right edge
    float controlsMargin = 78;                 // their centre from the top or the foot
    // The previous and next buttons, and how far their centres sit from the
    // middle of the screen, away from the band.
    std::vector<platform::Ref<platform::Object>> arrows;
    float arrowsOffset = 60;

    // The band's height behind `lines` units of text: the cream's share of
    // the art and a gap above and below the lines.
    static float BandHeight(float lines) { return (lines + 2 * kGap) / kCreamShare; }

    // Puts the band where it hides least of `drawing`, the drawing of the
    // page on show, with the text it shows now.
    void PlaceFor(const PageDrawing& drawing);
    Edge edge() const { return edge_; }

  private:
    static constexpr float kCreamShare = 0.9f;
    static constexpr float kGap = 18;  // cream above and below the lines
    // How clearly the top must win: by a fifth of what the foot covers, and
    // by more than a horizon line across the page (a hundredth of the
    // picture), so that pages alike keep the band in one place rather than
    // have it hop about.
    static constexpr float kTopWins = 0.8f;
    static constexpr float kClearly = 0.01f;

    // The height the text takes at the spot's width, at the size the
    // subtitle would choose; none when it cannot fit at its smallest size.
    std::optional<float> LinesHeight(const Spot& spot) const;
    // Moves the band (at `bandHeight`), its text and the settings to `edge`.
    void Apply(Edge edge, float bandHeight);
    // How much of the drawing the band covers where it is now.
    float Covered(const PageDrawing& drawing) const;

    Edge edge_ = Edge::Bottom;
};

}  // namespace pomtik
