/*
 * Checks that a thumbnail is looked up by asset name among the packaged resources, as a file in
 * the Playlist folder whose name is "pl_th_" plus the asset. The test writes its pictures under a
 * temporary resource root first, then asks the provider for them and recognises each one by its
 * size.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "content/LocalVideoImageProvider.h"
#include "content/VideoFactory.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "support/Harness.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

TEST(ThumbnailTest, TheThumbnailIsThePackagedPictureNamedAfterTheAsset) {
    test::Harness harness;
    test::TempDir resources;
    platform::Resources::setRoot(resources.str());
    ASSERT_TRUE(platform::createDirectory(resources.file("Playlist")));

    // The 48 by 27 size is what later proves that this file was loaded.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 48, 27, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_SaveBMP(surface, resources.file("Playlist/pl_th_ep07.bmp").c_str()), 0);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(platform::writeFile(
        resources.file("Playlist/pl_th_sun.svg"),
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="36"><rect width="64" height="36" fill="#fc0"/></svg>)"));
    // A decoy with the bare asset name in the root folder; it holds no picture, so loading it
    // could not give the expected size.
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

    // An unknown asset gives an empty result.
    EXPECT_FALSE(provider.ProvideTexture("missing"));
}

}  // namespace
}  // namespace pomtik
