/*
 * Loads JPEG and PNG fixtures through Picture and checks the result by size, by colour and, on
 * SDL's OpenGL renderers, by mipmaps. The first group runs on the headless engine: file bytes go
 * into an existing texture or a grey copy, and drawn pixels are read back from the target. Damaged
 * input must be refused without touching the texture. The second group opens its own window for
 * each renderer, so it first has to take down whatever renderer and video driver are in use.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "MediaTestSupport.h"
#include "platform/core/FrameLoop.h"
#include "platform/media/Picture.h"
#include "platform/render/Drawable.h"
#include "platform/render/Renderer.h"

using namespace platform;
using pomtik::test::mediaFixture;

namespace {

class PictureTest : public pomtik::test::HeadlessEngineTest {};

// A file that cannot be opened gives an empty string, which then fails the caller's load.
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
    // Black before the read, like the cleared target, so a picture that was not drawn cannot pass
    // for a coloured one.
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
        // SDL is asked as well, since the size the Texture reports and that of the SDL texture
        // behind it could differ.
        SDL_QueryTexture(held->sdl(), nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        SDL_Color seen = drawnColour(*held);
        EXPECT_NEAR(seen.r, c.colour.r, 12);
        EXPECT_NEAR(seen.g, c.colour.g, 12);
        EXPECT_NEAR(seen.b, c.colour.b, 12);
    }
}

// A photograph whose header claims `width` x `height`, the rest of it as it was.
std::string withClaimedSize(std::string jpeg, int width, int height) {
    // Starts after the two-byte start-of-image marker and looks for the frame header, baseline
    // (C0) or progressive (C2). The bound keeps i + 8 inside the data. With no such header the
    // result is empty, which callers can test for.
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto marker = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
            // After the marker come two length bytes and one precision byte, then height before
            // width, high byte first. 65000 is 0xFDE8, so FD and E8 are written; a side over 65535
            // would not fit.
            jpeg[i + 5] = static_cast<char>(height >> 8);
            jpeg[i + 6] = static_cast<char>(height & 0xff);
            jpeg[i + 7] = static_cast<char>(width >> 8);
            jpeg[i + 8] = static_cast<char>(width & 0xff);
            return jpeg;
        }
    }
    return {};
}

TEST_F(PictureTest, BytesThatAreNoPictureLeaveTheTextureAsItWas) {
    auto texture = Picture::createTexture(800, 600);
    // The same SDL texture must still be there at the end: a failed load may not replace it, even
    // with one of equal size.
    SDL_Texture* before = texture->sdl();
    EXPECT_FALSE(Picture::loadImage(*texture, std::string("this is not a jpeg")));
    EXPECT_FALSE(Picture::loadImage(*texture, std::string()));
    // Cut short before its pixels, and one claiming more than any texture holds.
    const std::string page = readAll(mediaFixture("page.jpg"));
    EXPECT_FALSE(Picture::loadImage(*texture, page.substr(0, 20)));
    // At four bytes a pixel, 65000 x 65000 would take about 17 GB, so it has to be refused from
    // the header's claim.
    const std::string huge = withClaimedSize(page, 65000, 65000);
    ASSERT_FALSE(huge.empty());
    EXPECT_FALSE(Picture::loadImage(*texture, huge));
    EXPECT_EQ(texture->sdl(), before);
    EXPECT_EQ(texture->width(), 800);
    EXPECT_EQ(texture->height(), 600);
}

TEST_F(PictureTest, APictureComesOutGreyAndSmallToBeLookedOver) {
    struct Case {
        const char* file;
        int longestSide;
        int width, height;
        int grey;  // the brightness of its colour
    };
    // The longest side is a limit, not a target: 333x222 at 100 becomes 100x66, but at 1000 it
    // stays as it is. The grey is the usual weighting of red, green and blue: 0.299 * 224 + 0.587
    // * 32 + 0.114 * 32 is about 89 for the red page.
    for (auto c : {Case{"page.jpg", 100, 100, 66, 89}, Case{"page.jpg", 1000, 333, 222, 89},
                   Case{"art.png", 60, 60, 38, 72}}) {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.longestSide));
        const std::string bytes = readAll(mediaFixture(c.file));
        const auto grey = Picture::decodeGrey(bytes.data(), bytes.size(), c.longestSide);
        ASSERT_TRUE(grey);
        // The picture's own shape, to a pixel of rounding.
        EXPECT_EQ(grey->width, c.width);
        EXPECT_NEAR(grey->height, c.height, 1);
        // One byte a pixel, with no padding at the ends of rows.
        ASSERT_EQ(grey->pixels.size(), std::size_t(grey->width) * std::size_t(grey->height));
        for (std::uint8_t p :
             {grey->pixels.front(), grey->pixels[grey->pixels.size() / 2], grey->pixels.back()})
            EXPECT_NEAR(p, c.grey, 3);
    }
    const std::string page = readAll(mediaFixture("page.jpg"));
    for (const std::string& bytes : {std::string("this is not a jpeg"), page.substr(0, 20),
                                     withClaimedSize(page, 65000, 65000)}) {
        EXPECT_FALSE(Picture::decodeGrey(bytes.data(), bytes.size(), 100));
    }
    EXPECT_FALSE(Picture::decodeGrey(nullptr, 0, 100));
}

TEST_F(PictureTest, APictureFileLoadsAtItsOwnSize) {
    auto texture = Picture::loadFile(mediaFixture("page.jpg"));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 333);
    EXPECT_EQ(texture->height(), 222);
    EXPECT_FALSE(Picture::loadFile(mediaFixture("no_such_page.jpg")));
}

// --- on SDL's OpenGL renderers, through Mesa's offscreen EGL ---

constexpr unsigned kGlTexture2d = 0x0DE1;
constexpr unsigned kGlTextureMinFilter = 0x2801;
constexpr unsigned kGlTextureWidth = 0x1000;
constexpr int kGlLinearMipmapLinear = 0x2703;
using GlGetTexParameteriv = void (*)(unsigned, unsigned, int*);
using GlGetTexLevelParameteriv = void (*)(unsigned, int, unsigned, int*);

class PictureOnGlTest : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        // SDL reads the video driver hint when its video part starts, so the old renderer is
        // closed and video shut down before the hints are set. The override priority makes them
        // win over environment variables.
        FrameLoop::reset();
        Renderer::instance().close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, GetParam(), SDL_HINT_OVERRIDE);
        if (!Renderer::instance().openWindow(64, 64, "pictures"))
            GTEST_SKIP() << "no offscreen OpenGL here";
        SDL_RendererInfo info;
        SDL_GetRendererInfo(Renderer::instance().sdl(), &info);
        // SDL can settle for another renderer than the one hinted, and the GL checks would then
        // say nothing about the one named.
        if (std::string(info.name) != GetParam())
            GTEST_SKIP() << GetParam() << " is not available, got " << info.name;
    }
    // Runs after a skipped SetUp too, so the hints never leak into later tests.
    void TearDown() override {
        Renderer::instance().close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
};

TEST_P(PictureOnGlTest, PicturesAreMipmappedAndDrawSmoothlyWhenSmall) {
    auto texture = Picture::createTexture(800, 600);
    ASSERT_TRUE(Picture::loadImage(*texture, readAll(mediaFixture("page.jpg"))));
    ASSERT_EQ(texture->width(), 333);

    auto getParameter =
        reinterpret_cast<GlGetTexParameteriv>(SDL_GL_GetProcAddress("glGetTexParameteriv"));
    auto getLevelParameter = reinterpret_cast<GlGetTexLevelParameteriv>(
        SDL_GL_GetProcAddress("glGetTexLevelParameteriv"));
    ASSERT_TRUE(getParameter && getLevelParameter);
    int filter = 0, levelOneWidth = 0;
    // The GL queries below answer for the texture currently bound, so they have to stand between
    // bind and unbind.
    ASSERT_EQ(SDL_GL_BindTexture(texture->sdl(), nullptr, nullptr), 0);
    getParameter(kGlTexture2d, kGlTextureMinFilter, &filter);
    getLevelParameter(kGlTexture2d, 1, kGlTextureWidth, &levelOneWidth);
    SDL_GL_UnbindTexture(texture->sdl());
    EXPECT_EQ(filter, kGlLinearMipmapLinear);
    // Each mipmap level halves the one before, rounding down: 333 gives 166. A texture without a
    // second level would not have this width.
    EXPECT_EQ(levelOneWidth, 333 / 2);

    // Far smaller than the picture, so the small levels are sampled: an
    // incomplete chain would draw black.
    auto& r = Renderer::instance();
    r.clear(Color{0, 0, 0, 1});
    // 333x222 drawn at 9x6 is 37 times smaller, between 2^5 and 2^6, so levels 5 (10x6) and 6
    // (5x3) are blended.
    Draw::texture(*texture, Rect{0, 0, 9, 6}, Color{});
    Uint32 pixel = 0;
    SDL_Rect at{4, 3, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(r.sdl(), &at, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xff), 0xE0, 12);
    EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xff), 0x20, 12);
    EXPECT_NEAR(static_cast<int>(pixel & 0xff), 0x20, 12);
}

// Each name is both the hint given to SDL and the name the opened renderer must report.
INSTANTIATE_TEST_SUITE_P(Renderers, PictureOnGlTest, ::testing::Values("opengl", "opengles2"));

}  // namespace
