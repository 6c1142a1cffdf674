/*
 * Keeps a user's two string sets and converts them to and from JSON. Parsing yields either a
 * complete user or null, and a change to the favourites goes through the set and then writes the
 * whole record to local storage. Sets are searched linearly, which keeps insertion order without a
 * second index.
 */
#include "content/User.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "shell/LocalStorageManager.h"

namespace pomtik {

using nlohmann::json;

bool StringSet::contains(std::string_view value) const {
    return std::find(values_.begin(), values_.end(), value) != values_.end();
}

bool StringSet::add(std::string value) {
    if (contains(value))
        return false;
    values_.push_back(std::move(value));
    return true;
}

bool StringSet::remove(std::string_view value) {
    auto it = std::find(values_.begin(), values_.end(), value);
    if (it == values_.end())
        return false;
    values_.erase(it);
    return true;
}

namespace {

// An absent key counts as an empty set, while a wrong type fails the read. Strings added before a
// bad element stay in the set, so the caller must discard the user on false. Repeated strings
// collapse: ["a","b","a"] gives a, b.
bool readSet(const json& object, const char* key, StringSet& set) {
    auto it = object.find(key);
    if (it == object.end())
        return true;
    if (!it->is_array())
        return false;
    for (const auto& value : *it) {
        if (!value.is_string())
            return false;
        set.add(value.get<std::string>());
    }
    return true;
}

nlohmann::ordered_json toArray(const StringSet& set) {
    auto array = nlohmann::ordered_json::array();
    for (const auto& value : set)
        array.push_back(value);
    return array;
}

}  // namespace

std::shared_ptr<User> User::GetUserFromJson(std::string_view text) {
    // With exceptions turned off, malformed text comes back as a discarded value that the next
    // check turns into null.
    const json object = json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return nullptr;
    auto user = std::make_shared<User>();
    if (!readSet(object, "availableColections", user->availableColections) ||
        !readSet(object, "favoriteEpisodes", user->favoriteEpisodes))
        return nullptr;
    return user;
}

std::string User::ToJson() const {
    // ordered_json keeps the two members in the order they are written here.
    nlohmann::ordered_json object;
    object["availableColections"] = toArray(availableColections);
    object["favoriteEpisodes"] = toArray(favoriteEpisodes);
    // Indent -1 writes one compact line. The replace handler substitutes invalid UTF-8 in an id,
    // where the default handler would throw and the record would not be stored.
    return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void User::AddToFavorites(const std::string& videoId) {
    favoriteEpisodes.add(videoId);
    Store();
}

void User::RemoveFromFavorites(const std::string& videoId) {
    favoriteEpisodes.remove(videoId);
    Store();
}

void User::Store() const {
    LocalStorageManager::setUserJson(ToJson());
}

}  // namespace pomtik
