#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pomtik {

// A set of strings that enumerates in the order its members were added, so a
// stored record is written back with its ids where they were.
class StringSet {
  public:
    bool contains(std::string_view value) const;
    // False when the value was there already.
    bool add(std::string value);
    // False when the value was not there.
    bool remove(std::string_view value);
    std::size_t size() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

  private:
    std::vector<std::string> values_;
};

// The child's favourites, kept in the preferences as compact JSON.
class User {
  public:
    User() = default;

    // Carried through unchanged: read with the record and written back with it.
    StringSet availableColections;
    StringSet favoriteEpisodes;

    // None when the text is not a user record: not a JSON object, or one of
    // its two members present but not an array of strings.
    static std::shared_ptr<User> GetUserFromJson(std::string_view json);
    std::string ToJson() const;

    // Each change is stored at once, whole.
    void AddToFavorites(const std::string& videoId);
    void RemoveFromFavorites(const std::string& videoId);

  private:
    void Store() const;
};

}  // namespace pomtik
