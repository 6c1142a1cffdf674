#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MediaTestSupport.h"
#include "platform/media/Picture.h"
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

using namespace platform;
using pomtik::test::mediaFixture;

namespace {

class PictureTest : public pomtik::test::HeadlessMediaTest {};

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The colour at the middle of the 64x64 offscreen target after drawing
// `texture` over all of it.
SDL_Color drawnColour(const Texture& texture) {
    auto& r = Renderer::instance();
    r.clear(Color{0, 0, 0, 1});
    Draw::texture(texture, Rect{0, 0, 64, 64}, Color{});
    Uint32 pixel = 0;
    SDL_Rect at{32, 32, 1, 1};
    SDL_RenderReadPixels(r.sdl(), &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return {static_cast<Uint8>(pixel >> 16), static_cast<Uint8>(pixel >> 8),
            static_cast<Uint8>(pixel), 255};
}

TEST_F(PictureTest, ALoadedPictureGivesTheTextureItsOwnSize) {
    struct Case {
        const char* file;
        int width, height;
        SDL_Color colour;
    };
    for (auto c : {Case{"page.jpg", 333, 222, {0xE0, 0x20, 0x20, 255}},
                   Case{"art.png", 121, 77, {0x20, 0x40, 0xE0, 255}}}) {
        SCOPED_TRACE(c.file);
        auto texture = Picture::createTexture(800, 600);
        auto held = texture;  // a holder made before the load sees the picture too
        ASSERT_TRUE(Picture::loadImage(*texture, readAll(mediaFixture(c.file))));
        EXPECT_EQ(held->width(), c.width);
        EXPECT_EQ(held->height(), c.height);
        int w = 0, h = 0;
        SDL_QueryTexture(held->sdl(), nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        SDL_Color seen = drawnColour(*held);
        EXPECT_NEAR(seen.r, c.colour.r, 12);
        EXPECT_NEAR(seen.g, c.colour.g, 12);
        EXPECT_NEAR(seen.b, c.colour.b, 12);
    }
}

TEST_F(PictureTest, BytesThatAreNoPictureLeaveTheTextureAsItWas) {
    auto texture = Picture::createTexture(800, 600);
    SDL_Texture* before = texture->sdl();
    EXPECT_FALSE(Picture::loadImage(*texture, std::string("this is not a jpeg")));
    EXPECT_FALSE(Picture::loadImage(*texture, std::string()));
    EXPECT_EQ(texture->sdl(), before);
    EXPECT_EQ(texture->width(), 800);
    EXPECT_EQ(texture->height(), 600);
}

}  // namespace
