// Scenes whose own code has not been written yet stand in with their name, a
// picture of what they will be, the back control and, where the app goes
// deeper from them, a button to the next scene, so every path of the back
// table can be walked.
#include <map>
#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "scenes/SceneBuilders.h"
#include "scenes/SceneKit.h"
#include "scenes/StandInSceneController.h"
#include "shell/Navigator.h"

namespace pomtik::scenes {

using platform::Object;
using platform::Vec2;
using Scenes = Navigator::Scenes;

namespace {

struct StandIn {
    const char* background;
    const char* picture;       // in the middle of the screen
    const char* forwardScene;  // empty when the scene leads nowhere deeper
};

const StandIn& standInFor(const std::string& name) {
    static const std::map<std::string, StandIn> table = {
        {Scenes::VIDEOS_SCENE, {"cinema_background", "button_play", Scenes::VIDEO_PLAYER_SCENE}},
        {Scenes::VIDEOS_SCENE_SMART,
         {"cinema_background", "button_play", Scenes::VIDEO_PLAYER_SCENE}},
        {Scenes::VIDEO_PLAYER_SCENE, {"cinema_background", "pomtik_dance_1", ""}},
        {Scenes::LIBRARY_SCENE, {"bookshelf_background", "book_cover_1", Scenes::BOOK_SCENE}},
        {Scenes::BOOK_SCENE, {"book_1_scene_a", "", ""}},
        {Scenes::HIDE_SEEK_GAME_SCENE, {"garden_background", "bee", ""}},
        {Scenes::PUZZLE_SELECTOR_SCENE, {"garden_background", "puzzle_1", Scenes::PUZZLE_SCENE}},
        {Scenes::PUZZLE_SCENE, {"garden_background", "puzzle_2", ""}},
    };
    static const StandIn plain{"home_landscape", "", ""};
    auto it = table.find(name);
    return it == table.end() ? plain : it->second;
}

platform::Text* makeTitle(Object* canvas, const std::string& text) {
    platform::Image* band =
        makeImage(canvas, "TitleBand", "panel", {0.5f, 1}, {0, -86}, {700, 112});
    band->preserveAspect = false;
    platform::Text* title =
        makeText(&band->object(), "Title", text, {0.5f, 0.5f}, {0, 2}, {650, 96}, 48);
    title->bestFit = true;
    title->minSize = 28;
    return title;
}

}  // namespace

void buildStandIn(platform::Scene& scene) {
    const StandIn& standIn = standInFor(scene.name);
    makeCamera("Main Camera", platform::Color::hex(0x8ED1FC));
    makeBackground(standIn.background);
    Object::create("StandInSceneController")->addComponent<StandInSceneController>();

    Object* canvas = &makeCanvas("Canvas")->object();
    makeTitle(canvas, scene.name);
    makeBackControl(canvas);
    std::string forward = standIn.forwardScene;
    if (!std::string(standIn.picture).empty()) {
        if (forward.empty()) {
            makeImage(canvas, "Picture", standIn.picture, {0.5f, 0.5f}, {0, -30}, {340, 340});
        } else {
            makeButton(canvas, "Forward", standIn.picture, {0.5f, 0.5f}, {0, -30}, {300, 300},
                       [forward] { Navigator::Navigate(forward); });
        }
    }
}

void buildHomeStandIn(platform::Scene& scene) {
    makeCamera("Main Camera", platform::Color::hex(0x8ED1FC));
    // The landscape is twice as wide as the screen; the stand-in shows its middle.
    makeSprite(nullptr, "Landscape", "home_landscape", {36, 11.25f}, {0, 0}, -100);
    makeSprite(nullptr, "Pomtik", "pomtik_idle", {2.6f, 2.6f}, {0, -2.9f}, 10);
    Object::create("StandInSceneController")->addComponent<StandInSceneController>();

    Object* canvas = &makeCanvas("Canvas")->object();
    makeTitle(canvas, scene.name);
    struct Place {
        const char* name;
        const char* art;
        const char* scene;
    };
    const Place places[] = {
        {"Videos", "place_cinema", Scenes::VIDEOS_SCENE},
        {"Library", "place_library", Scenes::LIBRARY_SCENE},
        {"BeeGame", "place_beehive", Scenes::HIDE_SEEK_GAME_SCENE},
        {"Puzzle", "place_puzzle", Scenes::PUZZLE_SELECTOR_SCENE},
    };
    const float spacing = 290;
    for (int i = 0; i < 4; ++i) {
        std::string target = places[i].scene;
        makeButton(canvas, places[i].name, places[i].art, {0.5f, 0.5f}, {(i - 1.5f) * spacing, 10},
                   {250, 250}, [target] { Navigator::Navigate(target); });
    }
}

}  // namespace pomtik::scenes
