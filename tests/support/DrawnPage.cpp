/*
 * Paints a synthetic picture into an SDL surface and saves it as a JPEG, reporting failures
 * through gtest.
 */
#include "support/DrawnPage.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

namespace pomtik::test {

void writeDrawnPage(const std::string& path, float from, float to) {
    constexpr int w = 400, h = 300;
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(page, nullptr);
    auto fill = [&](int x, int y, int fw, int fh, Uint32 rgb) {
        SDL_Rect r{x, y, fw, fh};
        SDL_FillRect(page, &r, SDL_MapRGB(page->format, rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF));
    };
    fill(0, 0, w, h, 0x9BD4F5);
    fill(0, h * 2 / 3, w, h / 3, 0x7CC45A);
    // Shares become whole pixel rows: 0.5 and 1 give 150 and 300, so figures start at 150, 186,
    // 222 and 258, while a fifth row at 294 would pass the bottom. Equal heights leave no room for
    // a row.
    const int top = static_cast<int>(from * h), bottom = static_cast<int>(to * h);
    for (int y = top; y + 30 <= bottom; y += 36)
        for (int x = 8; x + 30 <= w; x += 44) {
            fill(x, y, 30, 30, 0x2B2D42);          // the outline
            fill(x + 3, y + 3, 24, 24, 0xE0703A);  // the body
            fill(x + 9, y + 8, 4, 4, 0x2B2D42);    // eyes
            fill(x + 17, y + 8, 4, 4, 0x2B2D42);
        }
    EXPECT_EQ(IMG_SaveJPG(page, path.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(page);
}

}  // namespace pomtik::test
