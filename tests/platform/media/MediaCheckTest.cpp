/*
 * Checks that the video, audio and picture checks judge a file by its content and not by its
 * extension. Real fixtures, cut copies, text under a media name, an empty file and an absent one
 * go through all three checks, and each answer is compared with a table.
 */
#include "platform/media/MediaCheck.h"

#include <gtest/gtest.h>

#include <string>

#include "MediaTestSupport.h"
#include "platform/io/Files.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using pomtik::test::mediaFixture;

TEST(MediaCheck, AFileCountsOnlyAsTheKindOfMediaItReallyIs) {
    pomtik::test::TempDir dir;
    const std::string clip = readFile(mediaFixture("counting.mp4")).value_or("");
    // readFile gives nothing when the fixture is missing, and without this stop the cut file would
    // be empty and its case would prove little.
    ASSERT_FALSE(clip.empty());
    ASSERT_TRUE(writeFile(dir.file("cut.mp4"), clip.substr(0, clip.size() / 3)));
    ASSERT_TRUE(writeFile(dir.file("text.m4v"), "<html>maintenance</html>"));
    ASSERT_TRUE(writeFile(dir.file("empty.jpg"), ""));
    const std::string page = readFile(mediaFixture("page.jpg")).value_or("");
    // The first 100 bytes still begin like a JPEG, so looking at the opening bytes alone is not
    // enough to reject this file.
    ASSERT_TRUE(writeFile(dir.file("half.jpg"), page.substr(0, 100)));
    struct Case {
        std::string path;
        // More than one may be true: counting.mp4 passes as video and as audio.
        bool video, audio, picture;
    };
    const Case cases[] = {
        {mediaFixture("counting.mp4"), true, true, false},
        {mediaFixture("tone.mp3"), false, true, false},
        {mediaFixture("page.jpg"), false, false, true},
        {mediaFixture("art.png"), false, false, true},
        {dir.file("cut.mp4"), false, false, false},
        {dir.file("text.m4v"), false, false, false},
        {dir.file("empty.jpg"), false, false, false},
        {dir.file("half.jpg"), false, false, false},
        {dir.file("absent.mp3"), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string why;
        EXPECT_EQ(checkVideoFile(c.path, &why), c.video) << why;
        EXPECT_EQ(checkAudioFile(c.path, &why), c.audio) << why;
        EXPECT_EQ(checkPictureFile(c.path, &why), c.picture) << why;
        if (!c.picture) {
            EXPECT_FALSE(why.empty());
        }
    }
}

}  // namespace
}  // namespace platform
