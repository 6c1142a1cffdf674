/*
 * Runs the videos scene controller against small made-up catalogs and checks the objects it leaves
 * behind: tiles, shelves, numbered buttons, panels and the current scene. The usual path is boot()
 * with a catalog and a language, then a value for the static currentGroup, then open(), after
 * which shown(), buttonNumbers() and buttonArt() read the result. The group has to be set before
 * open(), because the scene chooses its collection while it starts. Code that reloads the scene
 * replaces the fixture's parts, so a test that wants to watch the old manager keeps its own
 * reference.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "content/FavoritesProvider.h"
#include "platform/core/Input.h"
#include "platform/ui/Button.h"
#include "support/LogLines.h"
#include "videos/AdventuresSign.h"
#include "videos/ContentTypeButton.h"
#include "videos/ContentTypeSign.h"
#include "videos/FavoriteSelectionButtonAdapter.h"
#include "videos/VideosTest.h"

namespace pomtik::test {
namespace {

using ::testing::ElementsAre;
using Rows = std::vector<std::vector<std::string>>;

// A bundle name spells out its place: ps3b is Portuguese, songs, collection 3, second episode.
// Within one language and group the orders run from 1 without gaps, because the scene opens on the
// collection whose number equals the count. The six episodes of ps3 are enough to spill over a
// tablet shelf of four. No entry is in English, which gives the first test its empty case.
const std::vector<CatalogCollection> kCatalog = {
    {"songs", "pt", 1, {"ps1a", "ps1b"}},
    {"songs", "pt", 2, {"ps2a"}},
    {"songs", "pt", 3, {"ps3a", "ps3b", "ps3c", "ps3d", "ps3e", "ps3f"}},
    {"adventures", "pt", 1, {"pa1a"}},
    {"adventures", "pt", 2, {"pa2a", "pa2b"}},
    {"songs", "es", 1, {"es1a"}},
    {"songs", "es", 2, {"es2a", "es2b"}},
    {"adventures", "es", 1, {"ea1a"}},
};

class VideosSceneManagerTest : public VideosTest {};

// Each case boots afresh, so nothing made for one language is left standing for the next. The
// expected tiles in the English case are one empty row, not zero rows, since shown() falls back to
// the holder's own children when it finds no shelf.
TEST_F(VideosSceneManagerTest, TheSceneOpensOnTheHighestCollectionOfTheGroupTheLanguageAllows) {
    struct Case {
        const char* language;
        const char* groupBefore;
        const char* groupShown;
        bool adventuresButton;
        std::vector<std::string> buttons;
        Rows tiles;
    };
    const Case cases[] = {
        // A fresh process in Portuguese opens on the adventures.
        {"pt", "adventures", "adventures", true, {"2", "1"}, {{"pa2a", "pa2b"}}},
        // Elsewhere there are no adventures: songs, without the adventures button.
        {"es", "adventures", "songs", false, {"2", "1"}, {{"es2a", "es2b"}}},
        {"pt",
         "songs",
         "songs",
         true,
         {"3", "2", "1"},
         {{"ps3a", "ps3b", "ps3c", "ps3d"}, {"ps3e", "ps3f"}}},
        {"en", "songs", "songs", false, {}, {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.groupBefore);
        boot(tablet(), c.language, kCatalog);
        VideosSceneManager::currentGroup = c.groupBefore;
        open();
        // Proves that the static instance is the manager built for this case and not one left by
        // the case before.
        EXPECT_EQ(VideosSceneManager::instance.get(), parts.manager.get());
        // In the Spanish case the scene itself rewrites the static group from adventures to songs,
        // so later visits would start from songs too.
        EXPECT_EQ(VideosSceneManager::currentGroup, c.groupShown);
        EXPECT_EQ(parts.adventuresButton->activeSelf(), c.adventuresButton);
        EXPECT_EQ(buttonNumbers(), c.buttons);
        EXPECT_EQ(shown(), c.tiles);
        for (const auto& panel : {parts.storageError, parts.connectionError, parts.serverError})
            EXPECT_FALSE(panel->activeSelf()) << panel->name;
    }
}

TEST_F(VideosSceneManagerTest, NumberedButtonsRunFromTheHighestWhichStartsSelected) {
    boot(tablet(), "pt", kCatalog);
    VideosSceneManager::currentGroup = "songs";
    open();
    // The extra parentheses are needed: the preprocessor splits macro arguments at commas inside
    // braces.
    ASSERT_EQ(buttonNumbers(), (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(buttonArt(3), "selected");
    EXPECT_EQ(buttonArt(2), "unselected");
    EXPECT_EQ(buttonArt(1), "unselected");

    LogLines capture;
    // The list runs from the highest number down, so its last entry is number 1.
    parts.adapter->buttonsList.back()->SwithCollection();  // the button numbered 1
    const std::string log = capture.text();
    EXPECT_NE(log.find("Collection index = 1"), std::string::npos) << log;
    EXPECT_EQ(buttonArt(3), "unselected");
    EXPECT_EQ(buttonArt(1), "selected");
    EXPECT_EQ(shown(), (Rows{{"ps1a", "ps1b"}}));
    // The check above runs before any frame has passed, when replaced shelves may still hang under
    // the holder marked as destroyed; shown() skips those. The frame gives pending removals time
    // to happen, and the result must stay the same.
    harness->frames(1);
    EXPECT_EQ(shown(), (Rows{{"ps1a", "ps1b"}})) << "the collection before is gone";
}

// Spanish songs have two collections, so open() makes two buttons to start from. A count of 1
// returns without touching the list, while a count of 0 empties it. In both cases the button
// objects already under the holder remain, which is why buttonNumbers() still finds two after the
// list is empty.
TEST_F(VideosSceneManagerTest, ASingleCollectionGetsNoButtonsAndNoneLeavesTheListEmpty) {
    boot(tablet(), "es", kCatalog);
    VideosSceneManager::currentGroup = "songs";
    open();
    auto& adapter = *parts.adapter;
    // A copy, not a reference, so that the comparison below is with the list as it stood before
    // init().
    const auto before = adapter.buttonsList;
    ASSERT_EQ(before.size(), 2u);

    adapter.init(1, parts.manager.get());
    EXPECT_EQ(adapter.buttonsList, before) << "one collection leaves the list as it was";
    EXPECT_EQ(buttonNumbers().size(), 2u);

    adapter.init(0, parts.manager.get());
    EXPECT_TRUE(adapter.buttonsList.empty());
    EXPECT_EQ(buttonNumbers().size(), 2u) << "no button is made";
}

// Rank decides the shelf, not the order value itself: the four lowest orders share the first
// shelf, the rest go on the next, and inside a shelf the items keep the sequence they came in. For
// 4, 5, 6, 7, 0, 1 the four lowest are 0, 1, 4 and 5, so the first shelf reads 4, 5, 0, 1 and the
// second 6, 7. Likewise 9 stays on the first shelf beside 0, 2 and 2, because only 30 ranks fifth.
TEST_F(VideosSceneManagerTest, EveryEpisodeStandsOnAShelfWhateverTheNumbering) {
    struct Case {
        const char* numbering;
        std::vector<int> orders;
        std::vector<std::vector<int>> shelves;  // orders, shelf by shelf
    };
    const Case cases[] = {
        {"from 0", {0, 1, 2, 3, 4, 5}, {{0, 1, 2, 3}, {4, 5}}},
        {"from 1, four", {1, 2, 3, 4}, {{1, 2, 3, 4}}},
        {"from 1, six", {1, 2, 3, 4, 5, 6}, {{1, 2, 3, 4}, {5, 6}}},
        {"a shelf keeps the item order", {3, 1, 2, 0, 4}, {{3, 1, 2, 0}, {4}}},
        {"gaps and repeats", {0, 9, 2, 2, 30}, {{0, 9, 2, 2}, {30}}},
        {"later items with low orders", {4, 5, 6, 7, 0, 1}, {{4, 5, 0, 1}, {6, 7}}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbering);
        VideoList items;
        for (int order : c.orders) {
            items.push_back(std::make_shared<Video>());
            items.back()->order = order;
        }
        std::vector<std::vector<int>> shelves;
        for (const VideoList& shelf : VideosSceneManager::ShelvesOf(items)) {
            shelves.emplace_back();
            for (const auto& video : shelf)
                shelves.back().push_back(video->order);
        }
        EXPECT_EQ(shelves, c.shelves);
    }
}

TEST_F(VideosSceneManagerTest, ALongCollectionHasTilesOnlyOnTheShelvesNearTheView) {
    CatalogCollection longOne{"adventures", "pt", 1, {}};
    // 400 episodes at four to a shelf make the 100 shelves expected below, and shelf n starts with
    // episode 4n.
    for (int i = 0; i < 400; ++i)
        longOne.bundles.push_back("e" + std::to_string(i));
    // Has to be set before open(), because build() reads it while the scene loads. Without it the
    // objects get no sizes, and there is no view for a shelf to be near to.
    placed = true;
    boot(tablet(), "pt", {longOne});
    open();
    // Shelf by shelf, whether it holds its tiles.
    auto filled = [&] {
        std::vector<bool> made;
        for (const auto& row : shown())
            made.push_back(!row.empty());
        return made;
    };
    std::vector<bool> made = filled();
    ASSERT_EQ(made.size(), 100u) << "every shelf stands, so the list scrolls its whole length";
    EXPECT_EQ(shown()[0], (std::vector<std::string>{"e0", "e1", "e2", "e3"}));
    EXPECT_TRUE(made[1]) << "in view";
    // A shelf takes 296 plus 28 of spacing, 324 in all. The view is 600 high, so shelves 0 and 1
    // show, and another 600 ahead reaches shelves 2 and 3. That makes four, and the limit of 6
    // leaves some slack.
    EXPECT_LE(std::count(made.begin(), made.end(), true), 6) << "a view's height ahead at most";
    EXPECT_FALSE(made[99]);

    // Scrolled fifty shelves on: the shelves there have their tiles, the first
    // ones let theirs go.
    auto* content = platform::RectTransform::of(*parts.holder);
    // Moving the content up by 50 times 324, or 16200, brings the top of shelf 50 to the top of
    // the view. Its first episode is then number 200.
    content->setAnchoredPosition({0, 50 * (296 + 28)});
    harness->frames(2);
    made = filled();
    EXPECT_EQ(shown()[50], (std::vector<std::string>{"e200", "e201", "e202", "e203"}));
    EXPECT_FALSE(made[0]);
    EXPECT_FALSE(made[99]);
    // The limit is higher than at the top of the list because there are now shelves above the view
    // as well, and those nearby may hold tiles too.
    EXPECT_LE(std::count(made.begin(), made.end(), true), 10);

    // And back: the first shelf is made again, its tiles in their order.
    content->setAnchoredPosition({0, 0});
    harness->frames(2);
    EXPECT_EQ(shown()[0], (std::vector<std::string>{"e0", "e1", "e2", "e3"}));
    EXPECT_TRUE(filled()[1]);
    EXPECT_FALSE(filled()[50]);
}

// open() asks for the tablet scene by name, and on a phone screen the navigator lands on the other
// one. There the tiles hang directly in the holder, with no shelves between, so shown() gives a
// single row led by the sign, and six episodes do not wrap after four.
TEST_F(VideosSceneManagerTest, APhoneRowStartsWithTheSignAndHoldsTheWholeCollection) {
    boot(phone(), "pt", kCatalog);
    VideosSceneManager::currentGroup = "songs";
    open();
    EXPECT_EQ(active(), Scenes::VIDEOS_SCENE_SMART);
    EXPECT_EQ(shown(), (Rows{{"Sign", "ps3a", "ps3b", "ps3c", "ps3d", "ps3e", "ps3f"}}));
}

// Count and numbering disagree here: three entries carry the orders 2, 2 and 5. The buttons follow
// the count and read 3, 2, 1, while tiles follow the order field, so number 3 finds nothing.
// Number 2 matches twice and the first entry wins. A later load without a match must also clear
// the tiles shown before it.
TEST_F(VideosSceneManagerTest, ABrokenNumberingShowsTheFirstMatchOrNothing) {
    boot(
        tablet(), "pt",
        {{"songs", "pt", 2, {"first"}}, {"songs", "pt", 2, {"second"}}, {"songs", "pt", 5, {"x"}}});
    VideosSceneManager::currentGroup = "songs";
    open();  // three collections: number 3 is missing
    EXPECT_EQ(shown(), Rows{{}});
    EXPECT_EQ(buttonNumbers(), (std::vector<std::string>{"3", "2", "1"}));

    parts.manager->LoadCollection(2, "songs");
    EXPECT_EQ(shown(), (Rows{{"first"}}));
    parts.manager->LoadCollection(4, "adventures");
    EXPECT_EQ(shown(), Rows{{}});
}

// The favourites are added in a mixed sequence to show that the catalog decides the order on
// screen. The Spanish one is dropped because the language is Portuguese.
TEST_F(VideosSceneManagerTest, TheFavoritesViewShowsNumberedCopiesOfTheFavoritesInCatalogOrder) {
    boot(tablet(), "pt", kCatalog);
    // The user exists only once boot() has called UpdateUser(), and the favourites must be in
    // place before open() collects them.
    User& user = *UserManager::instance().user;
    for (const char* id : {"pa2b-id", "ps1a-id", "ps3f-id", "ps3b-id", "es1a-id"})
        user.AddToFavorites(id);
    VideosSceneManager::currentGroup = "favorites";
    open();
    // Four favourites of the language, on one tablet shelf.
    EXPECT_EQ(shown(), (Rows{{"ps1a", "ps3b", "ps3f", "pa2b"}}));
    EXPECT_EQ(buttonNumbers(), std::vector<std::string>{});
    EXPECT_FALSE(parts.tutorial->activeSelf());
    EXPECT_TRUE(parts.shelfVisual->activeSelf());

    ASSERT_EQ(parts.manager->languageFilteredCollectionsList.size(), 1u);
    const auto& favorites = parts.manager->languageFilteredCollectionsList[0];
    EXPECT_EQ(favorites->group, "favorites");
    EXPECT_EQ(favorites->order, 1);
    std::vector<int> orders;
    for (const auto& copy : favorites->items) {
        // The copies are numbered anew from 1. In the catalog these four have the orders 0, 1, 5
        // and 1, which would not give a usable sequence.
        orders.push_back(copy->order);
        EXPECT_TRUE(copy->collection.expired()) << copy->bundle;
        EXPECT_TRUE(copy->isFavorite);
    }
    EXPECT_THAT(orders, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(FavoritesProvider::instance().videosList().get(), &favorites->items)
        << "the playlist walks the very list on show";
    // The catalog's own videos carry the flag too.
    EXPECT_TRUE((*provider->collectionsList())[0]->items[0]->isFavorite);
}

// An empty favourites view must not register its empty list. The final check compares the shared
// pointers, so it passes only if the very same list is still registered.
TEST_F(VideosSceneManagerTest, NoFavoritesShowTheTutorialAndKeepTheFormerPlaylist) {
    boot(tablet(), "pt", kCatalog);
    auto former = std::make_shared<VideoList>(VideoList{std::make_shared<Video>()});
    FavoritesProvider::instance().RegisterVideos(former);
    VideosSceneManager::currentGroup = "favorites";
    open();
    EXPECT_TRUE(parts.tutorial->activeSelf());
    EXPECT_FALSE(parts.shelfVisual->activeSelf());
    EXPECT_EQ(shown(), (Rows{{}}));
    EXPECT_EQ(FavoritesProvider::instance().videosList(), former);
}

TEST_F(VideosSceneManagerTest, TheBackKeyLeadsHomeUnlessNavigationIsLocked) {
    boot(tablet(), "pt", kCatalog);
    open();
    parts.manager->setNavigationLocked(true);
    EXPECT_TRUE(parts.manager->navigationLocked());
    platform::Input::pressBack();
    // The same three frames are allowed in both halves, so the locked half had as much time to
    // leave as the unlocked half needs.
    harness->frames(3);
    EXPECT_EQ(active(), Scenes::VIDEOS_SCENE);

    parts.manager->setNavigationLocked(false);
    platform::Input::pressBack();
    harness->frames(3);
    EXPECT_EQ(active(), Scenes::HOME_SCENE);
}

TEST_F(VideosSceneManagerTest, PanelsOnlyEverShow) {
    boot(tablet(), "pt", kCatalog);
    open();
    auto& manager = *parts.manager;
    manager.DisplayStorageError();
    // The repeated call shows that displaying does not toggle: a second call must leave the panel
    // on. The later calls show that one panel does not hide another.
    manager.DisplayStorageError();
    EXPECT_TRUE(parts.storageError->activeSelf());
    EXPECT_FALSE(parts.serverError->activeSelf());
    manager.DisplayServerError();
    manager.DisplayConnectionError();
    harness->frames(2);
    for (const auto& panel : {parts.storageError, parts.connectionError, parts.serverError})
        EXPECT_TRUE(panel->activeSelf()) << panel->name;
}

TEST_F(VideosSceneManagerTest, GroupButtonsSwitchByReloadingAndOnlyTheSignOfTheGroupStays) {
    boot(tablet(), "pt", kCatalog);
    open();  // adventures
    // References are held instead of plain pointers because they test false once their object is
    // destroyed, which is how a removed sign is recognised below.
    struct Made {
        platform::Ref<ContentTypeButton> button;
        platform::Ref<Object> sign;
    };
    std::map<std::string, Made> made;
    for (const char* group : {"songs", "adventures", "favorites"}) {
        Object* o = Object::create(std::string(group) + "Button");
        // The plain picture is set before the first frame, so that the buttons of the other groups
        // can be seen to keep it.
        o->addComponent<platform::Image>()->setArt("plain");
        o->addComponent<platform::Button>();
        auto* button = o->addComponent<ContentTypeButton>();
        button->group = group;
        button->activeSprite = "marked";
        Object* sign = Object::create(std::string(group) + "Sign");
        sign->addComponent<ContentTypeSign>()->group = group;
        made[group] = {button, sign};
    }
    harness->frames(2);
    for (const auto& [group, m] : made) {
        const bool onShow = group == "adventures";
        EXPECT_EQ(m.button->active, !onShow) << group;
        EXPECT_EQ(m.button->object().getComponent<platform::Image>()->art(),
                  onShow ? "marked" : "plain")
            << group;
        EXPECT_EQ(m.button->object().getComponent<platform::Button>()->isSelected(), onShow)
            << group;
        EXPECT_EQ(static_cast<bool>(m.sign), onShow) << group;
    }

    // The button of the group on show does nothing.
    const auto manager = parts.manager;
    made["adventures"].button->SwitchType();
    harness->frames(2);
    EXPECT_EQ(VideosSceneManager::currentGroup, "adventures");
    EXPECT_TRUE(manager) << "no reload";

    made["songs"].button->SwitchType();
    harness->frames(2);
    EXPECT_EQ(VideosSceneManager::currentGroup, "songs");
    EXPECT_FALSE(manager) << "the scene was loaded anew";
    // This reads the newly built scene, since the reload has refilled parts.
    EXPECT_EQ(shown(), (Rows{{"ps3a", "ps3b", "ps3c", "ps3d"}, {"ps3e", "ps3f"}}));

    // A sign elsewhere in the app makes the next visit open on the adventures.
    Object::create("Sign")->addComponent<AdventuresSign>()->SetAdventures();
    EXPECT_EQ(VideosSceneManager::currentGroup, "adventures");
}

// Only boot() is called, so no videos scene is built and the button stands alone. Its picture
// before the first frame becomes the unselected one. Selecting swaps the picture without running
// the action, so the count is exactly 1 after SwithCollection().
TEST_F(VideosSceneManagerTest, TheFavoritesButtonOnlySwapsItsPictureAndRunsItsAction) {
    boot(tablet(), "pt", kCatalog);
    Object* o = Object::create("FavoriteButton");
    o->addComponent<platform::Image>()->setArt("plain");
    auto* button = o->addComponent<FavoriteSelectionButtonAdapter>();
    button->activeSprite = "marked";
    int clicks = 0;
    button->init(7, true, nullptr, [&] { ++clicks; });
    harness->frames(1);
    EXPECT_EQ(button->unselectedSprite, "plain");
    button->Select();
    EXPECT_EQ(o->getComponent<platform::Image>()->art(), "marked");
    button->SwithCollection();
    EXPECT_EQ(clicks, 1);
    button->Unselect();
    EXPECT_EQ(o->getComponent<platform::Image>()->art(), "plain");
}

}  // namespace
}  // namespace pomtik::test
