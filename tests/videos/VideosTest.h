/*
 * Builds a videos scene out of bare objects for tests and reads back what the controller did with
 * them. boot() writes the catalog as JSON into a temporary resource directory, starts a new
 * harness and registers build() as the maker of the scene. open() navigates there, which runs
 * build() and fills parts, and then lets two frames pass. The reading helpers go through parts, so
 * they need open() first. Each load of the scene replaces parts with the new objects.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/LocalInAppsProvider.h"
#include "content/UserManager.h"
#include "content/VideoDownloader.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Services.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "support/Harness.h"
#include "support/TempDir.h"
#include "videos/CollectionSelectionButtonAdapter.h"
#include "videos/CollectionsAdapter.h"
#include "videos/ListVideoView.h"
#include "videos/ShelfObjectAdapter.h"
#include "videos/VideosSceneManager.h"

namespace pomtik::test {

using platform::Object;
using Scenes = Navigator::Scenes;

// One collection of the test catalog, its episodes numbered from `firstOrder`.
struct CatalogCollection {
    std::string group;
    std::string language;
    int order = 1;
    std::vector<std::string> bundles;
    // Episode i gets firstOrder + i, so the default numbers three episodes 0, 1, 2.
    int firstOrder = 0;
    // The default points at the machine itself, so a test that sets no prefix does not depend on
    // an outside server.
    std::string urlPrefix = "http://127.0.0.1:9/videos";
    // Names taken from bundles whose episodes are marked as embedded. A name that is not in
    // bundles has no effect.
    std::vector<std::string> embedded{};
};

// Ids and names are derived from the fields: collection 3 of Portuguese songs gets the id
// pt-songs-3, and bundle ps3b becomes the episode ps3b-id named Episode ps3b. Two entries with the
// same language, group and order therefore share an id. Strings are pasted in without escaping, so
// they must hold no quotes or backslashes. An empty catalog gives an empty array.
inline std::string catalogJson(const std::vector<CatalogCollection>& collections) {
    std::string json = "[";
    for (size_t c = 0; c < collections.size(); ++c) {
        const auto& col = collections[c];
        // The comma goes before each entry except the first, because JSON allows none after the
        // last. The episodes below do the same.
        json += c ? "," : "";
        json += R"({"group": ")" + col.group + R"(", "id": ")" + col.language + "-" + col.group +
                "-" + std::to_string(col.order) + R"(", "name": "N", "urlPrefix": ")" +
                col.urlPrefix + R"(", "language": ")" + col.language + R"(", "order": )" +
                std::to_string(col.order) + R"(, "items": [)";
        for (size_t i = 0; i < col.bundles.size(); ++i) {
            const std::string& b = col.bundles[i];
            bool embedded =
                std::find(col.embedded.begin(), col.embedded.end(), b) != col.embedded.end();
            json += i ? "," : "";
            json += R"({"id": ")" + b + R"(-id", "name": "Episode )" + b + R"(", "bundle": ")" + b +
                    R"(", "order": )" + std::to_string(col.firstOrder + static_cast<int>(i)) +
                    R"(, "assets": ")" + b + R"(", "embedded": )" + (embedded ? "true" : "false") +
                    "}";
        }
        json += "]}";
    }
    return json + "]";
}

// The videos scene with bare objects in place of the authored art: every part
// the controller drives is there, so what it does can be read off the objects.
class VideosTest : public ::testing::Test {
  protected:
    // build() fills this by position, so the field order here must match the list at its end.
    // Several neighbours have the same type, and a swapped pair would compile without complaint.
    struct Parts {
        platform::Ref<VideosSceneManager> manager;
        platform::Ref<Object> holder, adventuresButton, tutorial, shelfVisual;
        platform::Ref<Object> storageError, connectionError, serverError;
        platform::Ref<CollectionsAdapter> adapter;
        platform::Ref<Object> buttons;
    };

    // May be called repeatedly within one test, each call starting over with a new harness and
    // provider. It returns nothing because the ASSERT macros need a void function; when one fails
    // it leaves boot(), not the calling test.
    void boot(Harness::Options options, const std::string& language,
              const std::vector<CatalogCollection>& catalog) {
        provider.reset();
        harness.reset();
        platform::resetServices();  // a fresh process
        harness = std::make_unique<Harness>(options);
        platform::Resources::setRoot(resources.str());
        // The temporary directory belongs to the fixture and serves each boot() of a test, so this
        // directory may already exist.
        ASSERT_TRUE(platform::createDirectory(resources.file("ExternalAssets")));
        ASSERT_TRUE(platform::writeFile(resources.file("ExternalAssets/test_catalog.json"),
                                        catalogJson(catalog)));
        provider = std::make_unique<LocalInAppsProvider>();
        // Relative to the resource root and without the .json ending of the file written above.
        provider->inAppsJsonPath = "ExternalAssets/test_catalog";
        ProjectManager::setCurrentLanguage(language);
        UserManager::instance().UpdateUser();
        auto& scenes = platform::SceneManager::instance();
        // The tablet and the phone scene share one builder, so what differs between them in a test
        // comes from the controller.
        for (const char* name : {Scenes::VIDEOS_SCENE, Scenes::VIDEOS_SCENE_SMART})
            scenes.registerScene(name, [this](platform::Scene&) { build(); });
        // Empty scenes, so that navigating away from the videos has somewhere to land.
        for (const char* name :
             {Scenes::HOME_SCENE, Scenes::HOME_SCENE_SMART, Scenes::VIDEO_PLAYER_SCENE})
            scenes.registerScene(name, [](platform::Scene&) {});
    }
    // Left to themselves, the members would be destroyed in reverse order of declaration, the
    // provider before the harness. Here the harness goes first.
    void TearDown() override {
        harness.reset();
        provider.reset();
    }

    // Opens the videos scene and runs its start.
    void open() {
        Navigator::Navigate(Scenes::VIDEOS_SCENE);
        harness->frames(2);
    }
    static std::string active() { return platform::SceneManager::instance().activeSceneName(); }

    // Static, so that its address can serve as a tile template without a fixture. The heart and
    // the bar start hidden, which means that seeing either of them later is the work of the code
    // under test. The scene gives the tile its Episode_ name, by which shown() and tile() find it.
    static ListVideoView* bareTile(Object* holder) {
        Object* tile = Object::create("Tile", holder);
        auto* view = tile->addComponent<ListVideoView>();
        view->text = Object::create("Title", tile)->addComponent<platform::Text>();
        view->download = Object::create("Download", tile);
        view->favoriteImage = Object::create("Heart", tile);
        view->downloadProgress = Object::create("Bar", tile)->addComponent<platform::Slider>();
        view->favoriteImage->setActive(false);
        view->downloadProgress->object().setActive(false);
        return view;
    }

    void build() {
        auto* manager = Object::create("Manager")->addComponent<VideosSceneManager>();
        // The fixture keeps ownership of the provider; the manager gets a plain pointer.
        manager->inAppsProvider = provider.get();
        manager->shelfVisualObject = Object::create("ShelfVisual");
        Object* holder =
            Object::create("Holder", placed ? manager->shelfVisualObject.get() : nullptr);
        if (placed) {
            // A view of the scene's size and place, its shelves stacked in it.
            auto* view = manager->shelfVisualObject->addComponent<platform::RectTransform>();
            // Anchors and pivot sit at the upper left, so a y of -200 means 200 below the top.
            // With a height of 600 the view ends at the lower edge of the 800 high tablet screen.
            view->anchorMin = view->anchorMax = {0, 1};
            view->pivot = {0, 1};
            view->setSize({1280, 600});
            view->setAnchoredPosition({0, -200});
            auto* content = holder->addComponent<platform::RectTransform>();
            content->anchorMin = content->anchorMax = {0, 1};
            content->pivot = {0, 1};
            content->setSize({1160, 0});
            auto* stack =
                holder->addComponent<platform::LayoutGroup>(platform::LayoutGroup::Axis::Vertical);
            // With the shelf height of 296 below, this puts a new shelf every 324. The scrolling
            // test computes with the same two numbers, so change them together.
            stack->spacing = 28;
            stack->fitContent = true;
        }
        manager->shelvesHolder = holder;
        manager->listContent = holder;
        // Runs whenever the manager needs a shelf. The shelf is its own tile holder, so its direct
        // children are the episodes, and shown() recognises it by the name EpisodeShelf.
        manager->shelfTemplate = [this](Object* h) {
            Object* shelf = Object::create("EpisodeShelf", h);
            if (placed)
                shelf->addComponent<platform::RectTransform>()->setSize({1160, 296});
            auto* adapter = shelf->addComponent<ShelfObjectAdapter>();
            adapter->videosHolder = shelf;
            adapter->tileTemplate = &bareTile;
            return adapter;
        };
        // For tiles placed straight into the holder, as in the phone row; shelves get their
        // template above.
        manager->tileTemplate = &bareTile;
        manager->contentTypeSign = [](Object* h) { return Object::create("Sign", h); };
        Object* buttons = Object::create("Buttons");
        auto* adapter = buttons->addComponent<CollectionsAdapter>();
        adapter->collectionsButtonsHolder = buttons;
        adapter->buttonTemplate = [](Object* h) -> ICollectionButton* {
            Object* button = Object::create("Button", h);
            // Has to differ from activeSprite, or buttonArt() could not tell a selected button
            // from the others.
            button->addComponent<platform::Image>()->setArt("unselected");
            Object::create("Number", button);
            auto* numbered = button->addComponent<CollectionSelectionButtonAdapter>();
            numbered->text = button->find("Number")->addComponent<platform::Text>();
            numbered->activeSprite = "selected";
            return numbered;
        };
        manager->collectionsAdapter = adapter;
        manager->adventuresButton = Object::create("AdventuresButton");
        manager->tutorialAnimation = Object::create("Tutorial");
        // Starts hidden, so a visible tutorial was switched on by the controller. The error panels
        // below are not switched off here, though they are expected to be off after open().
        manager->tutorialAnimation->setActive(false);
        manager->storageError = Object::create("StorageError");
        manager->connectionError = Object::create("ConnectionError");
        manager->serverError = Object::create("ServerError");
        parts = {manager,
                 holder,
                 manager->adventuresButton,
                 manager->tutorialAnimation,
                 manager->shelfVisualObject,
                 manager->storageError,
                 manager->connectionError,
                 manager->serverError,
                 adapter,
                 buttons};
    }

    // The episodes on show, shelf by shelf on a tablet (a phone's row is one
    // "shelf" that starts with the sign).
    std::vector<std::vector<std::string>> shown() const {
        // Destroyed children are skipped because they can still be listed under their parent until
        // a later frame. Whether an object is active is not looked at.
        std::vector<std::vector<std::string>> rows;
        auto episodes = [](const Object& parent) {
            std::vector<std::string> names;
            for (const auto& child : parent.children())
                if (!child->destroyed())
                    names.push_back(child->name.rfind("Episode_", 0) == 0 ? child->name.substr(8)
                                                                          : child->name);
            return names;
        };
        bool shelves = false;
        for (const auto& child : parts.holder->children())
            if (!child->destroyed() && child->name == "EpisodeShelf") {
                rows.push_back(episodes(*child));
                shelves = true;
            }
        // Without a shelf the holder itself counts as the one row. An empty scene therefore gives
        // one empty row, never an empty list.
        if (!shelves)
            rows.push_back(episodes(*parts.holder));
        return rows;
    }
    // Gives null when no tile of that name is found, for instance because its shelf is far from
    // the view and has none.
    ListVideoView* tile(const std::string& bundle) const {
        Object* o = parts.holder->findDeep("Episode_" + bundle);
        return o ? o->getComponent<ListVideoView>() : nullptr;
    }
    // Reads the objects under the holder, not the adapter's list, so a button dropped from the
    // list but still standing is counted.
    std::vector<std::string> buttonNumbers() const {
        std::vector<std::string> numbers;
        for (const auto& child : parts.buttons->children())
            if (!child->destroyed())
                numbers.push_back(child->find("Number")->getComponent<platform::Text>()->text);
        return numbers;
    }
    std::string buttonArt(int number) const {
        Object* o = parts.buttons->find("CollectionButton" + std::to_string(number));
        // A missing button gives a readable word, so the comparison fails with a clear message
        // instead of a crash.
        return o ? o->getComponent<platform::Image>()->art() : "(none)";
    }

    // The parts have a tablet scene's places and sizes on screen.
    bool placed = false;
    TempDir resources;
    std::unique_ptr<Harness> harness;
    std::unique_ptr<LocalInAppsProvider> provider;
    Parts parts;
};

inline Harness::Options screen(int width, int height, long freeMb = 10000, bool offline = false) {
    Harness::Options o;
    o.width = width;
    o.height = height;
    o.freeMb = freeMb;
    o.offline = offline;
    return o;
}
// Tablet and phone have the same width here, so the height alone makes the navigator choose
// between the two scenes.
inline Harness::Options tablet() {
    return screen(1280, 800);
}
inline Harness::Options phone() {
    return screen(1280, 720);
}

}  // namespace pomtik::test
