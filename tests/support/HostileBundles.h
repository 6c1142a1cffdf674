#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/DownloadFaults.h"

namespace pomtik::test {

// One entry of an archive as a hostile server writes it: its name, sizes and
// Unix mode exactly as given, however they contradict each other.
struct RawEntry {
    std::string name;
    std::string data;
    bool deflate = false;
    // The uncompressed size the headers claim; the data's own by default.
    std::optional<std::uint64_t> declaredSize{};
    std::uint32_t mode = 0100644;  // a plain file; 0120777 makes a symbolic link
};

// Writes the entries byte by byte, duplicates and all, into a zip archive
// that libzip reads without complaint.
void writeRawZip(const std::string& path, const std::vector<RawEntry>& entries);

// A bundle as its downloader expects it, for the hostile cases made from it.
struct OwnBundle {
    std::vector<RawEntry> entries;  // whole and usable
    std::string ownedEntry;         // the stored name of one entry the bundle owns
    std::string inPlace;            // what it puts in the data folder: a file or a folder
};

// Runs every hostile case against the downloader, each from the same data
// folder holding preferences, another episode's video, another book and
// the app's log: a case the downloader must take ends with the bundle in
// place, one it must refuse with no bundle and BadBundle; after each,
// everything else in the data folder is byte for byte as before and nothing
// appeared outside it.
void expectHostileBundlesHarmless(BundleFaultTest& test, const DownloaderUnderFault& downloader,
                                  const OwnBundle& own);

}  // namespace pomtik::test
