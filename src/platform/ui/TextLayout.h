#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

struct SDL_Surface;

namespace platform {

// A stretch of text in one look.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    Color color;
    bool operator==(const TextRun&) const = default;
};

enum class TextAlign { Left, Center, Right };

struct TextLayoutSettings {
    std::string font;
    int pixelSize = 32;
    // Lines break at spaces to stay within this width (a word wider than it
    // breaks between letters); 0 or less keeps each paragraph on one line.
    float maxWidth = 0;
    float lineSpacing = 1;
    TextAlign align = TextAlign::Left;
};

// Text broken into lines, measured with the real font, ready to draw.
struct TextLayout {
    struct Piece {
        std::string text;
        bool bold = false;
        bool italic = false;
        Color color;
        int x = 0;  // from the line's left edge
    };
    struct Line {
        std::vector<Piece> pieces;
        int width = 0;
    };
    std::vector<Line> lines;
    int width = 0;     // the widest line
    int height = 0;    // all lines
    int lineSkip = 0;  // distance between baselines
    bool brokeWord = false;
    bool fontMissing = false;

    static TextLayout make(const std::vector<TextRun>& runs, const TextLayoutSettings& settings);
    // The lines drawn on a transparent ARGB surface as wide as the widest
    // line, each line aligned; null for empty text. The caller frees it.
    SDL_Surface* render(const TextLayoutSettings& settings) const;
};

}  // namespace platform
