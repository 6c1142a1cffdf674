#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// A JSON value tree that headers can carry around without pulling in the
// parser. Objects keep their keys in insertion order (the order of the text
// they were parsed from), so a record written with dump() comes out with its
// keys in the order they were set: {"availableColections":[],"favoriteEpisodes":[]}.
//
// Reading is forgiving, the way catalog code wants it: asking an object for a
// missing key, or a value for the wrong type, gives null, 0, false or "" rather
// than failing, and isX() tells the cases apart when it matters.
class Json {
  public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, Json>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool value) : value_(value) {}
    Json(int value) : value_(static_cast<std::int64_t>(value)) {}
    Json(std::int64_t value) : value_(value) {}
    Json(double value) : value_(value) {}
    Json(const char* value) : value_(std::string(value)) {}
    Json(std::string value) : value_(std::move(value)) {}

    static Json array();
    static Json object();

    // Empty when the text is not one well-formed JSON value; `error` then
    // says where it went wrong.
    static std::optional<Json> parse(std::string_view text, std::string* error = nullptr);

    // Compact text: no spaces, no newlines.
    std::string dump() const;

    Type type() const;
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isNumber() const { return type() == Type::Number; }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(value_); }
    bool isString() const { return type() == Type::String; }
    bool isArray() const { return type() == Type::Array; }
    bool isObject() const { return type() == Type::Object; }

    bool asBool(bool fallback = false) const;
    std::int64_t asInt(std::int64_t fallback = 0) const;  // a real number is truncated
    double asNumber(double fallback = 0) const;
    std::string asString(const std::string& fallback = {}) const;

    // Arrays. size() is the number of items of an array or members of an object.
    std::size_t size() const;
    const Json& operator[](std::size_t index) const;  // null when out of range
    const std::vector<Json>& items() const;           // empty unless an array
    void push(Json item);                             // turns a non-array into an array

    // Objects.
    bool contains(std::string_view key) const;
    const Json& operator[](std::string_view key) const;  // null when absent
    const Json* find(std::string_view key) const;
    const std::vector<Member>& members() const;  // empty unless an object
    // Replaces the value of an existing key in place, else appends the key;
    // turns a non-object into an object.
    void set(std::string_view key, Json value);

    bool operator==(const Json& other) const;

  private:
    struct Array {
        std::vector<Json> items;
        bool operator==(const Array&) const = default;
    };
    struct Object {
        std::vector<Member> members;
        bool operator==(const Object&) const = default;
    };
    std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object> value_;
};

}  // namespace platform
