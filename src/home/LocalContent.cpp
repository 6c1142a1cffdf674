/*
 * Reads the data folder to tell what the app has stored there, and deletes it item by item. List()
 * sorts finished content into episodes, books and recordings by name and by being a file or a
 * folder, while Unfinished() builds items from partial archives; titles come from the catalog or
 * the story table. Remove() takes such an item back, checks the download queues where a download
 * could interfere, and passes the deletion on. No list is kept between calls, so an earlier one is
 * stale after a removal.
 */
#include "home/LocalContent.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "books/BookDownloader.h"
#include "books/FamilyRecording.h"
#include "content/Collection.h"
#include "content/InAppsFactory.h"
#include "content/VideoDownloader.h"
#include "content/VideoValidatorFactory.h"
#include "localisation/Strings.h"
#include "platform/io/Files.h"
#include "platform/io/ResumableDownload.h"
#include "shell/Constants.h"
#include "shell/ProjectManager.h"

namespace pomtik {

namespace fs = std::filesystem;

namespace {

// An error while walking ends the loop, and the sum so far is returned; a folder that cannot be
// opened gives 0.
std::uintmax_t folderBytes(const fs::path& folder) {
    std::uintmax_t total = 0;
    std::error_code ec;
    // Links are not followed: what they point at is not the app's to count.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, which ends the loop: a file whose size cannot be read is left out
        // and the walk goes on.
        std::error_code fileError;
        // is_regular_file() looks through a link to its target, so links need the second test.
        if (it->is_regular_file(fileError) && !it->is_symlink(fileError)) {
            auto size = it->file_size(fileError);
            if (!fileError)
                total += size;
        }
    }
    return total;
}

// The catalog's name for an episode, in the current language when the
// bundle is listed in several.
std::string titleOf(const std::string& bundle) {
    auto collections = InAppsFactory::GetInappsProvider().collectionsList();
    if (!collections)
        return bundle;
    const std::string language = ProjectManager::currentLanguage();
    // Holds the first named match in another language, used only if the whole catalog has none in
    // the current one. Without any named match the bundle stands in for the title.
    std::string any;
    for (const auto& collection : *collections) {
        for (const auto& video : collection->items) {
            if (!video || video->bundle != bundle || video->name.empty())
                continue;
            if (collection->language == language)
                return video->name;
            if (any.empty())
                any = video->name;
        }
    }
    return any.empty() ? bundle : any;
}

// Both downloaders fetch a bundle into bundle + ".zip" in the data folder.
constexpr const char* kArchiveSuffix = ".zip";

// A book bundle is its story's name followed by the language it is told in;
// the shelf names it in the language the app speaks now.
struct StoryTitle {
    const char* prefix;
    Strings::StringEnum title;
};
// No prefix here begins another, so the order does not matter; a new story has to keep that true,
// or the longer prefix has to come first.
constexpr StoryTitle kStoryTitles[] = {
    {"os3porquinhos", Strings::StringEnum::book1},
    {"achapeuzinhovermelho", Strings::StringEnum::book2},
    {"agalinharuiva", Strings::StringEnum::book3},
    {"acigarraeaformiga", Strings::StringEnum::book4},
    {"opatinhofeio", Strings::StringEnum::book5},
};

std::optional<std::string> bookTitleOf(const std::string& bundle) {
    for (const StoryTitle& story : kStoryTitles) {
        const std::string prefix = story.prefix;
        if (!bundle.starts_with(prefix))
            continue;
        // The rest of the name must be exactly one of the known languages. A folder that merely
        // starts like a story, or has more text after the language, gets no title.
        const std::string language = bundle.substr(prefix.size());
        for (const char* known : {Constants::Languages::PORTUGUESE, Constants::Languages::SPANISH,
                                  Constants::Languages::ENGLISH})
            if (language == known)
                return Strings::GetTranslation(story.title);
    }
    return std::nullopt;
}

bool inCatalog(const std::string& bundle) {
    auto collections = InAppsFactory::GetInappsProvider().collectionsList();
    if (collections)
        for (const auto& collection : *collections)
            for (const auto& video : collection->items)
                if (video && video->bundle == bundle)
                    return true;
    return false;
}

// FamilyRecording's folders: the book's bundle and this.
const std::string kRecordingsSuffix = ".family";

// For names about to be joined to the data folder. Refusing an empty name, a leading dot (which
// covers "." and "..") and both kinds of slash keeps the path to a direct child of that folder.
bool isPlainName(const std::string& name) {
    return !name.empty() && !name.starts_with(".") &&
           name.find_first_of("/\\") == std::string::npos;
}

// Every catalog record of the bundle looks at the device again, so one that
// is packaged stays on the device and the others do not.
void forgetEpisode(const std::string& bundle) {
    auto& provider = InAppsFactory::GetInappsProvider();
    if (auto collections = provider.collectionsList()) {
        IVideoValidator& validator = VideoValidatorFactory::GetVideoValidator();
        for (const auto& collection : *collections)
            for (const auto& video : collection->items)
                if (video && video->bundle == bundle) {
                    video->isDownloaded = false;
                    validator.ValidateVideo(*video);
                }
    }
    // Comes after the loop, so the flags are up to date before the refresh.
    provider.RefreshList();
}

}  // namespace

std::vector<LocalContent::Item> LocalContent::List() {
    std::vector<Item> items;
    const std::string suffix = VideoDownloader::VIDEO_SAVED_SUFIX;
    std::error_code ec;
    for (fs::directory_iterator it(platform::dataFolder(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        // The type tests below follow links, so without this a link would be listed as if its
        // target were stored here.
        if (it->is_symlink(typeError))
            continue;
        // The name must be longer than the suffix, so the bundle is never empty: "abc_video.m4v"
        // gives "abc", while "_video.m4v" alone is passed over.
        if (it->is_regular_file(typeError) && name.size() > suffix.size() &&
            name.ends_with(suffix)) {
            Item item;
            item.bundle = name.substr(0, name.size() - suffix.size());
            item.title = titleOf(item.bundle);
            item.bytes = platform::fileSize(it->path().string()).value_or(0);
            items.push_back(std::move(item));
        } else if (it->is_directory(typeError) && name.ends_with(kRecordingsSuffix)) {
            const std::string bundle = name.substr(0, name.size() - kRecordingsSuffix.size());
            // A recordings folder without a recording is not listed at all: this branch has
            // already claimed it, so it does not fall through to the books.
            if (FamilyRecording::HasAny(bundle))
                items.push_back({.kind = Kind::Recording,
                                 .bundle = bundle,
                                 .title = bookTitleOf(bundle).value_or(bundle),
                                 .bytes = folderBytes(it->path()),
                                 .recorder = FamilyRecording::Recorder(bundle),
                                 .recorderName = FamilyRecording::RecorderName(bundle)});
        } else if (it->is_directory(typeError) && !name.starts_with(".") &&
                   !name.ends_with(".unpacking")) {  // a book still being unpacked
            items.push_back({.kind = Kind::Book,
                             .bundle = name,
                             .title = bookTitleOf(name).value_or(name),
                             .bytes = folderBytes(it->path())});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Kinds compare in the order the enum declares them, so reordering Kind reorders the list.
        if (a.kind != b.kind)
            return a.kind < b.kind;
        return a.bundle < b.bundle;
    });
    return items;
}

std::vector<LocalContent::Item> LocalContent::Unfinished() {
    std::vector<Item> items;
    for (const auto& partial : platform::ResumableDownload::partials(platform::dataFolder())) {
        Item item{.kind = Kind::Episode,
                  .bundle = partial.name,
                  .title = partial.name,
                  .bytes = partial.bytes,
                  .unfinished = true,
                  .totalBytes = partial.total};
        // The catalog is asked first, so a name known to both counts as an episode. A name known
        // to neither stays an Episode titled by its bundle.
        if (inCatalog(partial.name)) {
            item.title = titleOf(partial.name);
        } else if (auto book = bookTitleOf(partial.name)) {
            item.kind = Kind::Book;
            item.title = *book;
        }
        items.push_back(std::move(item));
    }
    return items;
}

LocalContent::Removal LocalContent::Remove(const Item& item) {
    // Handled before the kind is looked at, because for an unfinished item the kind may be only
    // the default.
    if (item.unfinished) {
        if (!isPlainName(item.bundle))
            return Removal::Failed;
        // Either downloader may be writing an archive of that name.
        if (VideoDownloader::instance().IsInDownloadQueue(item.bundle) ||
            BookDownloader::instance().IsInDownloadQueue(item.bundle))
            return Removal::Busy;
        const std::string archive =
            platform::pathJoin(platform::dataFolder(), item.bundle + kArchiveSuffix);
        platform::ResumableDownload::discard(archive);
        // Success is judged by the archive being gone, so one that had already vanished also
        // counts as removed.
        return platform::fileExists(archive) ? Removal::Failed : Removal::Removed;
    }
    // HasAny() comes first, so a book without recordings reports Failed and Delete() is not
    // called.
    if (item.kind == Kind::Recording)
        return FamilyRecording::HasAny(item.bundle) && FamilyRecording::Delete(item.bundle)
                   ? Removal::Removed
                   : Removal::Failed;
    if (item.kind == Kind::Episode) {
        if (VideoDownloader::instance().IsInDownloadQueue(item.bundle))
            return Removal::Busy;
        bool removed = VideoDownloader::instance().RemoveDownload(item.bundle);
        // Runs after a failed removal too: the records are checked against the device again, so
        // they suit either outcome.
        forgetEpisode(item.bundle);
        return removed ? Removal::Removed : Removal::Failed;
    }
    // Only a plain folder name of the data folder, as List() gives them.
    if (!isPlainName(item.bundle))
        return Removal::Failed;
    BookDownloader& books = BookDownloader::instance();
    // The unpacking of a running download would bring the folder straight back.
    if (books.IsInDownloadQueue(item.bundle))
        return Removal::Busy;
    if (!platform::directoryExists(platform::pathJoin(platform::dataFolder(), item.bundle)))
        return Removal::Failed;
    return books.RemoveDownload(item.bundle) ? Removal::Removed : Removal::Failed;
}

std::string LocalContent::FormatSize(std::uintmax_t bytes) {
    char text[32];
    // Megabytes are rounded to one decimal, so 1572864 bytes give "1.5 MB". Kilobytes are rounded
    // up, so 1 byte gives "1 KB" and only 0 gives "0 KB"; one byte short of a megabyte gives "1024
    // KB".
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%ju KB", (bytes + 1023) / 1024);
    return text;
}

}  // namespace pomtik
