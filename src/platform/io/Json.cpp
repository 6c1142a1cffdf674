/*
 * Converts between the program's own JSON tree and nlohmann's ordered_json, and implements reading
 * and changing that tree. Text comes in through parse(), where the library builds its own tree and
 * fromNlohmann() copies it node by node; dump() takes the reverse path through toNlohmann().
 * Readers look at which alternative the variant holds and, on a mismatch, give the fallback or a
 * reference to a shared empty object. The two writers, push() and set(), first turn the value into
 * the container they need.
 */
#include "platform/io/Json.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace platform {
namespace {

using Ordered = nlohmann::ordered_json;

// A function-local static, so the references both operator[] hand out for a missing element stay
// valid after the call; const keeps callers from changing the value they all share.
const Json& nullJson() {
    static const Json null;
    return null;
}

Json fromNlohmann(const Ordered& source) {
    switch (source.type()) {
        case Ordered::value_t::boolean:
            return Json(source.get<bool>());
        case Ordered::value_t::number_integer:
            return Json(source.get<std::int64_t>());
        case Ordered::value_t::number_unsigned: {
            const auto value = source.get<std::uint64_t>();
            // The library reports non-negative integers as unsigned, so a plain 5 comes through
            // here and must become int64_t for isInteger() to hold. 9223372036854775807 still
            // fits; 9223372036854775808 does not and becomes a double.
            if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return Json(static_cast<std::int64_t>(value));
            }
            return Json(static_cast<double>(value));
        }
        case Ordered::value_t::number_float:
            return Json(source.get<double>());
        case Ordered::value_t::string:
            return Json(source.get<std::string>());
        case Ordered::value_t::array: {
            Json array = Json::array();
            for (const auto& item : source)
                array.push(fromNlohmann(item));
            return array;
        }
        case Ordered::value_t::object: {
            Json object = Json::object();
            // set() scans the members added so far, so building an object costs time quadratic in
            // its number of keys.
            for (const auto& [key, value] : source.items())
                object.set(key, fromNlohmann(value));
            return object;
        }
        default:
            return Json();
    }
}

Ordered toNlohmann(const Json& value) {
    switch (value.type()) {
        case Json::Type::Null:
            return nullptr;
        case Json::Type::Bool:
            return value.asBool();
        case Json::Type::Number:
            // Integers are tested first because asNumber() would accept them too: 9007199254740993
            // would lose its last digit as a double, and 1 would be written as 1.0.
            if (value.isInteger())
                return value.asInt();
            return value.asNumber();
        case Json::Type::String:
            return value.asString();
        case Json::Type::Array: {
            Ordered array = Ordered::array();
            for (const auto& item : value.items())
                array.push_back(toNlohmann(item));
            return array;
        }
        case Json::Type::Object: {
            Ordered object = Ordered::object();
            for (const auto& [key, member] : value.members())
                object[key] = toNlohmann(member);
            return object;
        }
    }
    return nullptr;
}

}  // namespace

Json Json::array() {
    Json json;
    json.value_ = Array{};
    return json;
}

Json Json::object() {
    Json json;
    json.value_ = Object{};
    return json;
}

std::optional<Json> Json::parse(std::string_view text, std::string* error) {
    try {
        // Numbers out of a double's range, such as 1e999, throw as well and so end as a parse
        // failure. On success `error` is left untouched.
        return fromNlohmann(Ordered::parse(text));
    } catch (const Ordered::exception& e) {
        if (error)
            *error = e.what();
        return std::nullopt;
    }
}

std::string Json::dump() const {
    // Replace broken UTF-8 rather than throw: a stored record must always
    // be writable.
    return toNlohmann(*this).dump(-1, ' ', false, Ordered::error_handler_t::replace);
}

// The case numbers are positions in the declaration of value_, so reordering its alternatives
// means changing them here. Positions 2 and 3, int64_t and double, are both Number.
Json::Type Json::type() const {
    switch (value_.index()) {
        case 0:
            return Type::Null;
        case 1:
            return Type::Bool;
        case 2:
        case 3:
            return Type::Number;
        case 4:
            return Type::String;
        case 5:
            return Type::Array;
        default:
            return Type::Object;
    }
}

bool Json::asBool(bool fallback) const {
    if (const auto* b = std::get_if<bool>(&value_))
        return *b;
    return fallback;
}

std::int64_t Json::asInt(std::int64_t fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&value_))
        return *i;
    if (const auto* d = std::get_if<double>(&value_)) {
        // Just under 2^63 (about 9.223e18), because casting a double outside the int64_t range is
        // undefined. NaN fails both comparisons and gets the fallback; -2.7 becomes -2.
        constexpr double limit = 9.2e18;
        if (*d > -limit && *d < limit)
            return static_cast<std::int64_t>(*d);
    }
    return fallback;
}

double Json::asNumber(double fallback) const {
    if (const auto* i = std::get_if<std::int64_t>(&value_))
        return static_cast<double>(*i);
    if (const auto* d = std::get_if<double>(&value_))
        return *d;
    return fallback;
}

std::string Json::asString(const std::string& fallback) const {
    if (const auto* s = std::get_if<std::string>(&value_))
        return *s;
    return fallback;
}

std::size_t Json::size() const {
    if (const auto* a = std::get_if<Array>(&value_))
        return a->items.size();
    if (const auto* o = std::get_if<Object>(&value_))
        return o->members.size();
    return 0;
}

const Json& Json::operator[](std::size_t index) const {
    const auto& list = items();
    return index < list.size() ? list[index] : nullJson();
}

const std::vector<Json>& Json::items() const {
    static const std::vector<Json> none;
    if (const auto* a = std::get_if<Array>(&value_))
        return a->items;
    return none;
}

// Whatever a non-array held before is dropped. The item is taken by value, so pushing a value onto
// itself appends a copy made before the array changes.
void Json::push(Json item) {
    if (!std::holds_alternative<Array>(value_))
        value_ = Array{};
    std::get<Array>(value_).items.push_back(std::move(item));
}

bool Json::contains(std::string_view key) const {
    return find(key) != nullptr;
}

const Json& Json::operator[](std::string_view key) const {
    const Json* found = find(key);
    return found ? *found : nullJson();
}

// Linear search; a non-object has no members and gives null. The pointer aims into the member
// vector, so a later set() that appends a key can invalidate it.
const Json* Json::find(std::string_view key) const {
    for (const auto& [name, value] : members()) {
        if (name == key)
            return &value;
    }
    return nullptr;
}

const std::vector<Json::Member>& Json::members() const {
    static const std::vector<Member> none;
    if (const auto* o = std::get_if<Object>(&value_))
        return o->members;
    return none;
}

void Json::set(std::string_view key, Json value) {
    if (!std::holds_alternative<Object>(value_))
        value_ = Object{};
    auto& members = std::get<Object>(value_).members;
    for (auto& [name, existing] : members) {
        if (name == key) {
            // Assigning in place keeps the key's position: setting a to 3 in {"a":1,"b":2} dumps
            // as {"a":3,"b":2}.
            existing = std::move(value);
            return;
        }
    }
    members.emplace_back(std::string(key), std::move(value));
}

// The variant compares the held alternative first, so integer 1 and real 1.0 differ. Objects
// compare as vectors, so the same members in another order are unequal too.
bool Json::operator==(const Json& other) const {
    return value_ == other.value_;
}

}  // namespace platform
