/*
 * Runs the videos scene: Start gathers the collections for the language and group on show and
 * opens one, and Update then makes and drops tiles as the view scrolls. Favourite marks are put on
 * the catalog's own videos first, and the favourites view is built from them as one collection of
 * copies. LoadCollection clears the holder, then makes tiles directly on a phone, or bare shelves
 * on a tablet for FillShelvesNearView to fill. PrefetchStartThumbnails repeats the choice Start
 * makes, so the two must change together.
 */
#include "videos/VideosSceneManager.h"

#include <utility>

#include <algorithm>
#include <numeric>

#include "content/FavoritesProvider.h"
#include "content/InAppsFactory.h"
#include "content/UserManager.h"
#include "content/VideoFactory.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "shell/Navigator.h"
#include "shell/ProjectManager.h"
#include "shell/SoundManager.h"
#include "videos/CollectionsAdapter.h"
#include "videos/ListVideoView.h"
#include "videos/ShelfObjectAdapter.h"

namespace pomtik {

namespace {
constexpr const char* kFavorites = "favorites";
constexpr const char* kSongs = "songs";
constexpr const char* kPortuguese = "pt";
constexpr const char* kFixedShelf = "Shelf";
constexpr const char* kFirstGroup = "adventures";
// As many as two shelves show when the scene opens.
constexpr size_t kStartThumbnails = 2 * VideosSceneManager::EPISODES_PER_SHELF;
}  // namespace

std::string VideosSceneManager::currentGroup = kFirstGroup;
platform::Ref<VideosSceneManager>& VideosSceneManager::instance =
    platform::live<VideosSceneManager>();
bool VideosSceneManager::serverErrorOnStart = false;
static const platform::ResetStep firstGroup([] {
    VideosSceneManager::currentGroup = kFirstGroup;
    VideosSceneManager::serverErrorOnStart = false;
});

IInAppsProvider& VideosSceneManager::catalog() const {
    return inAppsProvider ? *inAppsProvider : InAppsFactory::GetInappsProvider();
}

void VideosSceneManager::Start() {
    instance = this;
    for (const auto& panel : {storageError, connectionError, serverError})
        if (panel)
            panel->setActive(false);

    const auto collections = catalog().collectionsList();
    // A missing list counts as an empty one, so the scene still starts, with no collection to
    // show.
    const CollectionList all = collections ? *collections : CollectionList{};
    const std::string language = ProjectManager::currentLanguage();
    // The adventures button is shown for Portuguese alone, so in another language any group but
    // the favourites gives way to the songs. The static itself is changed, so whoever reads
    // currentGroup later sees the same group.
    if (language != kPortuguese && currentGroup != kFavorites)
        currentGroup = kSongs;

    // Has to run before ShowFavorites, which picks its videos by the mark set here.
    MarkFavorites(all, language);
    if (adventuresButton)
        adventuresButton->setActive(language == kPortuguese);

    if (currentGroup == kFavorites) {
        ShowFavorites(all, language);
    } else {
        languageFilteredCollectionsList.clear();
        for (const auto& collection : all)
            if (collection && collection->language == language && collection->group == currentGroup)
                languageFilteredCollectionsList.push_back(collection);
        // The collections gathered above are what this start shows; nothing here waits for what
        // the refresh brings.
        catalog().RefreshList();
    }

    // The count doubles as the number of the collection to open: with five collections numbered 1
    // to 5, number 5 opens. The favourites are a single collection of order 1, so the same rule
    // finds them.
    const int count = static_cast<int>(languageFilteredCollectionsList.size());
    if (collectionsAdapter)
        collectionsAdapter->init(count, this);
    LoadCollection(count, currentGroup);
    SoundManager::instance().PlayBackgroundMusic();
    // Reading the flag clears it in the same step. The panel is raised this late because the top
    // of Start hides all three.
    if (std::exchange(serverErrorOnStart, false))
        DisplayServerError();
}

void VideosSceneManager::PrefetchStartThumbnails() {
    // The collection Start opens on: the last of the group's, in the
    // language on show.
    const std::string language = ProjectManager::currentLanguage();
    std::string group = currentGroup;
    // The favourites collection does not exist until Start builds it, so there is nothing to look
    // up yet.
    if (group == kFavorites)
        return;
    if (language != kPortuguese)
        group = kSongs;
    const auto collections = catalog().collectionsList();
    if (!collections)
        return;
    int count = 0;
    for (const auto& collection : *collections)
        count += collection && collection->language == language && collection->group == group;
    const auto found =
        std::find_if(collections->begin(), collections->end(), [&](const auto& collection) {
            return collection && collection->language == language && collection->group == group &&
                   collection->order == count;
        });
    if (found == collections->end())
        return;
    IVideoImageProvider& pictures = VideoFactory::GetImageProvider();
    // The answers may come after the scene is gone, so they hold a reference that can turn empty
    // rather than the bare pointer.
    platform::Ref<VideosSceneManager> self = this;
    size_t asked = 0;
    for (const VideoList& shelf : ShelvesOf((*found)->items)) {
        for (const auto& video : shelf) {
            // The test uses the count before this video: with two shelves of four, eight are asked
            // for and the ninth ends the walk. ShelvesOf has already left out null videos, so the
            // asset can be read unchecked.
            if (asked++ == kStartThumbnails)
                return;
            pictures.ProvideTextureLater(video->asset, {}, [self](platform::TexturePtr texture) {
                if (VideosSceneManager* scene = self.get(); scene && texture)
                    scene->startThumbnails_.push_back(std::move(texture));
            });
        }
    }
}

// Only sets marks: a video whose id is not among the user's favourites keeps the mark it had.
void VideosSceneManager::MarkFavorites(const CollectionList& collections,
                                       const std::string& language) {
    const auto& favorites = UserManager::instance().user->favoriteEpisodes;
    for (const auto& collection : collections) {
        if (!collection || collection->language != language)
            continue;
        for (const auto& video : collection->items)
            if (video && favorites.contains(video->id))
                video->isFavorite = true;
    }
}

void VideosSceneManager::ShowFavorites(const CollectionList& collections,
                                       const std::string& language) {
    auto favorites = std::make_shared<Collection>();
    favorites->group = kFavorites;
    favorites->order = 1;
    int order = 1;
    for (const auto& collection : collections) {
        if (!collection || collection->language != language)
            continue;
        for (const auto& video : collection->items) {
            if (!video || !video->isFavorite)
                continue;
            // Favourites from several collections may share order values, so each copy gets a new
            // one in walking order: two from the first collection and one from the next become 1,
            // 2 and 3. Renumbering the catalog's own videos would move them in their own
            // collections.
            auto copy = std::make_shared<Video>();
            copy->id = video->id;
            copy->name = video->name;
            copy->bundle = video->bundle;
            copy->asset = video->asset;
            copy->isEmbedded = video->isEmbedded;
            copy->isDownloaded = video->isDownloaded;
            copy->isFavorite = video->isFavorite;
            copy->order = order++;
            favorites->items.push_back(copy);
        }
    }
    languageFilteredCollectionsList = {favorites};
    if (!favorites->items.empty()) {
        // The playlist walks the very list the view shows.
        FavoritesProvider::instance().RegisterVideos(
            std::shared_ptr<VideoList>(favorites, &favorites->items));
        return;
    }
    // With no favourites the tutorial takes the shelf's place. The empty collection stays in the
    // list, so Start still counts one.
    if (tutorialAnimation)
        tutorialAnimation->setActive(true);
    if (shelfVisualObject)
        shelfVisualObject->setActive(false);
}

void VideosSceneManager::Update() {
    FillShelvesNearView();
    // The lock holds back only the way out of the scene; the shelves go on following the scroll.
    if (!navigationLocked_)
        Navigator::HandleBack(&Navigator::NavigateBack);
}

void VideosSceneManager::ClearHolder(bool tablet) {
    // Forgotten before their objects are destroyed, so FillShelvesNearView no longer visits
    // shelves on their way out.
    shelves_.clear();
    if (!shelvesHolder)
        return;
    for (const auto& child : shelvesHolder->children()) {
        if (child->name != kFixedShelf) {
            // Hidden at once, so the row does not lay out a collection that
            // is on its way out for the rest of the frame.
            child->setActive(false);
            platform::Object::Destroy(child.get());
        }
    }
    // Shelves scroll up and down and the phone row sideways, so only the scrolled axis goes back
    // to 0 and the other keeps its value.
    if (platform::Object* content = listContent.get())
        content->localPosition = tablet ? platform::Vec2{content->localPosition.x, 0}
                                        : platform::Vec2{0, content->localPosition.y};
}

ListVideoView* VideosSceneManager::AddTile(platform::Object* holder,
                                           const std::shared_ptr<Video>& video) {
    ListVideoView* tile = tileTemplate ? tileTemplate(holder) : nullptr;
    if (tile) {
        tile->inAppsProvider = inAppsProvider;
        tile->Init(video);
    }
    return tile;
}

void VideosSceneManager::LoadCollection(int collectionIndex, const std::string& group) {
    const bool tablet = Navigator::IsTablet();
    ClearHolder(tablet);

    // The catalog numbers each group's collections once; should it not, the
    // first collection with the number is shown, and nothing when none has it.
    auto found = std::find_if(languageFilteredCollectionsList.begin(),
                              languageFilteredCollectionsList.end(), [&](const auto& collection) {
                                  return collection && collection->group == group &&
                                         collection->order == collectionIndex;
                              });
    if (found == languageFilteredCollectionsList.end() || !shelvesHolder)
        return;
    const Collection& collection = **found;

    if (!tablet) {
        if (contentTypeSign)
            contentTypeSign(shelvesHolder.get());
        for (const auto& video : collection.items)
            if (video)
                AddTile(shelvesHolder.get(), video);
        return;
    }
    if (!shelfTemplate)
        return;
    for (const VideoList& videos : ShelvesOf(collection.items)) {
        if (ShelfObjectAdapter* shelf = shelfTemplate(shelvesHolder.get())) {
            shelf->inAppsProvider = inAppsProvider;
            // The shelf only keeps its episodes here; whether it gets tiles depends on its
            // distance from the view, which is known after the layout below.
            shelf->Init(videos, false);
            shelves_.emplace_back(shelf);
        }
    }
    // The shelves' places are known before the frame's layout runs, so the
    // first frame already shows the tiles in view.
    if (auto* layout = shelvesHolder->getComponent<platform::LayoutGroup>())
        layout->apply();
    FillShelvesNearView();
}

void VideosSceneManager::FillShelvesNearView() {
    if (shelves_.empty())
        return;
    const platform::RectTransform* view =
        shelfVisualObject ? platform::RectTransform::of(*shelfVisualObject) : nullptr;
    // A collection of a thousand episodes would otherwise make a thousand
    // tiles and decode a thousand thumbnails at once: tiles are made a view's
    // height before they scroll in and let go of two views' height after they
    // scroll out, so a shelf at the edge is not made and dropped back and forth.
    // Their thumbnails are decoded in the background from two views' height
    // away, so the frame that makes the tiles finds them ready.
    const platform::Rect shown = view ? view->screenRect() : platform::Rect{};
    for (const auto& ref : shelves_) {
        ShelfObjectAdapter* shelf = ref.get();
        if (!shelf)
            continue;
        const platform::RectTransform* place = platform::RectTransform::of(shelf->object());
        // Without a view, a place or a height no distance can be measured, so the shelf is filled
        // rather than left blank.
        if (!view || !place || shown.h <= 0) {
            shelf->Fill();
            continue;
        }
        const platform::Rect r = place->screenRect();
        const float above = shown.y - (r.y + r.h);  // > 0: wholly above the view
        const float below = r.y - (shown.y + shown.h);
        // Negative while the shelf overlaps the view, since both distances are. With a view at 0
        // and 800 high, a shelf starting at 1200 is 400 away and is filled, one at 2000 is 1200
        // away and only prefetches, and one at 3000 is 2200 away and is emptied.
        const float away = std::max(above, below);
        if (away <= shown.h) {
            shelf->Fill();
            // Tiles without a place yet report 0 x 0, which must not replace a size already
            // learned.
            if (shelf->thumbnailSize() != IVideoImageProvider::Size{})
                thumbnailSize_ = shelf->thumbnailSize();
        } else if (away <= 2 * shown.h) {
            // Does nothing on a shelf that has tiles, which is how they survive between one and
            // two heights away. Until some shelf has reported a size, no thumbnails are asked for
            // either.
            shelf->Prefetch(thumbnailSize_);
        } else {
            shelf->Empty();
        }
    }
}

std::vector<VideoList> VideosSceneManager::ShelvesOf(const VideoList& items) {
    VideoList videos;
    // Nulls go first, so they take up no place on a shelf and the comparison below can read every
    // order.
    std::copy_if(items.begin(), items.end(), std::back_inserter(videos),
                 [](const auto& video) { return video != nullptr; });
    std::vector<size_t> byOrder(videos.size());
    std::iota(byOrder.begin(), byOrder.end(), size_t{0});
    // Videos with equal order values keep their item order, so each still gets a rank of its own.
    std::stable_sort(byOrder.begin(), byOrder.end(),
                     [&](size_t a, size_t b) { return videos[a]->order < videos[b]->order; });
    // Orders 10, 2, 7, 3, 5 have ranks 4, 0, 3, 1, 2. Divided by four, the first video goes to
    // shelf 1 and the rest to shelf 0, where they stand as 2, 7, 3, 5 because the last loop walks
    // the items and not the ranks.
    std::vector<size_t> shelfOf(videos.size());
    for (size_t rank = 0; rank < byOrder.size(); ++rank)
        shelfOf[byOrder[rank]] = rank / EPISODES_PER_SHELF;

    // Rounds up: five videos give (5 + 3) / 4 = 2 shelves, four give one, and none give no shelf.
    std::vector<VideoList> shelves((videos.size() + EPISODES_PER_SHELF - 1) / EPISODES_PER_SHELF);
    for (size_t i = 0; i < videos.size(); ++i)
        shelves[shelfOf[i]].push_back(videos[i]);
    return shelves;
}

// Raises its panel without lowering the other two, so more than one can be up at once.
void VideosSceneManager::DisplayConnectionError() {
    if (connectionError)
        connectionError->setActive(true);
}

void VideosSceneManager::DisplayStorageError() {
    if (storageError)
        storageError->setActive(true);
}

void VideosSceneManager::DisplayServerError() {
    if (serverError)
        serverError->setActive(true);
}

}  // namespace pomtik
