/*
 * Builds zip archives in a temporary folder and checks what ZipArchive lists, extracts and
 * refuses. Good archives come from a writer helper; damaged ones are good ones with bytes changed
 * or the tail cut off, and zip64 ones are put together field by field. An archive is opened first
 * and then extracted from, and a test looks at both the result and the folder: equal bytes after
 * success, and after failure an error kind with no half-written file under the final or the .part
 * name. The last test runs extraction on a background thread and drains the main-thread queue to
 * receive the results.
 */
#include "platform/io/ZipArchive.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <optional>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Files.h"
#include "support/DiskLimit.h"
#include "support/TempDir.h"
#include "support/ZipWriter.h"

namespace platform {
namespace {

using pomtik::test::makeZip;
using pomtik::test::TempDir;

// Text that compresses well but whose numbers keep changing: "page 0;page 7919;page 15838;" and so
// on. A block that is lost or moved therefore shows in a comparison. The last piece may overshoot,
// so the text is cut to the exact size.
std::string patterned(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i)
        text += "page " + std::to_string(i * 7919) + ";";
    text.resize(size);
    return text;
}

class ZipArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Names ending in a slash are folder entries. The order matters to the tests: the listing
        // is compared with it, and index 4 is used for empty.txt.
        makeZip(archivePath, {
                                 {"ep07/", ""},
                                 {"ep07/ep07_video.m4v", video},
                                 {"ep07/notes/", ""},
                                 {"ep07/notes/credits.txt", "made by us"},
                                 {"empty.txt", ""},
                             });
    }

    // `dir` must stay first, since archivePath is initialised from it. All three are ready before
    // SetUp uses them.
    TempDir dir;
    std::string archivePath = dir.file("ep07.zip");
    std::string video = patterned(1 << 20);
};

TEST_F(ZipArchiveTest, ListsEntriesInArchiveOrder) {
    ZipArchive zip;
    const auto opened = zip.open(archivePath);
    ASSERT_TRUE(opened) << opened.error().message;
    const auto entries = zip.entries();
    // Fatal, because the loop below indexes a table of exactly five rows by the same number.
    ASSERT_EQ(entries.size(), 5u);
    const std::tuple<const char*, bool, std::uint64_t> expected[] = {
        {"ep07/", true, 0},       {"ep07/ep07_video.m4v", false, video.size()},
        {"ep07/notes/", true, 0}, {"ep07/notes/credits.txt", false, 10},
        {"empty.txt", false, 0},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(entries[i].isFolder, std::get<1>(expected[i])) << entries[i].name;
        EXPECT_EQ(entries[i].size, std::get<2>(expected[i])) << entries[i].name;
    }
}

TEST_F(ZipArchiveTest, StreamsOneEntryIntoAFile) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath));
    const auto out = dir.file("ep07_video.m4v");
    // The target already exists: its old content must be replaced, not kept or added to.
    ASSERT_TRUE(writeFile(out, "an older, longer file that must go entirely"));
    const auto extracted = zip.extractEntry("ep07/ep07_video.m4v", out);
    ASSERT_TRUE(extracted) << extracted.error().message;
    // Compared inside EXPECT_TRUE so that a failure does not print a megabyte of text.
    EXPECT_TRUE(readFile(out) == video);
    EXPECT_FALSE(fileExists(out + ".part"));

    // The explicit type picks the overload that takes an index instead of a name.
    ASSERT_TRUE(zip.extractEntry(std::size_t{4}, dir.file("empty.txt")));
    EXPECT_EQ(readFile(dir.file("empty.txt")), "");
}

TEST_F(ZipArchiveTest, AskingForAnEntryThatIsNotAFileFails) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath));
    const auto out = dir.file("out");
    // All four calls run while the list is being built, before the first check. They cover a wrong
    // extension, a wrong letter case, a folder, and an index beyond the five entries.
    for (const auto& failed :
         {zip.extractEntry("ep07/ep07_video.mp4", out),
          zip.extractEntry("EP07/ep07_video.m4v", out), zip.extractEntry("ep07/", out),
          zip.extractEntry(std::size_t{99}, out)}) {
        ASSERT_FALSE(failed) << "names match exactly";
        EXPECT_EQ(failed.error().kind, ErrorKind::NotFound) << failed.error().message;
        EXPECT_FALSE(failed.error().message.empty());
    }
    EXPECT_FALSE(fileExists(out));
}

TEST_F(ZipArchiveTest, ExtractsEverythingUnderAFolder) {
    ZipArchive zip;
    ASSERT_TRUE(zip.open(archivePath));
    const auto result = zip.extractAll(dir.file("data"));
    ASSERT_TRUE(result) << result.error().message;
    // Three of the five entries are files; the two folder entries are not counted.
    EXPECT_EQ(result->filesWritten, 3);
    EXPECT_TRUE(result->refused.empty());
    EXPECT_TRUE(readFile(dir.file("data/ep07/ep07_video.m4v")) == video);
    EXPECT_EQ(readFile(dir.file("data/ep07/notes/credits.txt")), "made by us");
    EXPECT_EQ(readFile(dir.file("data/empty.txt")), "");
}

TEST_F(ZipArchiveTest, EntriesThatWouldLeaveTheFolderAreRefused) {
    // The unpacking folder lies two levels down, so a climbing name would land inside the test's
    // own folder: "../escape" from data/inner would become data/escape.
    const auto evil = dir.file("evil.zip");
    makeZip(evil, {
                      {"book/page_00.jpg", "jpeg"},
                      {"../escape", "outside"},
                      {"book/../../escape2", "outside"},
                      {"/tmp/absolute-escape-pomtik", "outside"},
                      {"book/page_01.jpg", "jpeg 2"},
                  });
    ZipArchive zip;
    ASSERT_TRUE(zip.open(evil));
    const auto result = zip.extractAll(dir.file("data/inner"));
    // Bad names do not make extractAll fail. It skips them, reports them in archive order and
    // still writes the two good pages, one of which comes after the bad entries.
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->refused, (std::vector<std::string>{"../escape", "book/../../escape2",
                                                         "/tmp/absolute-escape-pomtik"}));
    EXPECT_EQ(result->filesWritten, 2);
    EXPECT_EQ(readFile(dir.file("data/inner/book/page_01.jpg")), "jpeg 2");
    EXPECT_FALSE(fileExists(dir.file("data/escape")));
    EXPECT_FALSE(fileExists(dir.file("escape2")));
    EXPECT_FALSE(fileExists("/tmp/absolute-escape-pomtik"));
}

TEST(ZipEntryNames, OnlyNamesInsideTheFolderAreSafe) {
    // What counts is a whole path component equal to "..", not two dots in a row: "a..b/c" and
    // "..a/b" pass. "a/.." is refused although it never climbs above the folder, and so is the
    // empty name.
    const std::pair<const char*, bool> cases[] = {
        {"book/page.jpg", true}, {"a", true},     {"dir/", true},         {"a..b/c", true},
        {"..a/b", true},         {"./a", true},   {"../escape", false},   {"..", false},
        {"a/../../b", false},    {"a/..", false}, {"/etc/passwd", false}, {"", false},
    };
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(ZipArchive::isSafeEntryName(name), safe) << name;
    }
}

TEST(ZipEntryNames, NamesThatADiskCouldTakeForOneFileFoldAlike) {
    // Only the equality of two folded names is tested, not what they look like. Letter case, empty
    // and "." components and the Unicode composition of accents must not matter, while separators
    // must: "a/b" is not "ab". The Kelvin literal is split because a hex escape would otherwise
    // take the "e" that follows as another digit.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"book/page_00.jpg", "book/page_00.jpg", true},
        {"book/page_00.jpg", "BOOK/Page_00.JPG", true},
        {"book/page_00.jpg", "book//./page_00.jpg", true},
        {"book/caf\xc3\xa9.txt", "book/cafe\xcc\x81.txt", true},     // composed, decomposed
        {"book/\xc3\x89t\xc3\xa9", "book/\xc3\xa9T\xc3\x89", true},  // accented capitals
        {"book/kelvin",
         "book/\xe2\x84\xaa"
         "elvin",
         true},  // KELVIN SIGN
        {"book/page_00.jpg", "book/page_01.jpg", false},
        {"book/page_00.jpg", "book/page_00.jpg.part", false},
        {"a/b", "ab", false},
    };
    for (const auto& [first, second, same] : cases) {
        EXPECT_EQ(ZipArchive::foldedName(first) == ZipArchive::foldedName(second), same)
            << first << " and " << second;
    }
}

TEST_F(ZipArchiveTest, FilesThatAreNotZipArchivesFailAtOpen) {
    ASSERT_TRUE(writeFile(dir.file("page.html"), "<html>404 Not Found</html>"));
    ASSERT_TRUE(writeFile(dir.file("empty.zip"), ""));
    const auto whole = readFile(archivePath);
    ASSERT_TRUE(whole);
    // A zip keeps its directory at the end, so the first half has entries but no directory, and
    // opening it must already fail.
    ASSERT_TRUE(writeFile(dir.file("truncated.zip"), whole->substr(0, whole->size() / 2)));
    const std::pair<const char*, ErrorKind> cases[] = {
        {"page.html", ErrorKind::Corrupt},
        {"empty.zip", ErrorKind::Corrupt},
        {"truncated.zip", ErrorKind::Corrupt},
        {"missing.zip", ErrorKind::NotFound},
    };
    for (const auto& [name, kind] : cases) {
        ZipArchive zip;
        const auto opened = zip.open(dir.file(name));
        ASSERT_FALSE(opened) << name;
        EXPECT_EQ(opened.error().kind, kind) << name << ": " << opened.error().message;
        EXPECT_FALSE(opened.error().message.empty()) << name;
        // After a failed open the object can still be asked things: it reports itself closed,
        // lists nothing and refuses to extract.
        EXPECT_FALSE(zip.isOpen());
        EXPECT_TRUE(zip.entries().empty());
        EXPECT_FALSE(zip.extractAll(dir.file("out")));
    }
    // The refused extractAll must not even have created its folder.
    EXPECT_FALSE(fileExists(dir.file("out")));
}

TEST_F(ZipArchiveTest, DamagedEntryDataLeavesNoFileBehind) {
    const std::string content = patterned(200000);
    const auto damaged = dir.file("damaged.zip");
    // Stored without compression, so the content stands in the archive as it is and its first 64
    // bytes are enough to find it.
    makeZip(damaged, {{"ep/ep_video.m4v", content}}, /*compress=*/false);
    auto bytes = *readFile(damaged);
    const auto at = bytes.find(content.substr(0, 64));
    ASSERT_NE(at, std::string::npos);
    // Halfway into the 200,000 bytes of data. The headers are untouched, so open() still succeeds
    // and the damage shows only on reading.
    bytes[at + 100000] ^= 0x20;  // stored data: the CRC no longer matches
    ASSERT_TRUE(writeFile(damaged, bytes));

    ZipArchive zip;
    ASSERT_TRUE(zip.open(damaged));
    const auto out = dir.file("ep_video.m4v");
    const auto extracted = zip.extractEntry("ep/ep_video.m4v", out);
    ASSERT_FALSE(extracted);
    EXPECT_EQ(extracted.error().kind, ErrorKind::Corrupt) << extracted.error().message;
    EXPECT_FALSE(fileExists(out));
    EXPECT_FALSE(fileExists(out + ".part"));
}

TEST_F(ZipArchiveTest, OwnedExtractionFailsByKindAndLeavesNoFileBehind) {
    // Hides the fixture's `video`. Noise stored uncompressed keeps the archive as large as its
    // content.
    const std::string video = pomtik::test::noise(300000, 7);
    const auto good = dir.file("good.zip");
    makeZip(good, {{"ep/ep_video.m4v", video}}, /*compress=*/false);
    const auto whole = *readFile(good);
    // The end record of a zip without a comment is 22 bytes, so losing 40 takes all of it and part
    // of the directory before it.
    ASSERT_TRUE(writeFile(dir.file("cut.zip"), whole.substr(0, whole.size() - 40)));
    // The wanted entry comes first and is intact, so a failure here also has to leave nothing of a
    // file that was fine by itself.
    makeZip(dir.file("escaping.zip"), {{"ep/ep_video.m4v", video}, {"../ep_video.m4v", "x"}});
    struct Case {
        const char* what;
        std::string archive;
        std::uint64_t byteLimit = 1 << 30;
        std::uint64_t diskLimit = 0;  // 0: the disk has room
        ErrorKind kind;
    };
    // The limits are set against a 300,000-byte video: 1000 bytes allowed in one case, 65,536
    // bytes of disk in the other. The other cases have 1 GiB allowed and no disk limit.
    const Case cases[] = {
        {"a missing archive", dir.file("missing.zip"), 1 << 30, 0, ErrorKind::NotFound},
        {"an archive cut short", dir.file("cut.zip"), 1 << 30, 0, ErrorKind::Corrupt},
        {"an entry escaping the folder", dir.file("escaping.zip"), 1 << 30, 0, ErrorKind::Unsafe},
        {"more than it may unpack to", good, 1000, 0, ErrorKind::Unsafe},
        {"a disk that fills up", good, 1 << 30, 64 << 10, ErrorKind::NoRoom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = dir.file("out");
        // Made anew for each case and deleted at its end, so that the emptiness check speaks for
        // this case alone.
        ASSERT_TRUE(createDirectory(folder));
        Status done;
        {
            // Engaged only when the case asks for a limit. It is declared before the archive and
            // so outlives it, and the block ends both before the folder is examined.
            std::optional<pomtik::test::DiskLimit> full;
            if (c.diskLimit)
                full.emplace(c.diskLimit);
            ZipArchive zip;
            done = zip.open(c.archive);
            if (done) {
                // The callback gives the output name for an archive name, or nothing. It gives
                // nothing for "../ep_video.m4v", yet that archive still fails as Unsafe: an
                // escaping entry counts even if nobody wants it. extractAll, in contrast, skips
                // such entries and succeeds.
                done = zip.extractOwned(
                              folder,
                              [](const std::string& name) {
                                  return name == "ep/ep_video.m4v" ? std::optional("video.m4v")
                                                                   : std::nullopt;
                              },
                              c.byteLimit)
                           .status();
            }
        }
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().kind, c.kind) << done.error().message;
        EXPECT_FALSE(done.error().message.empty());
        EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing half-written is left";
        // This is where "../ep_video.m4v" would land when unpacked from the `out` folder.
        EXPECT_FALSE(fileExists(dir.file("ep_video.m4v")));
        ASSERT_TRUE(deleteDirectory(folder));
    }
}

// Bytes that no pattern-guessing could reproduce: a copy that drops, repeats
// or moves a single byte shows.
std::string randomBytes(std::size_t size, unsigned seed) {
    // The standard fixes the output of mt19937 for a given seed, so a failure can be repeated with
    // the same bytes.
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(random());
    return bytes;
}

// Finds the nth occurrence of a little-endian signature in an archive's bytes.
std::size_t findSignature(const std::string& bytes, std::uint32_t signature, int nth = 0) {
    // Lowest byte first: 0x04034b50 becomes 50 4b 03 04, the "PK" that opens a local header.
    const char wanted[4] = {static_cast<char>(signature), static_cast<char>(signature >> 8),
                            static_cast<char>(signature >> 16), static_cast<char>(signature >> 24)};
    std::size_t at = bytes.find(std::string(wanted, 4));
    // nth counts from 0, so 1 means the second match. With too few matches the result is npos,
    // which callers must not use as an offset.
    while (nth-- > 0 && at != std::string::npos)
        at = bytes.find(std::string(wanted, 4), at + 1);
    return at;
}

TEST_F(ZipArchiveTest, StoredAndDeflatedEntriesComeOutByteForByte) {
    // Sizes across the copy's chunk boundaries, and nothing at all.
    const std::pair<std::string, std::string> contents[] = {
        {"noise_small.bin", randomBytes(1000, 1)},
        {"noise_chunks.bin", randomBytes((5 << 20) / 2 + 3, 2)},
        {"text_chunks.txt", patterned(3 << 20)},
        {"nothing.txt", ""},
    };
    for (const bool compress : {false, true}) {
        const auto path = dir.file(compress ? "deflated.zip" : "stored.zip");
        std::vector<std::pair<std::string, std::string>> entries(std::begin(contents),
                                                                 std::end(contents));
        makeZip(path, entries, compress);
        ZipArchive zip;
        const auto opened = zip.open(path);
        ASSERT_TRUE(opened) << opened.error().message;
        // A folder for each mode, so that files from the stored round cannot stand in for missing
        // ones in the deflated round.
        const auto folder = dir.file(compress ? "deflated" : "stored");
        const auto result = zip.extractAll(folder);
        ASSERT_TRUE(result) << result.error().message;
        EXPECT_EQ(result->filesWritten, 4);
        for (const auto& [name, content] : contents) {
            const auto written = readFile(folder + "/" + name);
            ASSERT_TRUE(written) << name;
            // The size is compared apart from the content, which tells a short copy from a wrong
            // one without printing megabytes.
            EXPECT_EQ(written->size(), content.size()) << name << (compress ? " deflated" : "");
            EXPECT_TRUE(*written == content) << name << (compress ? " deflated" : "");
            EXPECT_FALSE(fileExists(folder + "/" + name + ".part"));
        }
    }
}

TEST_F(ZipArchiveTest, AnEntryWhoseDataDoesNotMatchItsCrcIsRefused) {
    const std::string content = randomBytes(300000, 3);
    struct Damage {
        const char* what;
        bool compress;
        bool wrongCrc;  // else one byte of the data is changed
    };
    const Damage cases[] = {
        {"stored, wrong CRC", false, true},
        {"deflated, wrong CRC", true, true},
        {"deflated, a changed byte", true, false},
    };
    for (const auto& damage : cases) {
        const auto path = dir.file("damaged.zip");
        // A good entry comes first, so the damaged video is the second in both the local headers
        // and the directory, hence nth = 1 below.
        makeZip(path, {{"good.txt", "fine"}, {"ep/ep_video.m4v", content}}, damage.compress);
        auto bytes = *readFile(path);
        if (damage.wrongCrc) {
            // The same wrong CRC in both headers: the data is intact, the
            // archive just says something else about it.
            bytes[findSignature(bytes, 0x04034b50, 1) + 14] ^= 0x01;
            // The CRC lies 14 bytes into a local header but 16 into a directory header, which has
            // one more two-byte field before it.
            bytes[findSignature(bytes, 0x02014b50, 1) + 16] ^= 0x01;
        } else {
            // 30 bytes of fixed local header, 15 of the name "ep/ep_video.m4v", then 400 more to
            // be well inside the compressed data and not in a header.
            const auto data = findSignature(bytes, 0x04034b50, 1) + 30 + 15 + 400;
            bytes[data] ^= 0x10;
        }
        ASSERT_TRUE(writeFile(path, bytes));

        ZipArchive zip;
        ASSERT_TRUE(zip.open(path)) << damage.what;
        const auto out = dir.file("ep_video.m4v");
        const auto extracted = zip.extractEntry("ep/ep_video.m4v", out);
        ASSERT_FALSE(extracted) << damage.what;
        EXPECT_EQ(extracted.error().kind, ErrorKind::Corrupt) << extracted.error().message;
        EXPECT_FALSE(fileExists(out)) << damage.what;
        EXPECT_FALSE(fileExists(out + ".part")) << damage.what;

        // Gives all-sc, all-dc and all-db, a folder of its own for each case, so no good.txt from
        // an earlier case is found.
        const auto folder = dir.file(std::string("all-") + (damage.compress ? "d" : "s") +
                                     (damage.wrongCrc ? "c" : "b"));
        const auto result = zip.extractAll(folder);
        ASSERT_FALSE(result) << damage.what;
        EXPECT_EQ(result.error().kind, ErrorKind::Corrupt) << damage.what;
        // The failure does not undo what was finished before it: the first entry stays, while the
        // damaged one leaves nothing.
        EXPECT_EQ(readFile(folder + "/good.txt"), "fine")
            << damage.what << ": only good.txt counts";
        EXPECT_FALSE(fileExists(folder + "/ep/ep_video.m4v")) << damage.what;
        EXPECT_FALSE(fileExists(folder + "/ep/ep_video.m4v.part")) << damage.what;
    }
}

// A one-entry archive in zip64 form (sizes and offset in zip64 fields, a
// zip64 end record), as writers make it for entries or archives past 4 GiB.
// The entry starts `lead` bytes in: a hole, so the archive can be larger
// than 4 GiB while using no disk.
void writeZip64Archive(const std::string& path, const std::string& name, const std::string& content,
                       bool compress, std::uint64_t lead) {
    std::string data = content;
    if (compress) {
        z_stream z{};
        // Negative window bits make zlib write raw deflate data, without the zlib header and
        // checksum, which is the form a zip entry holds.
        ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // With room for the worst case, one call with Z_FINISH is sure to end the stream; the
        // buffer is cut to the real length afterwards.
        data.resize(deflateBound(&z, content.size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        z.avail_in = static_cast<uInt>(content.size());
        z.next_out = reinterpret_cast<Bytef*>(data.data());
        z.avail_out = static_cast<uInt>(data.size());
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        data.resize(z.total_out);
        deflateEnd(&z);
    }
    // Taken over the uncompressed content in both modes, as the format wants, not over `data`.
    const auto crc = static_cast<std::uint32_t>(crc32(
        0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    std::string out;
    auto put = [&](std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<char>(value >> (8 * i)));
    };
    const std::uint16_t method = compress ? 8 : 0;
    // local header
    put(0x04034b50, 4), put(45, 2), put(0, 2), put(method, 2), put(0, 4), put(crc, 4);
    // All ones in the two size fields send the reader to the zip64 field. Its length here is 20: a
    // 2-byte tag, a 2-byte length and two sizes of 8 bytes.
    put(0xffffffff, 4), put(0xffffffff, 4), put(name.size(), 2), put(20, 2);
    out += name;
    // The uncompressed size comes before the compressed one; for a stored entry they are equal.
    put(0x0001, 2), put(16, 2), put(content.size(), 8), put(data.size(), 8);
    out += data;
    // Offsets in the archive count from the start of the file, so the hole in front has to be
    // added to what `out` holds.
    const std::uint64_t directoryStart = lead + out.size();
    put(0x02014b50, 4), put(45, 2), put(45, 2), put(0, 2), put(method, 2), put(0, 4), put(crc, 4);
    // The extra field is 28 bytes here, 8 more than in the local header, because the directory
    // also carries the offset of the entry.
    put(0xffffffff, 4), put(0xffffffff, 4), put(name.size(), 2), put(28, 2), put(0, 2);
    put(0, 2), put(0, 2), put(0, 4), put(0xffffffff, 4);
    out += name;
    // The third value is the offset of the local header: the entry begins right after the hole, at
    // `lead`.
    put(0x0001, 2), put(24, 2), put(content.size(), 8), put(data.size(), 8), put(lead, 8);
    const std::uint64_t directorySize = lead + out.size() - directoryStart;
    const std::uint64_t zip64End = lead + out.size();
    // 44 is the length of the record after its first 12 bytes, the signature and this field: 2 + 2
    // + 4 + 4 and four values of 8.
    put(0x06064b50, 4), put(44, 8), put(45, 2), put(45, 2), put(0, 4), put(0, 4);
    put(1, 8), put(1, 8), put(directorySize, 8), put(directoryStart, 8);
    // The locator gives the place of the zip64 end record. A reader starts from the classic end
    // record below and goes back through this one.
    put(0x07064b50, 4), put(0, 4), put(zip64End, 8), put(1, 4);
    // All ones in the counts, size and offset tell the reader to use the values of the zip64
    // record instead.
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(0xffff, 2), put(0xffff, 2);
    put(0xffffffff, 4), put(0xffffffff, 4), put(0, 2);

    // Truncated because the cases reuse one path: bytes of an earlier archive must not remain in
    // the hole or after the end.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Writing at `lead` leaves everything before it unwritten, which is what makes the hole. A
    // short write would make a broken archive, so the full count is required.
    ASSERT_EQ(::pwrite(fd, out.data(), out.size(), static_cast<off_t>(lead)),
              static_cast<ssize_t>(out.size()));
    ::close(fd);
}

TEST_F(ZipArchiveTest, Zip64EntriesComeOutByteForByte) {
    // 1 MiB that hardly compresses followed by 1 MiB that compresses well, so the deflated form
    // has both kinds of data.
    const std::string content = randomBytes(1 << 20, 4) + patterned(1 << 20);
    struct Case {
        const char* what;
        bool compress;
        std::uint64_t lead;
    };
    // 5ull << 30 is 5,368,709,120, past the 4,294,967,295 that 32 bits can hold, so these offsets
    // can be read only from the zip64 fields. The suffix matters: the shift would overflow an int.
    const Case cases[] = {
        {"stored", false, 0},
        {"deflated", true, 0},
        {"stored, past 4 GiB", false, 5ull << 30},
        {"deflated, past 4 GiB", true, 5ull << 30},
    };
    for (const auto& c : cases) {
        const auto path = dir.file("zip64.zip");
        writeZip64Archive(path, "ep07/ep07_video.m4v", content, c.compress, c.lead);
        ZipArchive zip;
        const auto opened = zip.open(path);
        ASSERT_TRUE(opened) << c.what << ": " << opened.error().message;
        const auto entries = zip.entries();
        ASSERT_EQ(entries.size(), 1u) << c.what;
        EXPECT_EQ(entries[0].size, content.size()) << c.what;
        const auto out = dir.file("video.m4v");
        const auto extracted = zip.extractEntry("ep07/ep07_video.m4v", out);
        ASSERT_TRUE(extracted) << c.what << ": " << extracted.error().message;
        const auto written = readFile(out);
        ASSERT_TRUE(written) << c.what;
        EXPECT_TRUE(*written == content) << c.what;
        // The next case writes to the same path and must not pass on this case's file.
        ASSERT_TRUE(deleteFile(out));
    }
}

TEST_F(ZipArchiveTest, ExtractionInTheBackgroundReportsBackOnTheMainThreadInOrder) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::pair<int, bool>> finished;
    std::vector<std::thread::id> doneThreads;
    for (int i = 0; i < 3; ++i) {
        const auto folder = dir.file("out" + std::to_string(i));
        // The work uses an archive object of its own and a copy of the folder name, so the three
        // jobs share only the fixture's archive path, which they just read.
        runInBackground(
            [this, folder] {
                ZipArchive zip;
                return zip.open(archivePath) && zip.extractAll(folder);
            },
            [&, i](bool ok) {
                // The vectors need no lock: completions run inside drainMainThreadQueue(), on the
                // thread that also reads them. The thread ids collected here are what proves it.
                finished.emplace_back(i, ok);
                doneThreads.push_back(std::this_thread::get_id());
            });
    }
    // Holds however fast the work is, since nothing has drained the queue yet.
    EXPECT_TRUE(finished.empty()) << "completions wait for the frame loop";
    // Bounds the wait, so that a lost completion fails the comparison below instead of looping for
    // ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (finished.size() < 3 && std::chrono::steady_clock::now() < deadline) {
        drainMainThreadQueue();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Completions must arrive in the order the jobs were started, so a sorted copy would hide a
    // failure here.
    ASSERT_EQ(finished, (std::vector<std::pair<int, bool>>{{0, true}, {1, true}, {2, true}}));
    for (const auto id : doneThreads)
        EXPECT_EQ(id, mainThread);
    EXPECT_TRUE(readFile(dir.file("out2/ep07/ep07_video.m4v")) == video);
}

}  // namespace
}  // namespace platform
