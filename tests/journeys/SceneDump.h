#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What the app's `dump` command writes, read the one way every journey reads
// it: a scene name, a time, and a tree of objects with their names, whether
// they are active, their rectangles on screen and their texts.
namespace pomtik::test {

// A dump file as JSON, discarded when it cannot be read.
inline nlohmann::json readJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The first object called `name` in a list of objects and their children,
// depth first.
inline const nlohmann::json* findNamed(const nlohmann::json& objects, const std::string& name) {
    if (!objects.is_array())
        return nullptr;
    for (const auto& o : objects) {
        if (o.value("name", "") == name)
            return &o;
        if (const nlohmann::json* inner = findNamed(o["children"], name))
            return inner;
    }
    return nullptr;
}

// The object reached by following `path` from the top of a dump, one name
// per level (the first of each name at its level).
inline const nlohmann::json* findAt(const nlohmann::json& dump,
                                    const std::vector<std::string>& path) {
    const nlohmann::json* objects = &dump["objects"];
    const nlohmann::json* hit = nullptr;
    for (const std::string& name : path) {
        hit = nullptr;
        if (!objects->is_array())
            return nullptr;
        for (const auto& o : *objects)
            if (o.value("name", "") == name)
                hit = &o;
        if (!hit)
            return nullptr;
        objects = &(*hit)["children"];
    }
    return hit;
}

// Whether the first object called `name` anywhere in the dump is active.
inline bool shown(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* o = findNamed(dump["objects"], name);
    return o && o->value("active", false);
}

// Whether the object at `path` from the top is active.
inline bool activeAt(const nlohmann::json& dump, const std::vector<std::string>& path) {
    const nlohmann::json* o = findAt(dump, path);
    return o && o->value("active", false);
}

// The text of the object called `name`, or of its part called `part`,
// whether or not it is on show ("" when there is none).
inline std::string textOf(const nlohmann::json& dump, const std::string& name,
                          const std::string& part = "") {
    const nlohmann::json* o = findNamed(dump["objects"], name);
    if (o && !part.empty())
        o = findNamed((*o)["children"], part);
    return o ? o->value("text", "") : "";
}

// The text the child sees on the object called `name`: "" while it is hidden.
inline std::string shownText(const nlohmann::json& dump, const std::string& name) {
    return shown(dump, name) ? textOf(dump, name) : "";
}

// The digits a parents' gate asks for, read from its three words; 0 for a
// word that names none.
inline const std::map<std::string, int>& englishDigitWords() {
    static const std::map<std::string, int> words = {{"one", 1},   {"two", 2},   {"three", 3},
                                                     {"four", 4},  {"five", 5},  {"six", 6},
                                                     {"seven", 7}, {"eight", 8}, {"nine", 9}};
    return words;
}
inline std::vector<int> gateDigits(const nlohmann::json& dump,
                                   const std::map<std::string, int>& words = englishDigitWords()) {
    std::vector<int> digits;
    for (int i = 1; i <= 3; ++i) {
        auto it = words.find(textOf(dump, "Word" + std::to_string(i), "Text"));
        digits.push_back(it == words.end() ? 0 : it->second);
    }
    return digits;
}

struct Point {
    int x = 0, y = 0;
};

// The centre of the named object's rectangle on screen.
inline std::optional<Point> centreOf(const nlohmann::json& dump, const std::string& name) {
    const nlohmann::json* o = findNamed(dump["objects"], name);
    if (!o || !(*o)["rect"].is_array())
        return std::nullopt;
    const auto& r = (*o)["rect"];
    return Point{static_cast<int>(r[0].get<double>() + r[2].get<double>() / 2),
                 static_cast<int>(r[1].get<double>() + r[3].get<double>() / 2)};
}

// A dump with questions about the videos scene's tiles.
struct Dump {
    nlohmann::json root;

    static Dump read(const std::string& path) {
        Dump d{readJson(path)};
        EXPECT_FALSE(d.root.is_discarded()) << path;
        return d;
    }
    std::string scene() const { return root.value("scene", ""); }
    std::optional<nlohmann::json> find(const std::string& name) const {
        const nlohmann::json* o = findNamed(root["objects"], name);
        return o ? std::optional<nlohmann::json>(*o) : std::nullopt;
    }
    bool shown(const std::string& name) const { return test::shown(root, name); }
    // The names of the episodes on show, in screen order.
    std::vector<std::string> episodes() const {
        std::vector<std::string> names;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
            if (!objects.is_array())
                return;
            for (const auto& o : objects) {
                const std::string name = o["name"];
                if (name.rfind("Episode_", 0) == 0 && o["active"].get<bool>())
                    names.push_back(name.substr(8));
                walk(o["children"]);
            }
        };
        walk(root["objects"]);
        return names;
    }
    // A part of an episode's tile: "Heart", "DownloadIcon", "DownloadProgress".
    std::optional<nlohmann::json> part(const std::string& bundle, const std::string& name) const {
        auto tile = find("Episode_" + bundle);
        if (!tile)
            return std::nullopt;
        for (const auto& child : (*tile)["children"])
            if (child["name"] == name)
                return child;
        return std::nullopt;
    }
    bool partShown(const std::string& bundle, const std::string& name) const {
        auto p = part(bundle, name);
        return p && (*p)["active"].get<bool>();
    }
    // How far the tile's bar has filled, 0..1.
    double progress(const std::string& bundle) const {
        auto bar = part(bundle, "DownloadProgress");
        if (!bar || (*bar)["children"].empty())
            return -1;
        const double track = (*bar)["rect"][2];
        const double fill = (*bar)["children"][0]["rect"][2];
        return track > 0 ? fill / track : -1;
    }
};

}  // namespace pomtik::test
