#pragma once
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace platform {

// A plain text element. The font size is in reference units, so text grows
// and shrinks with its canvas, and is rendered at the size it takes on
// screen so it stays crisp. Lines wrap to the element's width; the block is
// aligned inside the element's rectangle. The rendered picture is kept until
// something that changes it changes. The text's colour is drawn into it, so
// it reaches the screen as a plain copy (tinting every pixel of every text on
// every frame is what a software renderer does slowest); only the object's
// colour and the fading from above tint it.
class Text : public ComponentOf<Text, Graphic> {
  public:
    enum class VerticalAlign { Top, Middle, Bottom };

    Text() { color = Color::hex(0x2B2D42); }

    std::string text;
    std::string font = Fonts::kInterface;
    float fontSize = 32;
    TextAlign alignment = TextAlign::Left;
    VerticalAlign verticalAlignment = VerticalAlign::Top;
    bool wrap = true;
    bool upperCase = false;
    float lineSpacing = 1;
    // Best fit: the largest size from minSize up to fontSize at which the
    // whole text fits the rectangle without breaking a word.
    bool bestFit = false;
    float minSize = 20;

    // The string as it appears on screen: upper case applied, markup removed.
    virtual std::string shownText() const;

    // What the last draw produced, for measuring.
    const TexturePtr& texture() const { return texture_; }
    int lineCount() const { return lineCount_; }
    int renderedPixelSize() const { return pixelSize_; }

    void drawGraphic(const PlacedGraphic& placed) override;

    // The object's plain text element: a Text itself, not a kind of text
    // such as RichText. Null when it has none.
    static Text* plainOf(const Object& o);

  protected:
    // The text in its looks; plain text is one run in the text's colour.
    virtual std::vector<TextRun> runs() const;

  private:
    struct Key {
        std::vector<TextRun> runs;
        std::string font;
        int minPixels = 0, maxPixels = 0, wrapWidth = 0, boxHeight = 0;
        float lineSpacing = 1;
        TextAlign alignment = TextAlign::Left;
        bool bestFit = false;
        const void* renderer = nullptr;
        bool operator==(const Key&) const = default;
        // Equal but for the runs and the font.
        bool sameSettings(const Key& o) const {
            return minPixels == o.minPixels && maxPixels == o.maxPixels &&
                   wrapWidth == o.wrapWidth && boxHeight == o.boxHeight &&
                   lineSpacing == o.lineSpacing && alignment == o.alignment &&
                   bestFit == o.bestFit && renderer == o.renderer;
        }
    };
    void rebuild(const Key& key);
    int fittingSize(const Key& key) const;
    Color drawTint(const PlacedGraphic& placed) const;

    Key key_;
    bool built_ = false;
    // What the shown text of key_ was made from, so that a plain text drawn
    // unchanged is recognised without making its runs again.
    std::string madeFrom_;
    bool madeUpper_ = false;
    TexturePtr texture_;
    int lineCount_ = 0;
    int pixelSize_ = 0;
};

}  // namespace platform
