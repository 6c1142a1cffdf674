// Where a page is drawn, as the reader's subtitle band sees it.
#include <gtest/gtest.h>

#include "books/PageDrawing.h"

namespace pomtik {
namespace {

// A sky 200 grey with a dark figure, outlined as the kit draws, in the
// given cells.
platform::GreyPicture sky(int x0, int y0, int x1, int y1) {
    platform::GreyPicture p{.width = 100, .height = 80, .pixels = {}};
    p.pixels.assign(100 * 80, 200);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            p.pixels[static_cast<std::size_t>(y * 100 + x)] = 60;
    // The sky's own slow shading is no drawing.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if (p.pixels[static_cast<std::size_t>(y * 100 + x)] == 200)
                p.pixels[static_cast<std::size_t>(y * 100 + x)] = static_cast<uint8_t>(190 + y / 8);
    return p;
}

TEST(PageDrawing, TheOutlinesOfAFigureAreDrawnAndTheSkyIsNot) {
    const PageDrawing figure = PageDrawing::Of(sky(40, 60, 60, 76));
    const platform::Rect top{0, 0, 1, 0.5f}, foot{0, 0.5f, 1, 0.5f};
    EXPECT_EQ(figure.DrawnIn(top), 0);
    EXPECT_GT(figure.DrawnIn(foot), 0);
    // Its edge, not its inside: a figure of 20x16 cells has some 70 edge cells.
    EXPECT_NEAR(figure.DrawnIn(foot) * 8000, 70, 6);
    EXPECT_FLOAT_EQ(figure.DrawnIn({0, 0, 1, 1}), figure.DrawnIn(foot));
    // Only the part of the page asked about counts.
    EXPECT_EQ(figure.DrawnIn({0, 0.5f, 0.3f, 0.5f}), 0);
    EXPECT_GT(figure.DrawnIn({0.35f, 0.7f, 0.3f, 0.3f}), 0);

    EXPECT_EQ(PageDrawing::Of(sky(0, 0, 0, 0)).DrawnIn({0, 0, 1, 1}), 0);
    EXPECT_TRUE(PageDrawing::Of(platform::GreyPicture{}).empty());
    EXPECT_TRUE(PageDrawing::OfFile("/nonexistent/page.jpg").empty());
}

}  // namespace
}  // namespace pomtik
