/*
 * Loads the catalog text once, parses it, has the episodes validated and registers the list with
 * the playlist. The parsed list is kept as one shared object: later calls return it as it is, and
 * a refresh validates that same object and registers it again.
 */
#include "content/LocalInAppsProvider.h"

#include "content/InAppParser.h"
#include "content/InAppsFactory.h"
#include "content/VideoProvider.h"
#include "content/VideoValidatorFactory.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/io/Resources.h"

namespace pomtik {

LocalInAppsProvider& LocalInAppsProvider::instance() {
    return platform::service<LocalInAppsProvider>();
}

IInAppsProvider& InAppsFactory::GetInappsProvider() {
    return LocalInAppsProvider::instance();
}

std::shared_ptr<CollectionList> LocalInAppsProvider::collectionsList() {
    if (collections_)
        return collections_;
    if (const auto text = platform::Resources::readText(inAppsJsonPath)) {
        std::string error;
        collections_ = InAppParser::Parse(*text, &error);
        if (!collections_)
            platform::logLine(platform::LogLevel::warning, "catalog",
                              "The video catalog " + inAppsJsonPath + " cannot be read (" + error +
                                  "); no videos are listed");
    } else {
        platform::logLine(
            platform::LogLevel::warning, "catalog",
            "The video catalog " + inAppsJsonPath + " is missing; no videos are listed");
    }
    // An empty list stands in for a catalog that failed to load, so ValidateAll has something to
    // dereference and the next call neither reads nor warns again.
    if (!collections_)
        collections_ = std::make_shared<CollectionList>();
    // Validation comes before registration, so the playlist gets episodes whose state was just
    // checked.
    ValidateAll();
    VideoProvider::instance().RegisterVideos(collections_);
    return collections_;
}

void LocalInAppsProvider::RefreshList() {
    if (collections_)
        ValidateAll();
    VideoProvider::instance().RegisterVideos(collections_);
}

// Needs collections_ to be set; RefreshList tests for that first.
void LocalInAppsProvider::ValidateAll() {
    VideoValidatorFactory::GetVideoValidator().ValidateCollections(*collections_);
}

}  // namespace pomtik
