/*
 * Tests how resource names without an extension are turned into files below a root folder. Each
 * fixture test points the root, which is shared by the whole process, at a temporary tree with
 * same-named files of different kinds, then asks Resources for a path or for text. The kind asked
 * for decides which extension wins, and names that are absent, lead to a folder or contain ".."
 * give no result.
 */
#include "platform/io/Resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/io/Files.h"
#include "support/TempDir.h"

namespace platform {
namespace {

using pomtik::test::TempDir;

class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Resources::setRoot(dir.str());
        add("ExternalAssets/ondrix_inapps_android.json", R"({"inapps":[]})");
        add("Config/settings.txt", "txt");
        add("Config/settings.json", "json");
        add("Thumbnails/farm.json", "not a picture");
        add("Thumbnails/farm.png", "png");
        add("Clips/intro.m4v", "clip");
        add("Clips/intro.mp3", "narration");
        add("Fonts/ui.ttf", "font");
        // A directory named like a resource: looking up "Folder/named" must not return it.
        createDirectory(dir.file("Folder/named.json"));
        add("outside.json", "top level");
    }

    // Creates the parent folder first, because most names lie in folders that do not exist yet.
    void add(const std::string& name, const std::string& content) {
        createDirectory(std::filesystem::path(dir.file(name)).parent_path().string());
        ASSERT_TRUE(writeFile(dir.file(name), content));
    }

    TempDir dir;
};

TEST_F(ResourcesTest, FindsAResourceByItsNameWithoutExtension) {
    EXPECT_EQ(Resources::find("ExternalAssets/ondrix_inapps_android"),
              dir.file("ExternalAssets/ondrix_inapps_android.json"));
    EXPECT_EQ(Resources::readText("ExternalAssets/ondrix_inapps_android"), R"({"inapps":[]})");
    EXPECT_EQ(Resources::find("Fonts/ui.ttf"), dir.file("Fonts/ui.ttf")) << "a full name works too";
}

TEST_F(ResourcesTest, TheKindOfResourceDecidesBetweenFilesOfTheSameName) {
    struct Case {
        std::optional<std::string> found;
        // Holds a path below the root if it contains '/', otherwise the text of the file. "json"
        // is compared as it stands, "Clips/intro.m4v" after dir.file() has made it a full path.
        const char* expected;
    };
    const Case cases[] = {
        {Resources::readText("Config/settings"), "json"},  // .json comes before .txt
        {Resources::readText("Thumbnails/farm"), "not a picture"},
        {Resources::picturePath("Thumbnails/farm"), "Thumbnails/farm.png"},
        {Resources::clipPath("Clips/intro"), "Clips/intro.m4v"},
        {Resources::audioPath("Clips/intro"), "Clips/intro.mp3"},
        {Resources::find("Clips/intro"), "Clips/intro.m4v"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.found) << c.expected;
        const std::string expected = std::string(c.expected).find('/') == std::string::npos
                                         ? std::string(c.expected)
                                         : dir.file(c.expected);
        EXPECT_EQ(*c.found, expected);
    }
}

TEST_F(ResourcesTest, MissingResourcesAndNamesThatLeaveTheRootAreNotFound) {
    // outside.json exists at the root, so these would find it if ".." were followed.
    const char* names[] = {
        "",    "Missing/thing",           "Folder/named", "Config/../outside",
        "../", "Config/../../etc/passwd", "/etc/passwd",  "Thumbnails/farm.png/.."};
    for (const char* name : names) {
        EXPECT_FALSE(Resources::find(name)) << name;
        EXPECT_FALSE(Resources::readText(name)) << name;
    }
    // Clips/intro exists only as .m4v and .mp3, and neither is a picture.
    EXPECT_FALSE(Resources::picturePath("Clips/intro"));
    // The plain name works, so "Config/../outside" was refused for its "..", even though it stays
    // inside the root.
    EXPECT_TRUE(Resources::find("outside"));
}

TEST(ResourcesRoot, DefaultsToAssetsNextToTheExecutable) {
    // Saved and put back at the end, since other tests in the process share the root.
    const std::string previous = Resources::root();
    Resources::setRoot("");
    // On Linux this link names the running program: for /build/bin/tests the default root would be
    // /build/bin/assets.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(std::filesystem::path(Resources::root()).lexically_normal(),
              (exe.parent_path() / "assets").lexically_normal());
    Resources::setRoot(previous);
}

}  // namespace
}  // namespace platform
