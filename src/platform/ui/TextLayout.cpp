/*
 * Breaks styled runs into lines, measures them and draws them on a surface. make cuts the runs
 * into words, spaces and newlines with unitsOf, and LineBreaker places these one by one into the
 * lines of the result. A last pass over the finished lines sets the positions and the total size.
 * render then needs the same settings as make, since it looks the fonts up again and relies on the
 * measured positions.
 */
#include "platform/ui/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/Fonts.h"
#include "platform/ui/Utf8.h"

namespace platform {
namespace {

struct Style {
    bool bold = false;
    bool italic = false;
    Color color;
    bool operator==(const Style&) const = default;
};

struct Part {
    std::string text;
    Style style;
};

// What the line breaker sees: words (which may change look inside, with no
// space to break at), runs of spaces, and hard line breaks.
struct Unit {
    enum Kind { Word, Space, Newline } kind;
    std::vector<Part> parts;
};

// A change of run does not end a word: "he" followed by a bold "llo" gives one Word of two parts,
// which the breaker keeps together.
std::vector<Unit> unitsOf(const std::vector<TextRun>& runs) {
    std::vector<Unit> units;
    auto add = [&](Unit::Kind kind, const Style& style, std::string_view text) {
        // Newlines are not joined, so two in a row give two breaks with an empty line between
        // them.
        bool joins = !units.empty() && units.back().kind == kind && kind != Unit::Newline;
        if (!joins)
            units.push_back({kind, {}});
        auto& parts = units.back().parts;
        if (!parts.empty() && parts.back().style == style)
            parts.back().text += text;
        else
            parts.push_back({std::string(text), style});
    };
    for (const TextRun& run : runs) {
        Style style{run.bold, run.italic, run.color};
        std::string_view s = run.text;
        size_t i = 0;
        while (i < s.size()) {
            size_t start = i;
            char32_t cp = nextCodePoint(s, i);
            std::string_view one = s.substr(start, i - start);
            // A tab or carriage return becomes one plain space. Other characters, a no-break space
            // among them, belong to words, and malformed bytes are kept there as they are.
            if (cp == '\n')
                add(Unit::Newline, style, "");
            else if (cp == ' ' || cp == '\t' || cp == '\r')
                add(Unit::Space, style, cp == ' ' ? one : " ");
            else
                add(Unit::Word, style, one);
        }
    }
    return units;
}

// Fills the last line of the result and opens new ones as needed, starting with one so that there
// is a line to append to. Spaces wait in pending_ until a word follows, so those at the end of a
// line neither widen it nor shift its alignment.
class LineBreaker {
  public:
    LineBreaker(const TextLayoutSettings& s, TextLayout& out) : settings_(s), out_(out) {
        out_.lines.emplace_back();
    }

    void word(const Unit& u) {
        int w = width(u.parts);
        // With a limit of 100, a line at 70, a space of 5 and a word of 30 come to 105, so the
        // word moves to the next line and the space is dropped.
        bool fits = settings_.maxWidth <= 0 || lineWidth_ + pendingWidth_ + w <= settings_.maxWidth;
        if (!fits && hasWord_)
            wrap();
        // Checked after the wrap, which clears the line and the pending spaces, so a word gets a
        // fresh line before it is split between letters.
        if (!hasWord_ && settings_.maxWidth > 0 && pendingWidth_ + w > settings_.maxWidth) {
            breakLetters(u);
            return;
        }
        flushPending();
        append(u.parts, w);
    }
    void space(const Unit& u) {
        for (auto& p : u.parts)
            pending_.push_back(p);
        pendingWidth_ = width(pending_);
    }
    void hardBreak() { newLine(); }

  private:
    TTF_Font* font(const Style& s) const {
        return Fonts::get(settings_.font, settings_.pixelSize, s.bold, s.italic);
    }
    // Parts are measured one by one because each style has its own font; a part whose font is
    // missing counts as 0.
    int width(const std::vector<Part>& parts) const {
        int total = 0;
        for (auto& p : parts) {
            int w = 0;
            if (TTF_Font* f = font(p.style); f && !p.text.empty())
                TTF_SizeUTF8(f, p.text.c_str(), &w, nullptr);
            total += w;
        }
        return total;
    }
    // w must be the width of these parts. Text in the same look as the last piece is added to it,
    // so a line in one style becomes a single piece, drawn in one go.
    void append(const std::vector<Part>& parts, int w) {
        auto& pieces = out_.lines.back().pieces;
        for (auto& p : parts) {
            if (!pieces.empty() && pieces.back().bold == p.style.bold &&
                pieces.back().italic == p.style.italic && pieces.back().color == p.style.color)
                pieces.back().text += p.text;
            else
                pieces.push_back({p.text, p.style.bold, p.style.italic, p.style.color, 0});
        }
        lineWidth_ += w;
        hasWord_ = true;
    }
    void flushPending() {
        // Spaces at the start of a wrapped line are dropped; those that open
        // a paragraph are the author's indent.
        if (!hasWord_ && wrapped_) {
            pending_.clear();
            pendingWidth_ = 0;
            return;
        }
        append(pending_, pendingWidth_);
        pending_.clear();
        pendingWidth_ = 0;
    }
    void newLine() {
        pending_.clear();
        pendingWidth_ = 0;
        out_.lines.emplace_back();
        lineWidth_ = 0;
        hasWord_ = false;
        wrapped_ = false;
    }
    void wrap() {
        newLine();
        // Set after newLine, which clears it. It tells flushPending that this line continues a
        // paragraph, so leading spaces are dropped.
        wrapped_ = true;
    }
    // Grows a chunk letter by letter and puts it on the line once the next letter would not fit.
    // With a limit of 50 and letters 20 wide, "abcde" on a fresh wrapped line becomes "ab", "cd"
    // and "e". The last line stays open for the words that follow.
    void breakLetters(const Unit& u) {
        out_.brokeWord = true;
        flushPending();
        for (auto& part : u.parts) {
            std::string_view s = part.text;
            size_t i = 0;
            std::string chunk;
            while (i < s.size()) {
                size_t start = i;
                nextCodePoint(s, i);
                std::string next = chunk + std::string(s.substr(start, i - start));
                int w = width({{next, part.style}});
                // The second condition lets a letter wider than the limit stay on a line that a
                // wrap has just opened, instead of leaving that line empty.
                if (lineWidth_ + w > settings_.maxWidth && (hasWord_ || !chunk.empty())) {
                    if (!chunk.empty())
                        append({{chunk, part.style}}, width({{chunk, part.style}}));
                    wrap();
                    next = std::string(s.substr(start, i - start));
                }
                chunk = next;
            }
            // Placed before the next part starts, so that lineWidth_ already includes it when
            // letters in another style are measured.
            if (!chunk.empty())
                append({{chunk, part.style}}, width({{chunk, part.style}}));
        }
    }

    const TextLayoutSettings& settings_;
    TextLayout& out_;
    std::vector<Part> pending_;
    int pendingWidth_ = 0;
    int lineWidth_ = 0;
    bool hasWord_ = false;
    bool wrapped_ = false;
};

}  // namespace

TextLayout TextLayout::make(const std::vector<TextRun>& runs, const TextLayoutSettings& settings) {
    TextLayout out;
    TTF_Font* base = Fonts::get(settings.font, settings.pixelSize);
    // Without the base font the result has no lines and no size, and render returns null for it.
    if (!base) {
        out.fontMissing = true;
        return out;
    }
    {
        LineBreaker breaker(settings, out);
        for (const Unit& u : unitsOf(runs)) {
            switch (u.kind) {
                case Unit::Word:
                    breaker.word(u);
                    break;
                case Unit::Space:
                    breaker.space(u);
                    break;
                case Unit::Newline:
                    breaker.hardBreak();
                    break;
            }
        }
    }
    // Measure each piece as drawn, so kerning inside it counts.
    for (Line& line : out.lines) {
        int x = 0;
        for (Piece& p : line.pieces) {
            p.x = x;
            int w = 0;
            if (TTF_Font* f = Fonts::get(settings.font, settings.pixelSize, p.bold, p.italic))
                TTF_SizeUTF8(f, p.text.c_str(), &w, nullptr);
            x += w;
        }
        line.width = x;
        out.width = std::max(out.width, x);
    }
    // Three lines with a skip of 40 and a font height of 44 make 2 * 40 + 44 = 124: the last line
    // adds the font's height, not another skip.
    out.lineSkip = static_cast<int>(std::lround(TTF_FontLineSkip(base) * settings.lineSpacing));
    // Only a single line without pieces counts as empty. A lone newline gives two lines and a
    // height, but its width of 0 still makes render return null.
    bool empty = out.lines.size() == 1 && out.lines[0].pieces.empty();
    out.height =
        empty ? 0 : static_cast<int>(out.lines.size() - 1) * out.lineSkip + TTF_FontHeight(base);
    return out;
}

SDL_Surface* TextLayout::render(const TextLayoutSettings& settings) const {
    if (width <= 0 || height <= 0)
        return nullptr;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return nullptr;
    SDL_FillRect(surface, nullptr, 0);
    // Clamps first, then rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
    auto channel = [](float v) {
        return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // Lines are aligned against the widest line, not against maxWidth; placing the whole block
        // in its box is left to the caller.
        int x0 = settings.align == TextAlign::Left     ? 0
                 : settings.align == TextAlign::Center ? (width - line.width) / 2
                                                       : width - line.width;
        for (const Piece& p : line.pieces) {
            TTF_Font* f = Fonts::get(settings.font, settings.pixelSize, p.bold, p.italic);
            if (!f || p.text.empty())
                continue;
            SDL_Color c{channel(p.color.r), channel(p.color.g), channel(p.color.b),
                        channel(p.color.a)};
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(f, p.text.c_str(), c);
            if (!glyphs)
                continue;
            // Copied, not blended: blending onto the transparent surface
            // would darken the glyphs' soft edges.
            SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
            SDL_Rect at{x0 + p.x, static_cast<int>(i) * lineSkip, glyphs->w, glyphs->h};
            SDL_BlitSurface(glyphs, nullptr, surface, &at);
            SDL_FreeSurface(glyphs);
        }
    }
    return surface;
}

}  // namespace platform
