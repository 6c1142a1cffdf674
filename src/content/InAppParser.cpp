#include "content/InAppParser.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "shell/ContentHost.h"

namespace pomtik {
namespace {

using nlohmann::json;

// Thrown inside this file only, to leave a half-read catalog at once.
struct NotACatalog {
    std::string reason;
};

[[noreturn]] void reject(std::string reason) {
    throw NotACatalog{std::move(reason)};
}

void readString(const json& value, const char* key, std::string& field) {
    if (!value.is_string())
        reject(std::string("\"") + key + "\" is not a string");
    field = value.get_ref<const json::string_t&>();
}

void readInt(const json& value, const char* key, int& field) {
    const bool fits = (value.is_number_integer() &&
                       value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                       value.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!fits)
        reject(std::string("\"") + key + "\" is not a 32-bit integer");
    field = static_cast<int>(value.get<std::int64_t>());
}

std::shared_ptr<Video> readVideo(const json& object) {
    if (!object.is_object())
        reject("an item is not an object");
    auto video = std::make_shared<Video>();
    for (const auto& [key, value] : object.items()) {
        if (key == "id")
            readString(value, "id", video->id);
        else if (key == "name")
            readString(value, "name", video->name);
        else if (key == "bundle")
            readString(value, "bundle", video->bundle);
        else if (key == "order")
            readInt(value, "order", video->order);
        else if (key == "assets")
            readString(value, "assets", video->asset);
        else if (key == "embedded") {
            if (!value.is_boolean())
                reject("\"embedded\" is not a boolean");
            video->isEmbedded = value.get<bool>();
        }
    }
    return video;
}

std::shared_ptr<Collection> readCollection(const json& object) {
    if (!object.is_object())
        reject("a collection is not an object");
    auto collection = std::make_shared<Collection>();
    for (const auto& [key, value] : object.items()) {
        if (key == "group")
            readString(value, "group", collection->group);
        else if (key == "id")
            readString(value, "id", collection->id);
        else if (key == "name")
            readString(value, "name", collection->name);
        else if (key == "urlPrefix") {
            readString(value, "urlPrefix", collection->urlPrefix);
            collection->urlPrefix = ContentHost::rebase(collection->urlPrefix);
        } else if (key == "language")
            readString(value, "language", collection->language);
        else if (key == "order")
            readInt(value, "order", collection->order);
        else if (key == "items") {
            if (!value.is_array())
                reject("\"items\" is not an array");
            collection->items.reserve(value.size());
            for (const auto& item : value)
                collection->items.push_back(readVideo(item));
        }
    }
    return collection;
}

}  // namespace

std::shared_ptr<CollectionList> InAppParser::Parse(std::string_view text, std::string* error) {
    const json document = json::parse(text, nullptr, false);
    try {
        if (document.is_discarded())
            reject("the text is not valid JSON");
        if (!document.is_array())
            reject("the top level is not an array");
        auto list = std::make_shared<CollectionList>();
        list->reserve(document.size());
        for (const auto& object : document)
            list->push_back(readCollection(object));
        return list;
    } catch (const NotACatalog& e) {
        if (error)
            *error = e.reason;
        return nullptr;
    }
}

}  // namespace pomtik
