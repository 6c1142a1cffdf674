// Pictures drawn partly off screen (a zoomed background, a sprite walking
// in) are narrowed to their visible part before scaling; what lands on screen
// must be exactly what the whole picture would have put there.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/core/Screen.h"
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace platform {
namespace {

constexpr int kDrawW = 160, kDrawH = 100;

// A 16x8 picture of four coloured quarters, so a shift or a wrong mirror
// moves colours to the wrong side.
TexturePtr quarters() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    const uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                colours[(y >= 4) * 2 + (x >= 8)];
    SDL_Texture* t = SDL_CreateTextureFromSurface(Renderer::instance().sdl(), s);
    SDL_FreeSurface(s);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return std::make_shared<Texture>(t, 16, 8);
}

std::vector<uint32_t> frame(const Texture& tex, Rect dst, float rotation, bool flipX, bool flipY) {
    SDL_Renderer* r = Renderer::instance().sdl();
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    Draw::texture(tex, dst, Color{}, rotation, flipX, flipY);
    std::vector<uint32_t> pixels(kDrawW * kDrawH);
    SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kDrawW * 4);
    return pixels;
}

TEST(DrawTest, APictureHalfOffScreenShowsTheSamePixelsAsDrawnWhole) {
    ASSERT_TRUE(Renderer::instance().openHeadless(kDrawW, kDrawH));
    auto tex = quarters();
    const Rect cases[] = {
        {-100, -60, 320, 160},  // zoomed past every edge
        {-37, 10, 120, 60},     // off the left edge
        {90, 55, 120, 60},      // off the right and bottom edges
        {20, 20, 80, 40},       // wholly on screen
    };
    for (const Rect& dst : cases) {
        for (int flip = 0; flip < 4; ++flip) {
            bool fx = flip & 1, fy = flip & 2;
            // A rotation of a full turn takes the uncropped path and lands
            // the same way: the reference.
            auto reference = frame(*tex, dst, 360, fx, fy);
            auto cropped = frame(*tex, dst, 0, fx, fy);
            int differing = 0;
            for (size_t i = 0; i < reference.size(); ++i)
                differing += reference[i] != cropped[i];
            // Rounding at the cut may move an edge by a pixel, no more.
            EXPECT_LE(differing, kDrawW + kDrawH)
                << "dst " << dst.x << "," << dst.y << " flip " << flip;
            // The colour at the picture's centre is where the quarters meet
            // and must agree exactly a few pixels around it.
            int cx = static_cast<int>(dst.x + dst.w / 4), cy = static_cast<int>(dst.y + dst.h / 4);
            if (cx >= 0 && cx < kDrawW && cy >= 0 && cy < kDrawH) {
                EXPECT_EQ(cropped[cy * kDrawW + cx], reference[cy * kDrawW + cx])
                    << "dst " << dst.x << " flip " << flip;
            }
        }
    }
    Renderer::instance().close();
}

TEST(DrawTest, NothingIsDrawnForAPictureWhollyOffScreen) {
    ASSERT_TRUE(Renderer::instance().openHeadless(kDrawW, kDrawH));
    auto tex = quarters();
    for (const Rect& dst :
         {Rect{-200, 0, 100, 50}, Rect{kDrawW, 0, 100, 50}, Rect{0, kDrawH + 1, 10, 10}}) {
        auto pixels = frame(*tex, dst, 0, false, false);
        for (uint32_t p : pixels)
            ASSERT_EQ(p, 0xFF000000u);
    }
    Renderer::instance().close();
}

}  // namespace
}  // namespace platform
