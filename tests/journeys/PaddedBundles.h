#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "support/ZipWriter.h"

// The demo content's Portuguese snail episode and the library's fourth book,
// served padded with bytes that do not compress, so that fetching and
// unpacking each last long enough for a kill to land inside them.
namespace pomtik::test {

inline constexpr const char* kPaddedEpisode = "pt_sleepy_snail";
inline constexpr const char* kPaddedBook = "acigarraeaformigapt";  // the library's fourth tile

using Entries = std::vector<std::pair<std::string, std::string>>;

struct PaddedBundle {
    std::string remote;   // its path on the server
    std::string archive;  // the padded archive, served
    std::string working;  // what its unpacking writes first, in the data folder
    std::string target;   // what counts on the device once it is in place
    // Every file it puts on the device, by data-folder path, with its bytes.
    std::map<std::string, std::string> whole;
};

inline std::string episodeOnServer() {
    return std::string("/videos/android/") + kPaddedEpisode + "/" + kPaddedEpisode + ".zip";
}
inline std::string bookOnServer() {
    return std::string("/pomtik/v4/historias/") + kPaddedBook + "/" + kPaddedBook + ".zip";
}
// Where a path on the server is in the build's demo content.
inline std::string demo(const std::string& remote) {
    return (std::filesystem::path(POMTIK_BINARY_DIR) / "content" / remote.substr(1)).string();
}

// Every file entry of an archive with its bytes, in archive order.
inline Entries entriesOf(const std::string& archive, const std::filesystem::path& scratch) {
    platform::ZipArchive zip;
    const auto opened = zip.open(archive);
    EXPECT_TRUE(opened) << opened.error().message;
    Entries entries;
    const auto list = zip.entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].isFolder)
            continue;
        const std::string out = (scratch / "entry").string();
        const auto extracted = zip.extractEntry(i, out);
        EXPECT_TRUE(extracted) << extracted.error().message;
        entries.emplace_back(list[i].name, platform::readFile(out).value_or(""));
    }
    return entries;
}

// The episode, its video grown at its end (it still plays).
inline PaddedBundle paddedEpisode(const std::filesystem::path& scratch, const std::string& dir) {
    const std::string video = dir + kPaddedEpisode + "_video.m4v";
    PaddedBundle episode{
        episodeOnServer(), (scratch / "episode.zip").string(), video + ".checking.part", video, {}};
    Entries entries = entriesOf(demo(episodeOnServer()), scratch);
    EXPECT_EQ(entries.size(), 1u) << "an episode's archive holds its video";
    if (entries.empty())
        return episode;
    entries[0].second += noise(40 << 20, 7);
    episode.whole[video] = entries[0].second;
    makeZip(episode.archive, entries, false);
    return episode;
}

// The book, the padding in a file it owns: nothing else is unpacked.
inline PaddedBundle paddedBook(const std::filesystem::path& scratch, const std::string& dir) {
    PaddedBundle book{bookOnServer(),
                      (scratch / "book.zip").string(),
                      dir + kPaddedBook + ".unpacking",
                      dir + kPaddedBook,
                      {}};
    Entries entries = entriesOf(demo(bookOnServer()), scratch);
    for (auto& [name, bytes] : entries) {
        if (name.ends_with("_00.json"))
            bytes += noise(24 << 20, 8);
        book.whole[dir + name] = bytes;
    }
    makeZip(book.archive, entries, false);
    return book;
}

}  // namespace pomtik::test
