// The videos scene in its two shapes: on a tablet, shelves of four tiles on
// the wooden wall, scrolled up and down; on a phone, one row of larger tiles
// that starts with the sign of the group, scrolled sideways. Both share the
// top bar: back, the numbered collections, and the content groups.
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "scenes/SceneBuilders.h"
#include "scenes/VideosSceneParts.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "videos/CollectionsAdapter.h"
#include "videos/ContentTypeButton.h"
#include "videos/VideosSceneManager.h"

namespace pomtik::scenes {

using platform::Object;
using platform::Vec2;

namespace {

// Height in reference units kept free for the top bar. The scroll window loses this much height
// and both it and the tutorial move down by half of it. The -86 offsets of the two button rows are
// half of 172, which centres them in the bar, so a new height means changing those literals too.
constexpr float kTopBar = 172;

// The three group buttons at the top right; adventures is the middle one.
Object* contentTypeButtons(Object* canvas) {
    struct Group {
        const char* group;
        const char* name;
        const char* icon;
    };
    const Group groups[] = {{"songs", "SongsButton", "icon_music"},
                            {"adventures", "AdventuresButton", "icon_compass"},
                            {"favorites", "FavoritesButton", "icon_heart"}};
    // The width is three 112 buttons plus two gaps of 18, which makes 372. With the pivot on the
    // right edge, the row ends 36 units short of the screen's edge whatever the screen's width.
    platform::LayoutGroup* row = prefabs::line(canvas, "ContentTypeButtons",
                                               {.place = {.anchor = prefabs::kTopRight,
                                                          .offset = {-36, -86},
                                                          .size = {372, 112},
                                                          .pivot = {1, 0.5f}},
                                                .spacing = 18,
                                                .align = platform::LayoutGroup::Align::Center});
    row->childAlignment = platform::LayoutGroup::Align::Center;
    Object* adventures = nullptr;
    for (const Group& g : groups) {
        prefabs::RoundButtonView view = prefabs::roundButton(
            &row->object(), g.name,
            {.art = "button_face", .icon = g.icon, .place = {.size = {112, 112}}});
        // The component sits on the button's own root, and the click is bound to it weakly, so the
        // handler does not keep it alive.
        auto* type = view.root->addComponent<ContentTypeButton>();
        type->group = g.group;
        type->activeSprite = "button_face_active";
        view.button->onClick.add(platform::bindWeak(type, &ContentTypeButton::SwitchType));
        // Wrapped in std::string because comparing two char pointers would compare addresses, not
        // text. If no group carries this name the function returns null.
        if (std::string(g.group) == "adventures")
            adventures = view.root.get();
    }
    return adventures;
}

// A failure panel with its text, closed by its corner button or its check.
Object* failurePanel(Object* canvas, const std::string& name, Strings::StringEnum text,
                     const std::string& icon) {
    prefabs::PanelView view = prefabs::panel(
        canvas, name, {.title = Strings::StringEnum::ops, .text = text, .size = {780, 500}});
    // Shared by the corner button and the check. It holds its own copy of the root because the
    // view is a local that is gone by the time of a tap, and it tests that copy before use. The
    // panel is switched off, not destroyed, so the same object can be shown again.
    auto close = [root = view.root] {
        SoundManager::instance().PlayClickSound();
        if (root)
            root->setActive(false);
    };
    view.close.button->onClick.add(close);
    prefabs::image(view.body.get(), "Icon",
                   {.art = icon,
                    .place = {.anchor = prefabs::kLeft, .offset = {70, 0}, .size = {110, 110}},
                    .catchesPointer = false});
    prefabs::roundButton(
        view.body.get(), "OkButton",
        {.art = "button_check",
         .place = {.anchor = prefabs::kRight, .offset = {-70, 0}, .size = {112, 112}},
         .onClick = close});
    return view.root.get();
}

// The scrolled window below the top bar and the content that slides in it.
struct ScrollArea {
    Object* view = nullptr;
    Object* content = nullptr;
};

ScrollArea scrollArea(Object* canvas, bool tablet) {
    ScrollArea area;
    platform::Image* window = prefabs::backdrop(
        canvas, "EpisodesView", {.art = "blank", .color = platform::Color::hex(0xFFFFFF, 0)});
    area.view = &window->object();
    auto* rect = platform::RectTransform::of(*area.view);
    // The negative height is relative to the parent: on a canvas 800 units high the window is 628.
    // Moving its centre down by 86 then puts the top edge 172 below the screen's top and leaves
    // the bottom edge on the screen's bottom.
    rect->sizeDelta = {0, -kTopBar};
    rect->setAnchoredPosition({0, -kTopBar / 2});
    // Clips the tiles to the window, so they do not show behind the top bar as they scroll up.
    area.view->addComponent<platform::RectMask2D>();
    auto* scroll = area.view->addComponent<platform::ScrollRect>();
    // Exactly one axis is open in each shape, and it must match the direction in which the content
    // below is laid out.
    scroll->horizontal = !tablet;
    scroll->vertical = tablet;

    // The 10 is only a starting length along the scrolling axis; fitContent lets the children set
    // the real one. Anchor and pivot share the edge where the list begins, so it grows downwards
    // on a tablet and to the right on a phone.
    platform::LayoutGroup* content =
        tablet ? prefabs::line(
                     area.view, "ShelvesHolder",
                     {.place = {.anchor = prefabs::kTop, .size = {1160, 10}, .pivot = {0.5f, 1}},
                      .axis = platform::LayoutGroup::Axis::Vertical,
                      .spacing = 8,
                      .padding = {.top = 8, .bottom = 24},
                      .fitContent = true})
               : prefabs::line(
                     area.view, "ShelvesHolder",
                     {.place = {.anchor = prefabs::kLeft, .size = {10, 330}, .pivot = {0, 0.5f}},
                      .spacing = 30,
                      .padding = {.left = 44, .right = 44},
                      .fitContent = true});
    area.content = &content->object();
    scroll->setContent(platform::RectTransform::of(*area.content));
    return area;
}

}  // namespace

void buildVideosScene(platform::Scene& scene) {
    // Only the smart scene name selects the phone shape; any other name gets the tablet one.
    const bool tablet = scene.name != Navigator::Scenes::VIDEOS_SCENE_SMART;
    prefabs::camera("Main Camera");
    if (tablet) {
        prefabs::background("videos_wall");
    } else {
        // Phones are up to 2.4 times as wide as they are tall: the wall is drawn
        // larger, its top (the bunting) kept at the top of the screen.
        prefabs::sprite(
            nullptr, "Background",
            {.art = "videos_wall", .size = {24, 15}, .position = {0, -1.7f}, .order = -100});
    }
    auto* manager = Object::create("VideosSceneManager")->addComponent<VideosSceneManager>();

    Object* canvas = &prefabs::canvas("Canvas")->object();
    ScrollArea area = scrollArea(canvas, tablet);
    // Both fields point at the same sliding content, while shelfVisualObject below is the fixed
    // window around it.
    manager->shelvesHolder = area.content;
    manager->listContent = area.content;
    manager->shelfVisualObject = area.view;
    // The templates are functions, not finished objects: each call builds a new element under the
    // holder it is given. All of them are set in both shapes.
    manager->shelfTemplate = [](Object* holder) { return videos::episodeShelf(holder); };
    manager->tileTemplate = [](Object* holder) {
        return videos::episodeTile(holder, videos::kRowTileSize);
    };
    manager->contentTypeSign = [](Object* holder) { return videos::groupSign(holder); };
    manager->tutorialAnimation = videos::favoritesTutorial(canvas);
    auto* tutorialRect = platform::RectTransform::of(*manager->tutorialAnimation);
    // Half the bar's height down, the same shift as the scroll window's.
    tutorialRect->setAnchoredPosition({0, -kTopBar / 2});

    prefabs::backControl(canvas);
    manager->collectionsAdapter = videos::collectionButtons(canvas, {-150, -86});
    manager->adventuresButton = contentTypeButtons(canvas);

    manager->storageError =
        failurePanel(canvas, "StorageErrorPanel", Strings::StringEnum::insufficient_storage_text,
                     "icon_storage_full");
    manager->connectionError =
        failurePanel(canvas, "ConnectionErrorPanel", Strings::StringEnum::no_connection_text,
                     "icon_no_connection");
    manager->serverError = failurePanel(canvas, "ServerErrorPanel",
                                        Strings::StringEnum::server_error, "icon_server_error");
    // Stays last, so the manager already has its holders, templates and panels when it starts
    // work.
    manager->PrefetchStartThumbnails();
}

}  // namespace pomtik::scenes
