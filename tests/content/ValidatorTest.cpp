/*
 * Checks how the validator decides that an episode is on the device, using real files in two
 * temporary places: a resources folder for packaged clips and the harness's data folder for
 * downloads. A table of file layouts runs through each entry point, from a single check to a whole
 * catalog, and all must agree. Further tests cover the links from videos back to their collection,
 * flags that outlive their files, and the factory. The resources root has to be set before the
 * validator is asked anything.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentTestSupport.h"
#include "content/VideoValidator.h"
#include "content/VideoValidatorFactory.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "support/Harness.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

// The validator is the shared instance, so the same object serves each test while the folders
// around it change.
class ValidatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::Resources::setRoot(resources.str());
        ASSERT_TRUE(platform::createDirectory(resources.file("Videos")));
    }
    // The assertion ends only this helper when the write fails; the calling test goes on.
    void package(const std::string& file) {
        ASSERT_TRUE(platform::writeFile(resources.file("Videos/" + file), "packaged"));
    }
    std::string data(const std::string& name) const { return harness.dataDir().file(name); }

    test::Harness harness;
    test::TempDir resources;
    VideoValidator& validator = VideoValidator::instance();
};

TEST_F(ValidatorTest, AnEpisodeIsOnTheDevicePackagedOrAsItsVideoFileInTheDataFolder) {
    // The link target comes last and has a default, so rows without a link can leave it out.
    struct Case {
        const char* name;
        const char* packaged;  // file under Videos/, or null
        const char* dataFile;  // file in the data folder, or null
        const char* dataDir;   // folder in the data folder, or null
        bool onDevice;
        const char* linkTo = nullptr;  // ep07_video.m4v is a link to this data file
    };
    // Two rules explain the rows. A packaged file counts when its name starts with ep07_video,
    // whatever follows, while a download counts only as a file named exactly ep07_video.m4v, even
    // an empty one. A link is judged by what it points to, so a folder or a missing target does
    // not count.
    const Case cases[] = {
        {"packaged clip only", "ep07_video.mp4", nullptr, nullptr, true},
        {"packaged clip and download", "ep07_video.m4v", "ep07_video.m4v", nullptr, true},
        {"empty downloaded file", nullptr, "ep07_video.m4v", nullptr, true},
        {"mp4 in the data folder", nullptr, "ep07_video.mp4", nullptr, false},
        {"half-written extraction", nullptr, "ep07_video.m4v.part", nullptr, false},
        {"archive only", nullptr, "ep07.zip", nullptr, false},
        {"folder named after the bundle", nullptr, nullptr, "ep07", false},
        {"folder named like the video", nullptr, nullptr, "ep07_video.m4v", false},
        {"packaged under another name", "ep07.mp4", nullptr, nullptr, false},
        {"nothing", nullptr, nullptr, nullptr, false},
        {"link to a file", nullptr, "elsewhere.bin", nullptr, true, "elsewhere.bin"},
        {"dangling link", nullptr, nullptr, nullptr, false, "gone.bin"},
        {"link to a folder", nullptr, nullptr, "ep07", false, "ep07"},
        {"another bundle's video", nullptr, "ep071_video.m4v", nullptr, false},
        {"another bundle's clip", "ep071_video.mp4", nullptr, nullptr, false},
        {"another bundle's clip sorting after", "ep07a_video.mp4", nullptr, nullptr, false},
        {"a clip named short of the suffix", "ep07_vide.mp4", nullptr, nullptr, false},
        {"the suffix alone", "ep07_video", nullptr, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the same folders, so each starts from an empty Videos folder and a data
        // folder without the names used by other rows.
        platform::deleteDirectory(resources.file("Videos"));
        ASSERT_TRUE(platform::createDirectory(resources.file("Videos")));
        for (const char* leftover : {"ep07_video.m4v", "ep07_video.mp4", "ep07_video.m4v.part",
                                     "ep07.zip", "ep07", "elsewhere.bin", "ep071_video.m4v"}) {
            // The same name is a file in one row and a folder in another, so both kinds of removal
            // are tried. Most names are absent, and the results are ignored.
            platform::deleteFile(data(leftover));
            platform::deleteDirectory(data(leftover));
        }
        if (c.packaged)
            package(c.packaged);
        if (c.dataFile) {
            ASSERT_TRUE(platform::writeFile(data(c.dataFile), ""));
        }
        if (c.dataDir) {
            ASSERT_TRUE(platform::createDirectory(data(c.dataDir)));
        }
        // The target does not have to exist for the link to be made, which is how the dangling row
        // gets its link to gone.bin.
        if (c.linkTo)
            std::filesystem::create_symlink(data(c.linkTo), data("ep07_video.m4v"));

        Video video;
        video.bundle = "ep07";
        EXPECT_EQ(validator.CheckDownloaded(video), c.onDevice);
        validator.ValidateVideo(video);
        EXPECT_EQ(video.isDownloaded, c.onDevice);
        const auto clip = validator.GetVideoClip(video);
        // Only a packaged file yields a clip; a download alone gives null although the episode is
        // on the device. The null test comes first because a string cannot be built from a null
        // pointer.
        EXPECT_EQ(clip != nullptr, c.packaged && std::string(c.packaged).starts_with("ep07_video"));
        if (clip) {
            EXPECT_EQ(clip->path(), resources.file(std::string("Videos/") + c.packaged))
                << "the packaged clip wins over a download";
        }

        // Both ways of validating a collection come to the same answer.
        auto one = test::makeCollection("one", "pt", {"ep07"});
        validator.ValidateCollection(one);
        EXPECT_EQ(one->items[0]->isDownloaded, c.onDevice) << "one collection";
        auto many = test::makeCollection("many", "pt", {"ep07"});
        // The collection under test comes second, so a catalog pass that handled only its first
        // collection would fail.
        validator.ValidateCollections({test::makeCollection("other", "pt", {"x"}), many});
        EXPECT_EQ(many->items[0]->isDownloaded, c.onDevice) << "a whole catalog";
    }
}

// The links are cut first, so finding them again proves that validating a collection restores
// them. Here a is packaged, b is absent and c is downloaded.
TEST_F(ValidatorTest, ACollectionLinksEveryEpisodeAndFlagsAreNeverCleared) {
    auto collection = test::makeCollection("c", "pt", {"a", "b", "c"});
    for (const auto& video : collection->items)
        video->collection.reset();
    package("a_video.mp4");
    ASSERT_TRUE(platform::writeFile(data("c_video.m4v"), "downloaded"));

    VideoValidatorFactory::GetVideoValidator().ValidateCollection(collection);
    for (const auto& video : collection->items)
        EXPECT_EQ(video->collection.lock(), collection) << video->bundle;
    EXPECT_TRUE(collection->items[0]->isDownloaded);
    EXPECT_FALSE(collection->items[1]->isDownloaded);
    EXPECT_TRUE(collection->items[2]->isDownloaded);

    // With both files gone the flags stay set, while CheckDownloaded looks at the disk and says
    // no. Validation only ever raises the flag.
    ASSERT_TRUE(platform::deleteFile(data("c_video.m4v")));
    ASSERT_TRUE(platform::deleteFile(resources.file("Videos/a_video.mp4")));
    validator.ValidateCollection(collection);
    EXPECT_TRUE(collection->items[0]->isDownloaded);
    EXPECT_TRUE(collection->items[2]->isDownloaded);
    EXPECT_FALSE(validator.CheckDownloaded(*collection->items[2]));

    // A whole catalog at once, with no packaged videos at all.
    ASSERT_TRUE(platform::deleteDirectory(resources.file("Videos")));
    ASSERT_TRUE(platform::writeFile(data("e_video.m4v"), "downloaded"));
    auto second = test::makeCollection("d", "pt", {"d", "e"});
    for (const auto& video : second->items)
        video->collection.reset();
    // The missing Videos folder must not stop the pass: e is still found in the data folder, and a
    // keeps the flag from its earlier validation.
    validator.ValidateCollections({collection, second});
    for (const auto& video : second->items)
        EXPECT_EQ(video->collection.lock(), second) << video->bundle;
    EXPECT_FALSE(second->items[0]->isDownloaded);
    EXPECT_TRUE(second->items[1]->isDownloaded);
    EXPECT_TRUE(collection->items[0]->isDownloaded);
}

// The cast makes both sides addresses of the same interface type, so the comparison is about the
// object itself.
TEST_F(ValidatorTest, TheFactoryGivesTheSingleValidator) {
    EXPECT_EQ(&VideoValidatorFactory::GetVideoValidator(),
              static_cast<IVideoValidator*>(&VideoValidator::instance()));
}

}  // namespace
}  // namespace pomtik
