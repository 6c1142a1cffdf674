/*
 * Checks the catalog parser on small hand-written texts, then uses it to check the catalog
 * packaged with the app. The first tests fix which keys fill which fields, what is ignored and
 * which texts are refused with an error message. The last one parses the built asset file and
 * verifies rules that the parser itself does not enforce, such as unique bundles and gapless
 * numbering.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "content/InAppParser.h"
#include "platform/io/Files.h"
#include "support/Harness.h"

namespace pomtik {
namespace {

TEST(InAppParserTest, ReadsCollectionsAndEpisodesInFileOrderWithTheirKeys) {
    // The keys are shuffled on purpose: "items" comes before the collection's own keys, and
    // unknown keys hold nested arrays and objects that must be skipped whole. The first collection
    // has order 2 and the second order 1, so a parser that sorted by order would fail the checks
    // below.
    const auto list = InAppParser::Parse(R"([
      {"items": [
         {"embedded": true, "assets": "sun", "order": 0, "bundle": "pt_sun", "name": "Sol", "id": "v1",
          "extra": {"nested": [1, {"deep": true}]}},
         {"id": "v2", "name": "Chuva", "bundle": "pt_rain", "order": 1, "assets": "rain"}
       ],
       "order": 2, "language": "pt", "urlPrefix": "http://host/videos", "name": "Canções",
       "id": "c1", "group": "songs", "comment": ["ignored", {"x": null}]},
      {"group": "adventures", "id": "c2", "name": "", "urlPrefix": "", "language": "PT", "order": 1,
       "items": []}
    ])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const Collection& first = *(*list)[0];
    EXPECT_EQ(first.group, "songs");
    EXPECT_EQ(first.id, "c1");
    EXPECT_EQ(first.name, "Canções");
    EXPECT_EQ(first.urlPrefix, "http://host/videos");
    EXPECT_EQ(first.language, "pt");
    EXPECT_EQ(first.order, 2);
    ASSERT_EQ(first.items.size(), 2u);
    const Video& sun = *first.items[0];
    EXPECT_EQ(sun.id, "v1");
    EXPECT_EQ(sun.name, "Sol");
    EXPECT_EQ(sun.bundle, "pt_sun");
    EXPECT_EQ(sun.order, 0);
    // The JSON key is "assets" but the field is asset.
    EXPECT_EQ(sun.asset, "sun");
    EXPECT_TRUE(sun.isEmbedded);
    const Video& rain = *first.items[1];
    EXPECT_EQ(rain.bundle, "pt_rain");
    EXPECT_FALSE(rain.isEmbedded) << "a video without \"embedded\" is not embedded";
    for (const auto& video : first.items) {
        EXPECT_FALSE(video->isDownloaded);
        EXPECT_FALSE(video->isFavorite);
        EXPECT_FALSE(video->collection.lock()) << "the parser links nothing";
    }
    EXPECT_EQ((*list)[1]->id, "c2");
    EXPECT_EQ((*list)[1]->language, "PT") << "kept as written, never folded";
    EXPECT_TRUE((*list)[1]->items.empty());
}

TEST(InAppParserTest, RunTimeFieldsAreNeverReadFromTheText) {
    // The collection has nothing but "items", and its video lacks most keys, yet the text is
    // accepted: a missing key is no error, unlike a key with a value of the wrong type.
    const auto list = InAppParser::Parse(
        R"([{"items": [{"bundle": "b", "isDownloaded": true, "isFavorite": true, "asset": "x"}]}])");
    ASSERT_TRUE(list);
    const Video& video = *(*list)[0]->items[0];
    EXPECT_FALSE(video.isDownloaded);
    EXPECT_FALSE(video.isFavorite);
    EXPECT_EQ(video.asset, "") << "the key is \"assets\"";
}

TEST(InAppParserTest, TextThatIsNotACatalogGivesNone) {
    // The cases go from broken JSON through wrong top-level values to wrong types inside a
    // collection or a video. Numbers must be whole and fit the field: 4294967296 is 2 to the power
    // 32 and would become 0 if cut down to 32 bits.
    const char* cases[] = {
        "",
        "not json",
        "[{\"id\": \"c\"",
        "{}",
        "\"[]\"",
        "[1]",
        "[{\"items\": 3}]",
        "[{\"items\": [\"v\"]}]",
        "[{\"order\": 1.5}]",
        "[{\"order\": \"1\"}]",
        "[{\"order\": 4294967296}]",
        "[{\"order\": 18446744073709551615}]",  // not -1 by wrapping round
        "[{\"language\": 7}]",
        "[{\"items\": [{\"embedded\": \"yes\"}]}]",
        "[{\"items\": [{\"bundle\": null}]}]",
    };
    for (const char* text : cases) {
        // Declared inside the loop so that a message left by an earlier case cannot satisfy the
        // check for this one.
        std::string error;
        EXPECT_FALSE(InAppParser::Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    // An empty array is a valid catalog with no collections. Callers can thus tell it from a
    // refused text, which gives null.
    const auto empty = InAppParser::Parse("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// The catalog the app ships, as the build fills it in.
TEST(PackagedCatalogTest, EveryLanguageIsNumberedAndEveryBundleUnique) {
    const auto text = platform::readFile(test::buildAssetsFolder() +
                                         "/ExternalAssets/ondrix_inapps_android.json");
    ASSERT_TRUE(text);
    std::string error;
    const auto list = InAppParser::Parse(*text, &error);
    ASSERT_TRUE(list) << error;

    // Collects the order numbers of the collections under their language and group, since
    // numbering starts again for each such pair.
    std::map<std::pair<std::string, std::string>, std::vector<int>> numbers;
    std::map<std::string, int> embedded;
    std::set<std::string> bundles;
    std::set<std::string> ids;
    for (const auto& collection : *list) {
        SCOPED_TRACE(collection->id);
        EXPECT_TRUE(collection->group == "songs" || collection->group == "adventures");
        numbers[{collection->language, collection->group}].push_back(collection->order);
        EXPECT_TRUE(collection->urlPrefix.starts_with("http://") ||
                    collection->urlPrefix.starts_with("https://"));
        // The prefix has to end without a slash, because ResolveZipPath continues it with
        // "/android/" and the bundle. A double slash before "videos" would mean that the host
        // address was filled in with a slash at its end.
        EXPECT_TRUE(collection->urlPrefix.ends_with("/videos"));
        EXPECT_FALSE(collection->urlPrefix.ends_with("//videos"));
        EXPECT_GE(collection->items.size(), 4u);
        EXPECT_LE(collection->items.size(), 8u);
        for (std::size_t i = 0; i < collection->items.size(); ++i) {
            const Video& video = *collection->items[i];
            // Episodes are numbered from 0 by their place in the list, while collections are
            // numbered from 1.
            EXPECT_EQ(video.order, static_cast<int>(i)) << video.bundle;
            EXPECT_FALSE(video.name.empty()) << video.bundle;
            EXPECT_FALSE(video.asset.empty()) << video.bundle;
            // insert reports false in second for a value already present. Bundles must differ
            // across the whole catalog because the downloaded file is named after the bundle
            // alone.
            EXPECT_TRUE(bundles.insert(video.bundle).second) << "bundle twice: " << video.bundle;
            EXPECT_TRUE(ids.insert(video.id).second) << "id twice: " << video.id;
            if (video.isEmbedded)
                ++embedded[collection->language];
        }
    }

    const std::map<std::pair<std::string, std::string>, int> expected = {{{"pt", "songs"}, 3},
                                                                         {{"pt", "adventures"}, 2},
                                                                         {{"es", "songs"}, 2},
                                                                         {{"es", "adventures"}, 1},
                                                                         {{"en", "songs"}, 2}};
    // Must come before the loop, whose numbers[key] adds an empty entry for a pair that is absent.
    // The size catches an unexpected extra pair, and the comparison below catches a missing one.
    EXPECT_EQ(numbers.size(), expected.size());
    for (const auto& [key, count] : expected) {
        // Works on a sorted copy, so the collections may stand in any order in the file. For
        // Portuguese songs the count is 3 and the numbers must be 1, 2, 3; a gap such as 1, 2, 4
        // or a repeat such as 1, 2, 2 fails.
        auto found = numbers[key];
        std::sort(found.begin(), found.end());
        std::vector<int> oneToN(count);
        for (int i = 0; i < count; ++i)
            oneToN[i] = i + 1;
        EXPECT_EQ(found, oneToN) << key.first << " " << key.second;
    }
    for (const char* language : {"pt", "es", "en"}) {
        // A language without embedded episodes has no entry yet; the lookup creates it with 0,
        // which fails this check as intended.
        EXPECT_GE(embedded[language], 1) << language;
        EXPECT_LE(embedded[language], 2) << language;
    }
}

}  // namespace
}  // namespace pomtik
