/*
 * Reads one JSON dump of the app's scene and answers questions about the tree of objects in it. A
 * test calls read() once and then asks; the object queries walk the tree afresh each time and keep
 * nothing between calls. Questions about a tile's parts go through find(), and whatever is not
 * there comes back as an empty optional, false or -1, not as a test failure.
 */
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pomtik::test {

// What a dump says about the scene.
struct Dump {
    nlohmann::json root;

    static Dump read(const std::string& path) {
        std::ifstream in(path);
        // With exceptions off, a missing or broken file gives a discarded value; the EXPECT then
        // records the failure without ending the test.
        Dump d{nlohmann::json::parse(in, nullptr, false)};
        EXPECT_FALSE(d.root.is_discarded()) << path;
        return d;
    }
    std::string scene() const { return root.value("scene", ""); }
    // The first object of that name, depth first.
    std::optional<nlohmann::json> find(const std::string& name) const {
        std::optional<nlohmann::json> found;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
            if (!objects.is_array())
                return;
            for (const auto& o : objects) {
                // Once something is found, the loops at every level stop, so the first match
                // stands.
                if (found)
                    return;
                if (o["name"] == name)
                    found = o;
                else
                    walk(o["children"]);
            }
        };
        walk(root["objects"]);
        return found;
    }
    bool shown(const std::string& name) const {
        auto o = find(name);
        return o && (*o)["active"].get<bool>();
    }
    // The names of the episodes on show, in screen order.
    std::vector<std::string> episodes() const {
        std::vector<std::string> names;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
            if (!objects.is_array())
                return;
            for (const auto& o : objects) {
                const std::string name = o["name"];
                // Only names that start with the prefix count, and its 8 characters are cut off:
                // "Episode_en_rainbow" gives "en_rainbow".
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
        // Only the tile's direct children are looked at, so a part nested deeper is not found.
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
        // -1 means there is no bar to measure, which keeps it apart from a bar at 0.
        if (!bar || (*bar)["children"].empty())
            return -1;
        const double track = (*bar)["rect"][2];
        // The first child is the fill: 50 wide in a track of 200 gives 0.25.
        const double fill = (*bar)["children"][0]["rect"][2];
        return track > 0 ? fill / track : -1;
    }
};

}  // namespace pomtik::test
