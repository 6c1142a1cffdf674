/*
 * Checks the Json value type from both ends: text is parsed and read back through indexing and
 * typed getters, and values built with set and push are written out with dump. Several tests
 * compare dump output with exact text, so key order and spacing are part of what they pin down.
 * Reads that miss must yield null or the caller's fallback, while bad text must fail to parse and
 * give a reason.
 */
#include "platform/io/Json.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Json, AnEmptyUserRecordIsWrittenCompactlyWithKeysInTheOrderSet) {
    Json user = Json::object();
    user.set("availableColections", Json::array());
    user.set("favoriteEpisodes", Json::array());
    EXPECT_EQ(user.dump(), R"({"availableColections":[],"favoriteEpisodes":[]})");
}

TEST(Json, ParsedObjectsKeepTheirKeyOrderWhenWrittenAgain) {
    // Each text is already in the exact form dump produces, with no spaces and with keys out of
    // alphabetical order, so any sorting or reformatting shows up as a difference.
    const char* texts[] = {
        R"({"zeta":1,"alpha":[true,false,null],"mid":{"b":"x","a":2.5}})",
        R"([{"number":3},"text with \"quotes\" and \\ and \n",-7])",
        R"({"favoriteEpisodes":["ep02","ep01"],"availableColections":[1,2]})",
    };
    for (const char* text : texts) {
        const auto parsed = Json::parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(parsed->dump(), text);
    }
}

TEST(Json, CatalogFieldsReadByName) {
    const auto catalog = Json::parse(R"({
        "collections": [
            {"number": 1, "name": "Farm", "urlPrefix": "http://cdn/v", "free": true, "ratio": 1.5},
            {"number": 2, "name": "Sea", "videos": ["s1", "s2"]}
        ]
    })");
    ASSERT_TRUE(catalog);
    const Json& collections = (*catalog)["collections"];
    ASSERT_TRUE(collections.isArray());
    ASSERT_EQ(collections.size(), 2u);
    // A reference into the parsed tree, so catalog has to stay alive for as long as farm is used.
    const Json& farm = collections[0];
    EXPECT_EQ(farm["number"].asInt(), 1);
    EXPECT_TRUE(farm["number"].isInteger());
    EXPECT_EQ(farm["name"].asString(), "Farm");
    EXPECT_EQ(farm["urlPrefix"].asString(), "http://cdn/v");
    EXPECT_TRUE(farm["free"].asBool());
    EXPECT_DOUBLE_EQ(farm["ratio"].asNumber(), 1.5);
    // A number with a fraction is not an integer: 1 passes isInteger above and 1.5 does not.
    EXPECT_FALSE(farm["ratio"].isInteger());
    EXPECT_EQ(collections[1]["videos"][1].asString(), "s2");
    EXPECT_EQ(collections[1]["videos"].items().size(), 2u);
    EXPECT_EQ(farm.members().front().first, "number");
}

TEST(Json, MissingOrMistypedValuesGiveFallbacks) {
    const auto value = Json::parse(R"({"name":"Farm","number":4,"list":[1]})");
    ASSERT_TRUE(value);
    EXPECT_TRUE((*value)["absent"].isNull());
    EXPECT_FALSE(value->contains("absent"));
    EXPECT_EQ(value->find("absent"), nullptr);
    // A missing key yields a null value that can itself be indexed, so the chain goes null, null,
    // null and ends in the fallback "none".
    EXPECT_EQ((*value)["absent"]["deeper"][3].asString("none"), "none");
    // Getters do not convert between kinds: the string "Farm" gives -1 as an int, and the number 4
    // gives "?" as a string.
    EXPECT_EQ((*value)["name"].asInt(-1), -1);
    EXPECT_EQ((*value)["number"].asString("?"), "?");
    EXPECT_FALSE((*value)["number"].asBool());
    EXPECT_TRUE((*value)["list"][5].isNull());
    EXPECT_TRUE((*value)["name"].members().empty());
    EXPECT_TRUE((*value)["name"].items().empty());
}

TEST(Json, TextThatIsNotOneJsonValueIsRejectedWithAReason) {
    const char* texts[] = {"", "{", R"({"a":})", "[1,2,]", "not json", R"({"a":1} trailing)"};
    for (const char* text : texts) {
        // Declared inside the loop so that a reason left by one text cannot satisfy the check for
        // the next.
        std::string error;
        EXPECT_FALSE(Json::parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(Json, SettingAnExistingKeyReplacesItInPlace) {
    Json record = Json::object();
    record.set("a", 1);
    record.set("b", "two");
    record.set("a", Json::array());
    // "a" was set again last, yet it stays ahead of "b" and only its value changes.
    EXPECT_EQ(record.dump(), R"({"a":[],"b":"two"})");

    // A default-constructed value turns into an array on its first push.
    Json list;
    list.push(1);
    list.push(2.5);
    list.push("x");
    list.push(nullptr);
    EXPECT_EQ(list.dump(), R"([1,2.5,"x",null])");
}

TEST(Json, EqualityComparesContent) {
    EXPECT_EQ(*Json::parse(R"({"a":[1,{"b":null}]})"),
              *Json::parse(R"( { "a" : [ 1 , {"b":null} ] } )"));
    // Member order counts in equality, although whitespace in the source text does not.
    EXPECT_NE(*Json::parse(R"({"a":1,"b":2})"), *Json::parse(R"({"b":2,"a":1})"));
    EXPECT_NE(*Json::parse(R"([1])"), *Json::parse(R"([2])"));
}

}  // namespace
}  // namespace platform
