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
#include "scenes/StandInSceneController.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "shell/Navigator.h"

namespace pomtik::scenes {

using platform::Object;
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

void titleBand(Object* canvas, const std::string& text) {
    platform::Image* band =
        prefabs::image(canvas, "TitleBand",
                       {.art = "panel",
                        .place = {.anchor = prefabs::kTop, .offset = {0, -86}, .size = {700, 112}},
                        .preserveAspect = false});
    prefabs::label(&band->object(), "Title",
                   {.text = text,
                    .place = {.offset = {0, 2}, .size = {650, 96}},
                    .fontSize = 48,
                    .minSize = 28});
}

}  // namespace

void buildStandIn(platform::Scene& scene) {
    const StandIn& standIn = standInFor(scene.name);
    prefabs::camera("Main Camera");
    prefabs::background(standIn.background);
    Object::create("StandInSceneController")->addComponent<StandInSceneController>();

    Object* canvas = &prefabs::canvas("Canvas")->object();
    titleBand(canvas, scene.name);
    prefabs::backControl(canvas);
    std::string forward = standIn.forwardScene;
    if (std::string(standIn.picture).empty())
        return;
    if (forward.empty()) {
        prefabs::image(canvas, "Picture",
                       {.art = standIn.picture, .place = {.offset = {0, -30}, .size = {340, 340}}});
    } else {
        prefabs::roundButton(canvas, "Forward",
                             {.art = standIn.picture,
                              .place = {.offset = {0, -30}, .size = {300, 300}},
                              .onClick = [forward] { Navigator::Navigate(forward); }});
    }
}

}  // namespace pomtik::scenes
