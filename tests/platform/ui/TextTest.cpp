/*
 * Checks text from its characters to its pixels: upper-casing of UTF-8, markup parsed into styled
 * runs, line breaking, and the drawn result. The first three call the functions directly and
 * compare strings, runs or measured widths. The drawing tests put a text element on a headless
 * canvas, and each Drawn object renders a frame and reads it back when it is constructed. A change
 * to a text therefore shows only in a Drawn made after it.
 */
#include <SDL_ttf.h>
#include <gmock/gmock.h>

#include "UiTest.h"
#include "platform/core/Screen.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/Utf8.h"

using ::testing::ElementsAre;

namespace platform::test {
namespace {

struct UpperCase {
    const char* in;
    const char* out;
};
// GoogleTest finds this by its name and parameter type; without it a failing case would be shown
// as the raw bytes of the struct.
void PrintTo(const UpperCase& c, std::ostream* os) {
    *os << '"' << c.in << '"';
}

class UpperCaseLetters : public ::testing::TestWithParam<UpperCase> {};

TEST_P(UpperCaseLetters, AccentedLettersKeepTheirAccents) {
    EXPECT_EQ(toUpperUtf8(GetParam().in), GetParam().out);
}

// The cases go beyond ASCII offsets: ÿ (U+00FF) maps to Ÿ (U+0178), far from its neighbours, and
// the final sigma ς shares its capital with σ. The broken-byte strings are split in two because a
// \x escape swallows every hex digit after it, so a following "b" would become part of the number.
INSTANTIATE_TEST_SUITE_P(Languages, UpperCaseLetters,
                         ::testing::Values(UpperCase{"Vídeos", "VÍDEOS"},
                                           UpperCase{"canción del niño", "CANCIÓN DEL NIÑO"},
                                           UpperCase{"français ça où", "FRANÇAIS ÇA OÙ"},
                                           UpperCase{"Übung für Öl", "ÜBUNG FÜR ÖL"},
                                           UpperCase{"łódź žluťoučký", "ŁÓDŹ ŽLUŤOUČKÝ"},
                                           UpperCase{"açaí ÿ", "AÇAÍ Ÿ"},
                                           UpperCase{"привет ёж", "ПРИВЕТ ЁЖ"},
                                           UpperCase{"ελληνικά ς", "ΕΛΛΗΝΙΚΆ Σ"},
                                           UpperCase{"tiếng việt", "TIẾNG VIỆT"},
                                           // No single upper-case letter: stays as it is.
                                           UpperCase{"straße", "STRAßE"},
                                           // A combining accent rides on the letter before it.
                                           UpperCase{"i\xCC\x81", "I\xCC\x81"},
                                           // Broken bytes pass through untouched.
                                           UpperCase{"a\xFF"
                                                     "b\xC3",
                                                     "A\xFF"
                                                     "B\xC3"},
                                           UpperCase{"3 + 4 = 7!", "3 + 4 = 7!"}));

struct Markup {
    const char* what;
    const char* markup;
    // Each run is its text, bold, italic and colour, in that order.
    std::vector<TextRun> runs;
};
void PrintTo(const Markup& m, std::ostream* os) {
    *os << m.what;
}

const Color kBase = Color::hex(0x2B2D42);
const Color kRed = Color::hex(0xFF0000);
const Color kSun = Color::hex(0xFFD23F);

class MarkupRuns : public ::testing::TestWithParam<Markup> {};

TEST_P(MarkupRuns, TagsBecomeLooks) {
    const Markup& m = GetParam();
    // kBase is the colour for text outside any colour tag, so the expected runs return to it once
    // the tags close.
    EXPECT_EQ(parseMarkup(m.markup, kBase), m.runs) << m.what;
}

// Eight hex digits carry the alpha in the last two: 80 is 128, so the alpha is 128 / 255, about
// 0.5. Text around a dropped or unknown tag stays in one run, as "ab" shows, so neighbours with
// the same look are not split.
INSTANTIATE_TEST_SUITE_P(
    Tags, MarkupRuns,
    ::testing::Values(
        Markup{"plain", "hello", {{"hello", false, false, kBase}}},
        Markup{"nested",
               "a<b>b<i>c</i></b>d",
               {{"a", false, false, kBase},
                {"b", true, false, kBase},
                {"c", true, true, kBase},
                {"d", false, false, kBase}}},
        Markup{"colours nest and close back to the outer one",
               "<color=#FF0000>r<color=#FFD23F>s</color>r</color>x",
               {{"r", false, false, kRed},
                {"s", false, false, kSun},
                {"r", false, false, kRed},
                {"x", false, false, kBase}}},
        Markup{"colour with alpha",
               "<color=#FF000080>h</color>",
               {{"h", false, false, Color::hex(0xFF0000, 128 / 255.0f)}}},
        Markup{"unclosed runs to the end", "<b>bold", {{"bold", true, false, kBase}}},
        Markup{"unknown tags and bad colours show as written",
               "<u>x</u> <color=red>y",
               {{"<u>x</u> <color=red>y", false, false, kBase}}},
        Markup{"a stray close tag is dropped", "a</b></color>b", {{"ab", false, false, kBase}}},
        Markup{"a lone bracket is text", "1 < 2", {{"1 < 2", false, false, kBase}}}));

TEST(RichTextTest, UpperCaseChangesTheWordsNotTheTags) {
    RichText t;
    t.text = "<b>Vídeos</b> <color=#C2452D>ñu</color>";
    t.upperCase = true;
    // The tags are gone and both the accented í and ñ are raised, so the letters change without
    // spoiling the markup or its hex colour.
    EXPECT_EQ(t.shownText(), "VÍDEOS ÑU");
}

// ---- line breaking, measured with the interface font ------------------------

std::string joined(const TextLayout& l) {
    std::string out;
    for (size_t i = 0; i < l.lines.size(); ++i) {
        if (i)
            out += '|';
        for (auto& p : l.lines[i].pieces)
            out += p.text;
    }
    return out;
}

// Lays out a single plain run at size 32. A width of 0 means no limit: only line feeds break the
// text then.
TextLayout layOut(const std::string& s, float width) {
    return TextLayout::make({{s, false, false, Color{}}}, {Fonts::kInterface, 32, width});
}

TEST(TextLayoutTest, LinesBreakAtSpacesWithinTheWidth) {
    TextLayout one = layOut("one two three four five six", 0);
    // Without the font the measurements below would mean nothing, so the test stops here.
    ASSERT_FALSE(one.fontMissing);
    ASSERT_EQ(one.lines.size(), 1u);

    TextLayout l = layOut("one two three four five six", 200);
    EXPECT_GT(l.lines.size(), 2u);
    EXPECT_FALSE(l.brokeWord);
    for (auto& line : l.lines)
        EXPECT_LE(line.width, 200);
    // Every word kept in order, the breaking spaces dropped.
    std::string text = joined(l);
    // Each bar stands where a breaking space was dropped, so putting a space back must give the
    // original sentence. A space left at a line's end would show up doubled.
    std::replace(text.begin(), text.end(), '|', ' ');
    EXPECT_EQ(text, "one two three four five six");
    // The last line adds the font's height and each line before it one line skip: three lines make
    // two skips plus one height.
    EXPECT_EQ(l.height, static_cast<int>(l.lines.size() - 1) * l.lineSkip +
                            TTF_FontHeight(Fonts::get(Fonts::kInterface, 32)));
}

// A line feed breaks even without a width limit, and two in a row keep the empty line between
// them. A word wider than the limit is split within itself and reported through brokeWord, with no
// letter lost.
TEST(TextLayoutTest, HardBreaksAndOverlongWords) {
    EXPECT_EQ(joined(layOut("top\nbottom", 0)), "top|bottom");
    EXPECT_EQ(joined(layOut("a\n\nb", 0)), "a||b");

    TextLayout l = layOut("Supercalifragilistic", 100);
    EXPECT_TRUE(l.brokeWord);
    EXPECT_GT(l.lines.size(), 1u);
    for (auto& line : l.lines)
        EXPECT_LE(line.width, 100);
    std::string text = joined(l);
    std::erase(text, '|');
    EXPECT_EQ(text, "Supercalifragilistic");
}

TEST(TextLayoutTest, AnEmptyTextHasNoHeight) {
    TextLayout l = layOut("", 300);
    EXPECT_EQ(l.height, 0);
    // Nothing to draw gives a null result, so callers have to expect that.
    EXPECT_EQ(l.render({Fonts::kInterface, 32, 300}), nullptr);
}

// ---- drawn text -------------------------------------------------------------

class TextDrawing : public UiTest {
  protected:
    Text* text(Rect r, const std::string& s) {
        Object* o = element("text", canvasObject, r);
        auto* t = o->addComponent<Text>();
        t->text = s;
        return t;
    }
};

TEST_F(TextDrawing, TextDrawsInItsColourInsideItsRectangle) {
    const Rect box{100, 100, 400, 80};
    Text* t = text(box, "Hello");
    t->color = Color::hex(0xFF6B9A);
    Drawn red;
    // Searches the whole screen and not just the box, so ink that spilled outside would widen the
    // rectangle and fail the checks below.
    Rect ink = red.ink(red.screen());
    ASSERT_GT(ink.w, 0) << "nothing drawn";
    EXPECT_GE(ink.x, box.x);
    EXPECT_GE(ink.y, box.y);
    EXPECT_LE(ink.x + ink.w, box.x + box.w);
    EXPECT_LE(ink.y + ink.h, box.y + box.h);
    // The glyphs' insides are the text colour exactly, not a blend.
    EXPECT_GT(red.count(box, t->color), 100);

    // The text has been drawn once already; the new colour must replace the old one completely in
    // the next frame.
    t->color = Color::hex(0x4CC9F0);
    Drawn blue;
    EXPECT_EQ(blue.count(box, Color::hex(0xFF6B9A)), 0);
    EXPECT_GT(blue.count(box, t->color), 100);
}

struct Placement {
    TextAlign align;
    Text::VerticalAlign vertical;
    float expectX;  // 0 left edge, 0.5 centre, 1 right edge of the box
    float expectY;  // 0 top, 0.5 middle, 1 bottom
};
void PrintTo(const Placement& p, std::ostream* os) {
    *os << "at " << p.expectX << ", " << p.expectY;
}

class TextAlignment : public TextDrawing, public ::testing::WithParamInterface<Placement> {};

TEST_P(TextAlignment, TheBlockSitsWhereItIsAligned) {
    const Rect box{200, 200, 800, 300};
    Text* t = text(box, "Pomtik");
    t->alignment = GetParam().align;
    t->verticalAlignment = GetParam().vertical;
    Rect ink = Drawn().ink(box);
    ASSERT_GT(ink.w, 0);
    // Compare the ink's matching edge (or centre) with the box's, allowing
    // for the side bearings and the font's space above and below the letters.
    auto along = [](float start, float size, float where) { return start + size * where; };
    EXPECT_NEAR(along(ink.x, ink.w, GetParam().expectX), along(box.x, box.w, GetParam().expectX),
                8);
    EXPECT_NEAR(along(ink.y, ink.h, GetParam().expectY), along(box.y, box.h, GetParam().expectY),
                14);
}

INSTANTIATE_TEST_SUITE_P(
    Corners, TextAlignment,
    ::testing::Values(Placement{TextAlign::Left, Text::VerticalAlign::Top, 0, 0},
                      Placement{TextAlign::Center, Text::VerticalAlign::Middle, 0.5f, 0.5f},
                      Placement{TextAlign::Right, Text::VerticalAlign::Bottom, 1, 1}));

TEST_F(TextDrawing, WrappedLinesAreEachAligned) {
    const Rect box{100, 100, 300, 400};
    Text* t = text(box, "an old hat on a mat in a tent\nI");
    t->alignment = TextAlign::Center;
    Drawn d;
    ASSERT_GE(t->lineCount(), 3);
    // The last line's lone letter is centred in the box, not at its left.
    int lineH = static_cast<int>(TTF_FontLineSkip(Fonts::get(Fonts::kInterface, 32)));
    // The band of the last line, counted down from the top of the box: with three lines it starts
    // two line skips below y 100. This holds only while the text keeps its default top alignment
    // and size 32.
    Rect last{box.x, box.y + (t->lineCount() - 1) * lineH, box.w, static_cast<float>(lineH)};
    Rect ink = d.ink(last);
    ASSERT_GT(ink.w, 0);
    EXPECT_NEAR(ink.x + ink.w / 2, box.x + box.w / 2, 4);
}

TEST_F(TextDrawing, RichTextDrawsEachRunInItsColour) {
    Object* o = element("rich", canvasObject, {100, 100, 600, 80});
    auto* t = o->addComponent<RichText>();
    t->text = "<color=#FF0000>MMMM</color><color=#0000FF>MMMM</color>";
    Drawn d;
    Rect ink = d.ink({100, 100, 600, 80});
    ASSERT_GT(ink.w, 0);
    // Both runs are the same four letters and so equally wide, which puts the change of colour at
    // the middle of the ink.
    Rect left{ink.x, ink.y, ink.w / 2, ink.h}, right{ink.x + ink.w / 2, ink.y, ink.w / 2, ink.h};
    EXPECT_GT(d.count(left, kRed), 50);
    EXPECT_EQ(d.count(left, Color::hex(0x0000FF)), 0);
    EXPECT_GT(d.count(right, Color::hex(0x0000FF)), 50);
    EXPECT_EQ(d.count(right, kRed), 0);
}

TEST_F(TextDrawing, TextIsRenderedAtTheSizeItTakesOnScreen) {
    Screen::setSize(2560, 1600);  // twice the reference layout
    Text* t = text({0, 0, 600, 100}, "Sharp");
    t->fontSize = 40;
    Drawn();
    // The screen is 2560 wide against 1280, so a size of 40 must be rendered at 80 pixels instead
    // of being stretched up from 40.
    EXPECT_EQ(t->renderedPixelSize(), 80);
}

TEST_F(TextDrawing, BestFitShrinksALongTextButNotBelowItsMinimum) {
    Text* t = text({100, 100, 300, 80}, "Episodes on this tablet");
    t->fontSize = 60;
    t->bestFit = true;
    // With best fit on, fontSize is the largest size tried and minSize the smallest.
    t->minSize = 20;
    Drawn();
    EXPECT_LT(t->renderedPixelSize(), 60);
    EXPECT_GE(t->renderedPixelSize(), 20);
    EXPECT_LE(t->texture()->width(), 300);
    EXPECT_LE(t->texture()->height(), 80);

    t->text = "A much much longer text that can never fit such a small box at all";
    Drawn();
    // Even the minimum is too big for this text, and the size stops there rather than shrinking
    // on.
    EXPECT_EQ(t->renderedPixelSize(), 20);

    t->text = "Hi";
    Drawn();
    // A short text returns to the full 60, so the search starts from fontSize each time and not
    // from the last size found.
    EXPECT_EQ(t->renderedPixelSize(), 60);
}

TEST_F(TextDrawing, TheObjectsColourTintsTheTextsOwn) {
    Text* t = text({100, 100, 400, 80}, "Hello");
    t->color = Color::hex(0xFFD23F);
    t->object().color = Color::hex(0x808080);
    Drawn d;
    // The two colours multiply per channel: FF * 80 / FF = 80, D2 (210) gives about 105 and 3F
    // (63) about 32. That is 806A20 within the tolerance of 2.
    EXPECT_GT(d.count({100, 100, 400, 80}, Color::hex(0x806A20), 2), 50);
}

TEST_F(TextDrawing, AFadedParentFadesItsText) {
    Text* t = text({100, 100, 400, 80}, "Hello");
    t->color = Color::hex(0xFFFFFF);
    canvasObject->alpha = 0.5f;
    Drawn d;
    EXPECT_EQ(d.count({100, 100, 400, 80}, Color::hex(0xFFFFFF)), 0);
    // White at half alpha over the black background gives about 128 in each channel, and no fully
    // white pixel may remain.
    EXPECT_GT(d.count({100, 100, 400, 80}, Color::hex(0x808080), 2), 50);
}

}  // namespace
}  // namespace platform::test
