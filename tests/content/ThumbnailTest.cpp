#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "content/LocalVideoImageProvider.h"
#include "content/VideoFactory.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/render/Renderer.h"
#include "support/Harness.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

// The packaged pictures live in a resources folder of the test's own.
class ThumbnailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Resources::setRoot(resources.str());
        ASSERT_TRUE(platform::createDirectory(resources.file("Playlist")));
    }
    test::Harness harness;
    test::TempDir resources;
};

TEST_F(ThumbnailTest, TheThumbnailIsThePackagedPictureNamedAfterTheAsset) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 48, 27, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_SaveBMP(surface, resources.file("Playlist/pl_th_ep07.bmp").c_str()), 0);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(platform::writeFile(
        resources.file("Playlist/pl_th_sun.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="36"><rect width="64" height="36" fill="#fc0"/></svg>)"));
    ASSERT_TRUE(platform::writeFile(resources.file("ep07.bmp"), "not the thumbnail"));

    IVideoImageProvider& provider = VideoFactory::GetImageProvider();
    EXPECT_EQ(&provider, static_cast<IVideoImageProvider*>(&LocalVideoImageProvider::instance()));
    const auto picture = provider.ProvideTexture("ep07");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 48);
    EXPECT_EQ(picture->height(), 27);
    const auto drawing = provider.ProvideTexture("sun");
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->width(), 64);

    EXPECT_FALSE(provider.ProvideTexture("missing"));
}

// Runs frames until `done` holds; the picture worker answers at a frame
// boundary once it has decoded.
template <typename Done>
bool framesUntil(test::Harness& harness, Done done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
        harness.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A tile asks for its thumbnail at the size it is drawn, without waiting for
// it: the answer comes on the main thread, made at that size, and every tile
// asking for the same picture at the same size shares one texture, which is
// kept only while someone holds it.
TEST_F(ThumbnailTest, AThumbnailAskedForLaterComesAtItsDrawnSizeAndIsShared) {
    // 64 x 36, its left half red and its right half blue.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 36, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 0));
    SDL_Rect right{32, 0, 32, 36};
    SDL_FillRect(surface, &right, SDL_MapRGB(surface->format, 0, 0, 255));
    ASSERT_EQ(SDL_SaveBMP(surface, resources.file("Playlist/pl_th_ep07.bmp").c_str()), 0);
    SDL_FreeSurface(surface);

    LocalVideoImageProvider& provider = LocalVideoImageProvider::instance();
    const IVideoImageProvider::Size square{18, 18};
    std::vector<platform::TexturePtr> answers;
    for (int tile = 0; tile < 3; ++tile)
        provider.ProvideTextureLater("ep07", square, [&](platform::TexturePtr texture) {
            answers.push_back(std::move(texture));
        });
    EXPECT_TRUE(answers.empty()) << "never decoded on the spot";
    ASSERT_TRUE(framesUntil(harness, [&] { return answers.size() == 3; }));
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->width(), 18);
    EXPECT_EQ(answers[0]->height(), 18);
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], answers[0]);
    EXPECT_EQ(provider.ProvideTexture("ep07", square), answers[0]) << "decoded once";
    EXPECT_EQ(provider.ReadyTexture("ep07", square), answers[0]);
    EXPECT_FALSE(provider.ReadyTexture("ep07", {})) << "another size is a picture of its own";

    // Cut from the middle: a square of the 64 x 36 picture is its middle 36
    // columns, red on the left and blue on the right.
    SDL_Renderer* renderer = platform::Renderer::instance().sdl();
    SDL_RenderClear(renderer);
    SDL_Rect place{0, 0, 18, 18};
    SDL_RenderCopy(renderer, answers[0]->sdl(), nullptr, &place);
    Uint32 pixels[2] = {};
    SDL_Rect leftPixel{2, 9, 1, 1}, rightPixel{15, 9, 1, 1};
    SDL_RenderReadPixels(renderer, &leftPixel, SDL_PIXELFORMAT_RGB888, &pixels[0], 4);
    SDL_RenderReadPixels(renderer, &rightPixel, SDL_PIXELFORMAT_RGB888, &pixels[1], 4);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x0000FFu);

    answers.clear();
    EXPECT_FALSE(provider.ReadyTexture("ep07", square)) << "let go with its last holder";
}

// Asked for now while it is on its way, a thumbnail is not decoded again:
// the answer to the later request is the very texture handed out now.
TEST_F(ThumbnailTest, AThumbnailAskedForNowWhileOnItsWayIsDecodedOnce) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 48, 27, 24, SDL_PIXELFORMAT_RGB24);
    ASSERT_EQ(SDL_SaveBMP(surface, resources.file("Playlist/pl_th_ep08.bmp").c_str()), 0);
    SDL_FreeSurface(surface);

    LocalVideoImageProvider& provider = LocalVideoImageProvider::instance();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        platform::TexturePtr later;
        bool answered = false;
        const IVideoImageProvider::Size size{40 + round, 20};
        provider.ProvideTextureLater("ep08", size, [&](platform::TexturePtr texture) {
            later = std::move(texture);
            answered = true;
        });
        // Sometimes before the worker starts on it, sometimes while it decodes.
        std::this_thread::sleep_for(std::chrono::microseconds(round * 50));
        const platform::TexturePtr now = provider.ProvideTexture("ep08", size);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->width(), 40 + round);
        ASSERT_TRUE(framesUntil(harness, [&] { return answered; }));
        EXPECT_EQ(later, now);
    }
}

}  // namespace
}  // namespace pomtik
