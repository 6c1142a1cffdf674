#pragma once
#include <functional>
#include <string>
#include <vector>

#include "content/Collection.h"
#include "content/IVideoImageProvider.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "shell/ISceneManager.h"

namespace pomtik {

class CollectionsAdapter;
class IInAppsProvider;
class ListVideoView;
class ShelfObjectAdapter;

// The videos scene: one collection of one content group at a time, as
// shelves of tiles on a tablet or one scrolling row on a phone, with the
// numbered buttons of the group's collections and the three panels that tell
// a child why a download did not start or failed.
class VideosSceneManager : public platform::ComponentOf<VideosSceneManager>, public ISceneManager {
  public:
    // The group on show for the whole run: the tiles and the player choose
    // their playlist by it, and the scene reopens on it.
    static std::string currentGroup;
    // The controller of the videos scene that started last; empty once it is gone.
    static platform::Ref<VideosSceneManager>& instance;
    // Set by the player when an episode on the device turned out not to
    // play: the scene it goes back to shows the server panel once.
    static bool serverErrorOnStart;

    static constexpr int EPISODES_PER_SHELF = 4;

    // The collections the scene can show: those of the language and group, or
    // the one favourites collection.
    CollectionList languageFilteredCollectionsList;

    // --- set by the scene ---
    // Receives the shelves or the tiles; a child named "Shelf" stays.
    platform::Ref<platform::Object> shelvesHolder;
    // Scrolled content, moved back to the start for every collection.
    platform::Ref<platform::Object> listContent;
    std::function<ShelfObjectAdapter*(platform::Object* holder)> shelfTemplate;
    std::function<ListVideoView*(platform::Object* holder)> tileTemplate;
    // The sign that starts the phone row, carrying one sign per group.
    std::function<platform::Object*(platform::Object* holder)> contentTypeSign;
    platform::Ref<CollectionsAdapter> collectionsAdapter;
    platform::Ref<platform::Object> adventuresButton;
    platform::Ref<platform::Object> tutorialAnimation;
    platform::Ref<platform::Object> shelfVisualObject;  // may be absent
    platform::Ref<platform::Object> storageError;
    platform::Ref<platform::Object> connectionError;
    platform::Ref<platform::Object> serverError;
    // The catalog to show; the app's own when empty.
    IInAppsProvider* inAppsProvider = nullptr;

    bool navigationLocked() const override { return navigationLocked_; }
    void setNavigationLocked(bool value) override { navigationLocked_ = value; }

    void Start() override;
    void Update() override;

    // Asked for while the scene is built, before its art is made: the
    // thumbnails of the first episodes of the collection it opens on are
    // decoded on the picture worker ahead of that art, so that its first
    // frame shows them while those made at their drawn size come.
    void PrefetchStartThumbnails();

    void LoadCollection(int collectionIndex, const std::string& group);

    void DisplayConnectionError();
    void DisplayStorageError();
    void DisplayServerError();

    // The tablet shelves of a collection's episodes. An episode's shelf is
    // its place among the collection's order values, four to a shelf, so
    // every episode stands on one whether the catalog numbers from 0, from 1
    // (as the favourites do) or with gaps; a shelf keeps the item order.
    static std::vector<VideoList> ShelvesOf(const VideoList& items);

  private:
    IInAppsProvider& catalog() const;
    void MarkFavorites(const CollectionList& collections, const std::string& language);
    void ShowFavorites(const CollectionList& collections, const std::string& language);
    void ClearHolder(bool tablet);
    // Tiles for the shelves near the view, none for those far from it.
    void FillShelvesNearView();
    ListVideoView* AddTile(platform::Object* holder, const std::shared_ptr<Video>& video);

    bool navigationLocked_ = false;
    std::vector<platform::Ref<ShelfObjectAdapter>> shelves_;
    // The size of the shelves' thumbnails, as the first tiles made show it.
    IVideoImageProvider::Size thumbnailSize_;
    std::vector<platform::TexturePtr> startThumbnails_;
};

}  // namespace pomtik
