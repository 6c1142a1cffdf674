#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Result.h"

struct zip;

namespace platform {

// Reads a zip archive file: lists its entries and copies them out.
//
// An entry's data is streamed in chunks, never held whole. A file that
// extraction writes appears under its final name only once it is complete
// and its CRC matches the archive's: it is written beside that name first
// (".part") and renamed into place.
//
// Nothing here touches the main thread's state, so a long extraction can run
// in runInBackground() (BackgroundWork.h) with one archive object per job.
class ZipArchive {
  public:
    struct Entry {
        std::string name;  // the stored path, '/'-separated
        bool isFolder = false;
        std::uint64_t size = 0;  // uncompressed
        // Stored with Unix attributes of a symbolic link or another special
        // file: unpacked as a file it would be something else than it says.
        bool isSpecial = false;
    };

    // Every entry that was not refused was written.
    struct Extracted {
        int filesWritten = 0;
        std::vector<std::string> refused;  // entries whose path would leave the folder
    };

    // For an entry's stored name, the plain file name it is written under
    // in the folder; none for an entry the unpacking does not own.
    using EntryOwner = std::function<std::optional<std::string>(const std::string& name)>;

    // Every owned entry was written.
    struct Owned {
        int filesWritten = 0;
        std::vector<std::string> skipped;  // file entries not owned, not written
    };

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Reads the archive's directory, so a file that is not a zip archive
    // (an empty file included) fails here, as Corrupt; a missing one is NotFound.
    Status open(const std::string& path);
    void close();
    bool isOpen() const { return archive_ != nullptr; }

    // In archive order.
    std::vector<Entry> entries() const;

    // Copies one file entry's uncompressed data into `filePath`, created or
    // replaced. By name, the first entry with exactly that name. Data that
    // does not match the directory fails as Corrupt, a full disk as NoRoom.
    Status extractEntry(std::size_t index, const std::string& filePath);
    Status extractEntry(const std::string& name, const std::string& filePath);

    // Writes every entry under `folder` (created if needed) at its stored
    // relative path, creating folders as needed and replacing existing
    // files. An entry whose path is absolute or has a ".." part is not
    // written and is listed in `refused`. Stops at the first entry that
    // cannot be written.
    Result<Extracted> extractAll(const std::string& folder);

    // Writes into `folder`, which must exist, only the file entries `owner`
    // claims, each under the name it gives, after the whole directory has
    // been looked at: an archive with an entry that names no place inside a
    // folder (see unconfinedEntry()), or whose owned entries declare more
    // than `byteLimit` bytes, is refused as Unsafe and nothing is written.
    // No entry writes more than the size it declares. Stops at the first
    // entry that cannot be written.
    Result<Owned> extractOwned(const std::string& folder, const EntryOwner& owner,
                               std::uint64_t byteLimit);

    // Why no folder can hold the archive's entries where they say: one whose
    // path is absolute or climbs out, one stored as a link or special file,
    // or two whose names are one file on a disk that ignores case or Unicode
    // normalisation. Empty when there is none.
    std::string unconfinedEntry() const;

    // False for names that would lead outside the folder they are unpacked into.
    static bool isSafeEntryName(const std::string& name);

    // The path as a disk that ignores case, accents written either way and
    // empty or "." parts sees it. Broader than any one file system, so that
    // names it makes equal are never two files of one bundle.
    static std::string foldedName(const std::string& name);

  private:
    zip* archive_ = nullptr;
    std::string path_;
    std::uint64_t archiveSize_ = 0;
    // Where each entry's local header starts, by index; empty when the
    // directory could not be read that far, and libzip streams every entry.
    std::vector<std::uint64_t> localHeaders_;
};

}  // namespace platform
