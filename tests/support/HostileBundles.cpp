/*
 * Builds zip archives by hand, so that names, sizes and modes can contradict each other, and runs
 * a downloader against a table of them. hostileCases() derives the archives from the downloader's
 * own good bundle, writeRawZip() writes each one out and the test server serves it. A snapshot of
 * the data folder before and after the request shows whether anything but the bundle's own place
 * changed. Names aimed outside that folder carry the process id, and the table and the final
 * checks must build them alike.
 */
#include "support/HostileBundles.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/io/Files.h"
#include "support/LogLines.h"

namespace pomtik::test {
namespace {

namespace fs = std::filesystem;
using platform::DownloadFailure;

// Zip fields are little-endian: 0x0800 is written as the bytes 00 08.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}
void put32(std::string& out, std::uint32_t value) {
    // Low half first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" that starts a zip entry.
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// Window bits of -15 ask zlib for a bare deflate stream without its header and checksum, which is
// the form a zip entry holds.
std::string rawDeflate(const std::string& data) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound needs the initialised stream. Its bound is large enough for a single Z_FINISH
    // call to end the stream; the spare bytes are cut off afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Everything in the data folder but the bundle's own place, with its bytes.
std::map<std::string, std::string> snapshot(const fs::path& folder, const std::string& own) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).generic_string();
        // The slash matters: with "book" as the bundle's place, "book/a.jpg" is left out but
        // "book2" is still compared.
        if (name == own || name.starts_with(own + "/"))
            continue;
        // Folders are recorded too, so a stray empty folder shows up as a difference.
        files[name] = entry.is_regular_file()
                          ? platform::readFile(entry.path().string()).value_or("unreadable")
                          : std::string(entry.is_directory() ? "folder" : "other");
    }
    return files;
}

// `accepted` says whether the downloader must take the bundle despite its odd entries. An empty
// `why` means that the log is not checked for a reason.
struct HostileCase {
    std::string name;
    std::vector<RawEntry> entries;
    bool accepted;
    // What the log says of a refusal that must come before any byte is written.
    std::string why{};
};

std::vector<HostileCase> hostileCases(const OwnBundle& own) {
    // The part before the first slash: "book/page.jpg" gives "book". A name without a slash is
    // taken whole.
    const std::string folder = own.ownedEntry.substr(0, own.ownedEntry.find('/'));
    // These files would land outside the temporary folder, so the process id keeps test processes
    // running side by side from seeing each other's.
    const std::string mark = std::to_string(::getpid());
    auto with = [&](std::vector<RawEntry> extra) {
        std::vector<RawEntry> entries = own.entries;
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    };
    // The bundle with its owned entry made another way.
    auto replacing = [&](RawEntry entry) {
        // The changed entry keeps its position, and the others are copied as they are.
        std::vector<RawEntry> entries;
        for (const RawEntry& e : own.entries)
            entries.push_back(e.name == own.ownedEntry ? entry : e);
        return entries;
    };
    const auto owned = std::find_if(own.entries.begin(), own.entries.end(),
                                    [&](const RawEntry& e) { return e.name == own.ownedEntry; });
    EXPECT_NE(owned, own.entries.end());
    // If the owned entry is missing, the expectation above has failed but the function goes on, so
    // the end iterator must not be read.
    const std::string ownedData = owned == own.entries.end() ? std::string() : owned->data;
    std::string shouting = own.ownedEntry;
    // Upper case starts after the folder: "book/page.jpg" becomes "book/PAGE.JPG". The folder
    // stays the same, so the clash is between two files in one folder.
    std::transform(shouting.begin() + static_cast<std::ptrdiff_t>(folder.size()), shouting.end(),
                   shouting.begin() + static_cast<std::ptrdiff_t>(folder.size()),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::vector<RawEntry> tiny;
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/tiny_%05d.txt", i);
        tiny.push_back({folder + name, "x"});
    }

    // Mode 0120777 marks a symbolic link, whose data is its target. The two spellings of "café"
    // are one code point (c3 a9) against an e with a combining accent (cc 81). The 2 GiB entry
    // really holds 1 MiB of zeros, and its claim of 2147483648 still fits the 32-bit size field;
    // the last case holds 32 MiB but claims the size of the good entry.
    return {
        {"top-level entries named like the preferences and another episode's video",
         with({{"preferences.sqlite", "junk that is no database"},
               {"prefs.sqlite", "junk that is no database"},
               {"pt_other_video.m4v", "text, not a video"}}),
         true},
        {"the app's and other bundles' names inside the bundle's folder",
         with({{folder + "/preferences.sqlite", "junk"},
               {"otherbook/otherbook_00.jpg", "not its page"},
               {folder + "/pt_other_video.m4v", "text"}}),
         true},
        {"ten thousand tiny entries", with(tiny), true},
        {"names climbing out of the folder",
         with({{folder + "/../../pomtik-escaped-" + mark, "outside"},
               {"../pomtik-escaped-" + mark, "outside"}}),
         false},
        {"an absolute name", with({{"/tmp/pomtik-absolute-" + mark, "outside"}}), false},
        {"a symbolic link in place of an owned entry",
         replacing({own.ownedEntry, "../preferences.sqlite", false, {}, 0120777}), false},
        {"a symbolic link beside the owned entries",
         with({{folder + "/elsewhere", "../../", false, {}, 0120777}}), false},
        {"an owned entry twice", with({{own.ownedEntry, "the second copy"}}), false,
         "same file as another entry"},
        {"names that differ only by case", with({{shouting, ownedData}}), false},
        {"names that differ only by Unicode normalisation",
         with({{folder + "/caf\xc3\xa9.txt", "composed"},
               {folder + "/cafe\xcc\x81.txt", "decomposed"}}),
         false},
        {"an entry of 2 GiB declared in a small archive",
         replacing({own.ownedEntry, std::string(1 << 20, '\0'), true, 2ull << 30}), false,
         "bytes, more than the"},
        {"an entry that inflates past the size it declares",
         replacing({own.ownedEntry, std::string(32 << 20, '\0'), true, ownedData.size()}), false,
         "longer than its stated size"},
    };
}

}  // namespace

// Two strings grow side by side: `archive` takes each local header and its data, `directory` the
// matching central record. The directory then goes after the data, and the end record says where
// it starts. Nothing is checked for duplicates or sense.
void writeRawZip(const std::string& path, const std::vector<RawEntry>& entries) {
    std::string archive;
    std::string directory;
    for (const RawEntry& entry : entries) {
        const std::string stored = entry.deflate ? rawDeflate(entry.data) : entry.data;
        // The checksum covers the uncompressed data as it really is, so in an entry with a false
        // size the size is what is wrong, not the CRC.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                             static_cast<uInt>(entry.data.size())));
        const auto size =
            static_cast<std::uint32_t>(entry.declaredSize.value_or(entry.data.size()));
        // Taken before the local header is appended, since the central record must point at that
        // header; the first entry gets 0.
        const std::uint32_t offset = static_cast<std::uint32_t>(archive.size());
        // Both kinds of header hold these fields in this order, so a false size is told the same
        // way in both.
        auto common = [&](std::string& out) {
            put16(out, 20);      // version needed
            put16(out, 0x0800);  // names in UTF-8
            put16(out, entry.deflate ? 8 : 0);
            put16(out, 0);     // time
            put16(out, 0x21);  // 1980-01-01
            put32(out, crc);
            put32(out, static_cast<std::uint32_t>(stored.size()));
            put32(out, size);
            put16(out, static_cast<std::uint32_t>(entry.name.size()));
            put16(out, 0);  // no extra field
        };
        put32(archive, 0x04034b50);
        common(archive);
        archive += entry.name;
        archive += stored;

        put32(directory, 0x02014b50);
        // The shift binds first: 3 << 8 | 20 is 0x0314. The high byte, 3 for Unix, is what makes
        // readers take the mode below as a Unix mode.
        put16(directory, 3 << 8 | 20);  // made on Unix
        common(directory);
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        // The Unix mode sits in the upper half of the external attributes: 0120777 is 0xA1FF and
        // is written as 0xA1FF0000.
        put32(directory, entry.mode << 16);
        put32(directory, offset);
        directory += entry.name;
    }
    // Must be read before the directory is appended, or the end record would point past it.
    const auto directoryStart = static_cast<std::uint32_t>(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    put16(archive, 0);
    put16(archive, 0);
    // The count is a 16-bit field, which has room for the ten thousand tiny entries and the
    // bundle's own.
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put16(archive, static_cast<std::uint32_t>(entries.size()));
    put32(archive, static_cast<std::uint32_t>(directory.size()));
    put32(archive, directoryStart);
    put16(archive, 0);
    ASSERT_TRUE(platform::writeFile(path, archive)) << path;
}

void expectHostileBundlesHarmless(BundleFaultTest& test, const DownloaderUnderFault& downloader,
                                  const OwnBundle& own) {
    const fs::path data = test.harness.dataDir().path();
    const std::string mark = std::to_string(::getpid());
    // Both climbing names lead here: "../x" from the data folder, and "book/../../x" by way of the
    // bundle's folder, end in the data folder's parent.
    const std::string escaped = (data.parent_path() / ("pomtik-escaped-" + mark)).string();
    const std::string absolute = "/tmp/pomtik-absolute-" + mark;
    for (const auto& c : hostileCases(own)) {
        SCOPED_TRACE(c.name);
        test.emptyDataFolder();
        // The planted files bear names that the accepted cases also use, so an entry unpacked over
        // one of them changes its bytes in the snapshot.
        ASSERT_TRUE(platform::writeFile(test.harness.dataDir().file("preferences.sqlite"),
                                        "the favourites, as the app keeps them"));
        ASSERT_TRUE(platform::writeFile(test.harness.dataDir().file("pt_other_video.m4v"),
                                        "another episode's video"));
        ASSERT_TRUE(platform::createDirectory(test.harness.dataDir().file("otherbook")));
        ASSERT_TRUE(platform::writeFile(test.harness.dataDir().file("otherbook/otherbook_00.jpg"),
                                        "another book's page"));
        // Taken after planting and before the request, so the later comparison shows what the
        // request alone did.
        const auto before = snapshot(data, own.inPlace);
        const std::string archive = test.served.file("hostile.zip");
        writeRawZip(archive, c.entries);
        test.server.serveFile(test.path, archive);

        LogLines log;
        const std::string told = test.request(downloader, downloader.address);
        const bool inPlace = fs::exists(data / own.inPlace);
        if (c.accepted) {
            EXPECT_EQ(told, "finish");
            EXPECT_TRUE(inPlace);
            EXPECT_EQ(log.count("Skipped"), 1) << "one line for whatever was skipped";
        } else {
            EXPECT_EQ(told, "error");
            EXPECT_EQ(downloader.lastFailure(), DownloadFailure::BadBundle);
            EXPECT_FALSE(inPlace) << "a refused bundle leaves nothing";
            if (!c.why.empty()) {
                EXPECT_EQ(log.count(c.why), 1) << log.text();
            }
        }
        // Holds for accepted bundles too, because the snapshot leaves out the bundle's own place.
        EXPECT_EQ(snapshot(data, own.inPlace), before);
        // The snapshot sees just the data folder, so the two places outside it are looked up by
        // name.
        EXPECT_FALSE(fs::exists(escaped));
        EXPECT_FALSE(fs::exists(absolute));
    }
}

}  // namespace pomtik::test
