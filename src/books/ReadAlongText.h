#pragma once
#include <string>
#include <vector>

#include "platform/ui/Text.h"

namespace pomtik {

// A subtitle that can light up one of its words (SplitWords) in another
// colour and in bold. The lines are broken once, for the plain text, and
// kept while words light up in turn: a bold word never pushes another onto
// the next line or makes the whole subtitle smaller. The size is the largest
// from smallestSize up to largestSize at which the plain text fits the
// element without breaking a word.
class ReadAlongText : public platform::ComponentOf<ReadAlongText, platform::Text> {
  public:
    float largestSize = 34;
    float smallestSize = 28;
    // The word shown lit, or -1 for none.
    int highlightedWord = -1;
    platform::Color highlightColor = platform::Color::hex(0xB8360F);

    std::string shownText() const override { return text; }
    void drawGraphic(const platform::PlacedGraphic& placed) override;

    // The word drawn under a point of the screen as last drawn, or -1.
    int WordAtPoint(platform::Vec2 screenPoint) const;

  protected:
    std::vector<platform::TextRun> runs() const override;

  private:
    struct Line {
        std::size_t begin = 0, end = 0;  // bytes of `text` on the line
        int width = 0;
    };
    struct Fitted {
        std::string text;
        int largest = 0, smallest = 0, width = 0, height = 0;
        std::string font;
        bool operator==(const Fitted&) const = default;
    };
    void fit(const Fitted& key);
    // `text` from begin to end with the spaces the lines broke at made line breaks.
    std::string laidOut(std::size_t begin, std::size_t end) const;

    Fitted fitted_;
    int pixels_ = 0;
    int lineSkip_ = 0;
    std::vector<Line> lines_;
    platform::Rect screenRect_;
};

}  // namespace pomtik
