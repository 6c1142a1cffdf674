/*
 * Backs the shelf panel with a list of stored items that is read afresh on opening and after each
 * delete request. Deletion goes through LocalContent, and onItemsChanged then tells the scene to
 * rebuild its rows, so an index from a row is good only until the next refresh.
 */
#include "home/LocalContentShelfManager.h"

#include "books/BookDownloader.h"
#include "content/VideoDownloader.h"
#include "platform/core/Object.h"
#include "shell/SoundManager.h"

namespace pomtik {

bool LocalContentShelfManager::isOpen() const {
    return shelf && shelf->activeSelf();
}

void LocalContentShelfManager::Open() {
    Refresh();
    if (shelf)
        shelf->setActive(true);
}

void LocalContentShelfManager::OnCloseClicked() {
    SoundManager::instance().PlayClickSound();
    if (shelf)
        shelf->setActive(false);
}

bool LocalContentShelfManager::IsBusy(const LocalContent::Item& item) {
    // The kind of an unfinished item may be a guess, so both queues are asked, as
    // LocalContent::Remove does.
    if (item.unfinished)
        return VideoDownloader::instance().IsInDownloadQueue(item.bundle) ||
               BookDownloader::instance().IsInDownloadQueue(item.bundle);
    if (item.kind == LocalContent::Kind::Recording)
        return false;
    if (item.kind == LocalContent::Kind::Book)
        return BookDownloader::instance().IsInDownloadQueue(item.bundle);
    return VideoDownloader::instance().IsInDownloadQueue(item.bundle);
}

void LocalContentShelfManager::OnDeleteClicked(int index) {
    SoundManager::instance().PlayClickSound();
    if (index < 0 || index >= static_cast<int>(items.size()))
        return;
    // The result is not needed here: an item that was refused simply turns up again in the
    // refreshed list.
    LocalContent::Remove(items[index]);
    Refresh();
}

void LocalContentShelfManager::OnDeleteAllClicked() {
    SoundManager::instance().PlayClickSound();
    // A family's recordings cannot be downloaded again: they go one by one.
    for (const LocalContent::Item& item : items)
        if (item.kind != LocalContent::Kind::Recording)
            LocalContent::Remove(item);
    // Must wait until the loop is done, since it replaces the vector being walked.
    Refresh();
}

void LocalContentShelfManager::Refresh() {
    items = LocalContent::List();
    // Unfinished downloads take space too, though they count as nothing yet.
    for (LocalContent::Item& partial : LocalContent::Unfinished())
        items.push_back(std::move(partial));
    if (onItemsChanged)
        onItemsChanged();
}

}  // namespace pomtik
