#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    };

    struct ExtractResult {
        bool ok = false;  // every entry that was not refused was written
        int filesWritten = 0;
        std::vector<std::string> refused;  // entries whose path would leave the folder
        std::string error;                 // why it stopped, when not ok
    };

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(ZipArchive&& other) noexcept;
    ZipArchive& operator=(ZipArchive&& other) noexcept;
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Reads the archive's directory, so a file that is not a zip archive
    // (an empty file included) fails here, with the reason in error().
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return archive_ != nullptr; }
    const std::string& error() const { return error_; }

    // In archive order.
    std::vector<Entry> entries() const;

    // Copies one file entry's uncompressed data into `filePath`, created or
    // replaced. By name, the first entry with exactly that name.
    bool extractEntry(std::size_t index, const std::string& filePath);
    bool extractEntry(const std::string& name, const std::string& filePath);

    // Writes every entry under `folder` (created if needed) at its stored
    // relative path, creating folders as needed and replacing existing
    // files. An entry whose path is absolute or has a ".." part is not
    // written and is listed in `refused`. Stops at the first entry that
    // cannot be written.
    ExtractResult extractAll(const std::string& folder);

    // False for names that would lead outside the folder they are unpacked into.
    static bool isSafeEntryName(const std::string& name);

  private:
    bool fail(std::string error);

    zip* archive_ = nullptr;
    std::string path_;
    std::uint64_t archiveSize_ = 0;
    // Where each entry's local header starts, by index; empty when the
    // directory could not be read that far, and libzip streams every entry.
    std::vector<std::uint64_t> localHeaders_;
    std::string error_;
};

}  // namespace platform
