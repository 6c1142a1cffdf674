/*
 * Builds the playlist of downloaded episodes in the current language, from collections or from a
 * flat list of videos. Both overloads filter into a new list in input order and pass it to
 * replaceList, so a null argument hands over an empty list.
 */
#include "content/VideoProvider.h"

#include "platform/core/Services.h"
#include "shell/ProjectManager.h"

namespace pomtik {

VideoProvider& VideoProvider::instance() {
    return platform::service<VideoProvider>();
}

void VideoProvider::RegisterVideos(std::shared_ptr<CollectionList> collections) {
    auto list = std::make_shared<VideoList>();
    if (collections) {
        const std::string language = ProjectManager::currentLanguage();
        for (const auto& collection : *collections) {
            if (!collection || collection->language != language)
                continue;
            for (const auto& video : collection->items) {
                if (video && video->isDownloaded)
                    list->push_back(video);
            }
        }
    }
    replaceList(std::move(list));
}

void VideoProvider::RegisterVideos(std::shared_ptr<VideoList> videos) {
    auto list = std::make_shared<VideoList>();
    if (videos) {
        const std::string language = ProjectManager::currentLanguage();
        for (const auto& video : *videos) {
            if (!video || !video->isDownloaded)
                continue;
            // An episode knows its language only through its collection, and that link is weak: a
            // video whose collection is gone or was never linked is left out.
            auto collection = video->collection.lock();
            if (collection && collection->language == language)
                list->push_back(video);
        }
    }
    replaceList(std::move(list));
}

}  // namespace pomtik
