/*
 * Opens a zip archive for reading, lists its entries and unpacks them singly or into a folder.
 * libzip supplies the names, sizes and methods; the central directory is read a second time here
 * only to learn where each entry starts, so that plain stored and deflated entries can be copied
 * straight from the file with ISA-L. Other entries are streamed through libzip. extractAll() and
 * extractOwned() choose the target paths, and both write through extractEntry(), which moves a
 * file into place only once it is complete. open() must succeed first; without it the methods
 * return an error or an empty list.
 */
#include "platform/io/ZipArchive.h"

#include <fcntl.h>
#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace platform {
namespace {

// Big enough that system calls cost nothing next to the copying, small
// enough that a chunk is still in the cache when its CRC and its write read it.
constexpr std::size_t kChunkSize = 1 << 20;

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string of its own, because zip_error_fini() releases the text.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool isFolderName(std::string_view name) {
    return !name.empty() && name.back() == '/';
}

// "out/a/b.txt" gives "out/a"; a name without a slash gives an empty string, for which
// extractAll() creates no folder.
std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Of the system's errno, so that a full disk is told apart by its kind.
Error writeFailed() {
    // Has to come right after the failed call, before another one changes errno.
    const Error error = lastSystemError();
    return {error.kind, "write failed: " + error.message};
}

Error corrupt(std::string what) {
    return {ErrorKind::Corrupt, std::move(what)};
}

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Owns one descriptor. A negative number means none, which is what extractEntry() holds for the
// archive when libzip does the reading.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closing is where a full disk may first show, so its result counts.
    bool close() {
        // The member is cleared first, so the destructor does not close the same number again,
        // when it may already belong to another open file.
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

  private:
    int fd_;
};

// Zip stores numbers with the lowest byte first, and reading byte by byte works at any alignment:
// the bytes 50 4b 03 04 give 0x4b50 and 0x0403, which le32() joins to 0x04034b50.
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(le16(p)) | static_cast<std::uint32_t>(le16(p + 2)) << 16;
}
std::uint64_t le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(le32(p)) | static_cast<std::uint64_t>(le32(p + 4)) << 32;
}

// Fills the whole buffer or fails. pread takes its own offset and does not move the file position.
// Reaching the end of the file is a failure too, and one that sets no errno, so the callers do not
// build their error from it.
bool readAt(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::pread(fd, at, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// write may take only part of the data, so the loop goes on from where it stopped. On false, errno
// still tells why, for writeFailed().
bool writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEndOfDirectory = 0x06054b50;
constexpr std::uint32_t kZip64EndOfDirectory = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
// The sizes of the fixed parts; names, extra fields and comments come after them.
constexpr std::size_t kEndOfDirectorySize = 22;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
// A directory larger than this is not one the app makes; libzip reads it.
constexpr std::uint64_t kLargestDirectory = 64ull << 20;

// The local header offsets of the central directory's records, in order,
// zip64 included. Empty for anything unexpected: libzip, which read the same
// directory, then streams the entries itself.
std::vector<std::uint64_t> readLocalHeaderOffsets(int fd, std::uint64_t archiveSize) {
    std::vector<std::uint64_t> offsets;
    if (archiveSize < kEndOfDirectorySize)
        return {};
    // A comment of up to 65535 bytes can follow the 22-byte end record, and a zip64 locator of 20
    // bytes can stand before it, so the last 65577 bytes are enough to find both.
    const std::size_t tailSize = static_cast<std::size_t>(
        std::min<std::uint64_t>(archiveSize, 0xffff + kEndOfDirectorySize + 20));
    const std::uint64_t tailStart = archiveSize - tailSize;
    std::vector<unsigned char> tail(tailSize);
    if (!readAt(fd, tail.data(), tailSize, tailStart))
        return {};
    // Searches backwards from the last place where the record fits; the start is one too high
    // because the loop counts down first. An archive of exactly 22 bytes is tested at 0 only. The
    // signature may also occur by chance inside a comment, so the comment length must fit into the
    // bytes that remain.
    std::size_t end = tailSize - kEndOfDirectorySize + 1;
    do {
        --end;
        if (le32(&tail[end]) == kEndOfDirectory &&
            end + kEndOfDirectorySize + le16(&tail[end + 20]) <= tailSize)
            break;
    } while (end > 0);
    if (le32(&tail[end]) != kEndOfDirectory)
        return {};
    std::uint64_t count = le16(&tail[end + 10]);
    std::uint64_t directorySize = le32(&tail[end + 12]);
    std::uint64_t directoryStart = le32(&tail[end + 16]);
    // A zip64 archive has its locator directly before the end record. The locator gives the place
    // of a larger record, whose 64-bit values replace all three read above.
    if (end >= 20 && le32(&tail[end - 20]) == kZip64Locator) {
        unsigned char record[56];
        if (!readAt(fd, record, sizeof record, le64(&tail[end - 20 + 8])) ||
            le32(record) != kZip64EndOfDirectory)
            return {};
        count = le64(record + 32);
        directorySize = le64(record + 40);
        directoryStart = le64(record + 48);
    }
    // Checked before memory is allocated. The start is compared first so that the subtraction
    // cannot wrap. The count is held to what the directory has room for: 4600 bytes can hold at
    // most 100 records of 46 bytes.
    if (directorySize > kLargestDirectory || directoryStart > archiveSize ||
        directorySize > archiveSize - directoryStart || count > directorySize / kCentralHeaderSize)
        return {};
    std::vector<unsigned char> directory(static_cast<std::size_t>(directorySize));
    if (!readAt(fd, directory.data(), directory.size(), directoryStart))
        return {};
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (at + kCentralHeaderSize > directory.size() || le32(&directory[at]) != kCentralHeader)
            return {};
        const unsigned char* record = &directory[at];
        const std::size_t nameLength = le16(record + 28);
        const std::size_t extraLength = le16(record + 30);
        const std::size_t commentLength = le16(record + 32);
        const std::size_t next = at + kCentralHeaderSize + nameLength + extraLength + commentLength;
        // Covers the name and the extra field as well, so the reads below stay inside the
        // directory.
        if (next > directory.size())
            return {};
        std::uint64_t offset = le32(record + 42);
        if (offset == 0xffffffff) {
            // The zip64 field holds, in this order, only the values whose
            // 32-bit field is saturated.
            int skipped = (le32(record + 24) == 0xffffffff) + (le32(record + 20) == 0xffffffff);
            bool found = false;
            std::size_t field = at + kCentralHeaderSize + nameLength;
            const std::size_t extraEnd = field + extraLength;
            while (field + 4 <= extraEnd) {
                const std::uint16_t id = le16(&directory[field]);
                const std::size_t length = le16(&directory[field + 2]);
                if (field + 4 + length > extraEnd)
                    return {};
                // If both sizes are saturated, skipped is 2: the field must then have at least 24
                // bytes, and the offset is found 16 bytes in. If neither is, the offset is the
                // first value.
                if (id == 0x0001 && length >= static_cast<std::size_t>(skipped + 1) * 8) {
                    offset = le64(&directory[field + 4 + skipped * 8]);
                    found = true;
                    break;
                }
                // Not the zip64 field: step over its 4-byte head and its data to the next one.
                field += 4 + length;
            }
            if (!found)
                return {};
        }
        // One offset per record, in directory order, because extractEntry() looks them up by
        // libzip's entry index.
        offsets.push_back(offset);
        at = next;
    }
    return offsets;
}

// Streams an open entry into an open output file. libzip checks the CRC as
// the data ends.
Status copyEntry(zip_file_t* entry, int out, std::uint64_t expectedSize) {
    auto buffer = std::make_unique<unsigned char[]>(kChunkSize);
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer.get(), kChunkSize);
        if (n < 0)
            return corrupt(zip_error_strerror(zip_file_get_error(entry)));
        if (n == 0)
            break;
        // Tested before the write, so no more than the stated size reaches the disk.
        if (total + static_cast<std::uint64_t>(n) > expectedSize)
            return corrupt("entry data longer than its stated size");
        if (!writeAll(out, buffer.get(), static_cast<std::size_t>(n)))
            return writeFailed();
        total += static_cast<std::uint64_t>(n);
    }
    if (total != expectedSize)
        return corrupt("entry data shorter than its stated size");
    return {};
}

// What the archive's directory says about the entry being copied.
struct EntryData {
    std::uint64_t offset = 0;  // of the first data byte in the archive
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    bool deflated = false;
};

// A stored entry's bytes, straight from the archive.
Status copyStored(int in, int out, const EntryData& entry, std::uint32_t& crc) {
    auto buffer = std::make_unique<unsigned char[]>(kChunkSize);
    // For a stored entry extractEntry() has already made sure that both sizes agree and that the
    // data lies inside the archive.
    std::uint64_t left = entry.size;
    std::uint64_t at = entry.offset;
    while (left > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kChunkSize));
        if (!readAt(in, buffer.get(), n, at))
            return corrupt("cannot read the archive");
        // Each chunk carries on from the CRC of the one before; the caller passes 0 to begin with.
        crc = crc32_gzip_refl(crc, buffer.get(), n);
        if (!writeAll(out, buffer.get(), n))
            return writeFailed();
        left -= n;
        at += n;
    }
    return {};
}

// Works through the data with one 1 MiB buffer for each side, so memory use does not grow with the
// entry. `crc` is set only on success, and comparing it is left to extractEntry().
Status inflateEntry(int in, int out, const EntryData& entry, std::uint32_t& crc) {
    auto input = std::make_unique<unsigned char[]>(kChunkSize);
    auto output = std::make_unique<unsigned char[]>(kChunkSize);
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    // Raw deflate, with the CRC of what comes out kept as it comes out.
    state->crc_flag = ISAL_GZIP_NO_HDR;
    std::uint64_t inputLeft = entry.compressedSize;
    std::uint64_t at = entry.offset;
    std::uint64_t total = 0;
    for (;;) {
        // Refilled only once the decoder has used everything, since next_in points into this
        // buffer. Compressed data of 2.5 MiB arrives as 1, 1 and 0.5 MiB.
        if (state->avail_in == 0 && inputLeft > 0) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(inputLeft, kChunkSize));
            if (!readAt(in, input.get(), n, at))
                return corrupt("cannot read the archive");
            state->next_in = input.get();
            state->avail_in = static_cast<std::uint32_t>(n);
            inputLeft -= n;
            at += n;
        }
        // The previous round's output has been written, so the whole buffer is free again.
        state->next_out = output.get();
        state->avail_out = static_cast<std::uint32_t>(kChunkSize);
        if (isal_inflate(state.get()) != ISAL_DECOMP_OK)
            return corrupt("damaged compressed data");
        const std::size_t produced = kChunkSize - state->avail_out;
        total += produced;
        if (total > entry.size)
            return corrupt("entry data longer than its stated size");
        if (!writeAll(out, output.get(), produced))
            return writeFailed();
        // The deflate stream marks its own last block, and the loop ends well only there.
        if (state->block_state == ISAL_BLOCK_FINISH)
            break;
        // No input left, nothing coming out and no last block: the stream was cut short. Without
        // this test the loop would not end.
        if (produced == 0 && state->avail_in == 0 && inputLeft == 0)
            return corrupt("entry data shorter than its stated size");
    }
    if (total != entry.size)
        return corrupt("entry data shorter than its stated size");
    crc = state->crc;
    return {};
}

// Latin letters with a mark, U+00C0 to U+017F, as the letter without it;
// '*' keeps the character itself.
constexpr std::string_view kLatinBases =
    "aaaaaaaceeeeiiii"
    "dnooooo*ouuuuy**"
    "aaaaaaaceeeeiiii"
    "dnooooo*ouuuuy*y"
    "aaaaaaccccccccdd"
    "ddeeeeeeeeeegggg"
    "gggghhhhiiiiiiii"
    "iiiijjkkklllllll"
    "lllnnnnnnnnnoooo"
    "oooorrrrrrssssss"
    "ssttttttuuuuuuuu"
    "uuuuwwyyyzzzzzzs";
// One character for each code point in the range, so the index c - 0xc0 used by foldedCodePoint()
// stays inside the table.
static_assert(kLatinBases.size() == 0x180 - 0xc0);

// foldedName() drops these, so a letter written in two parts matches the single one: e followed by
// U+0301 folds to "e", just as U+00E9 does.
bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036f) || (c >= 0x1ab0 && c <= 0x1aff) ||
           (c >= 0x1dc0 && c <= 0x1dff) || (c >= 0x20d0 && c <= 0x20ff) ||
           (c >= 0xfe20 && c <= 0xfe2f);
}

// One UTF-8 sequence from `at`; a byte that starts none stands for itself.
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xe  ? 3
                               : (lead >> 3) == 0x1e ? 4
                                                     : 0;
    // A sequence cut off by the end of the text is taken byte by byte too. Each path through this
    // function moves `at` forward by at least 1, which is what ends the caller's loop.
    if (length <= 1 || at + length > text.size()) {
        ++at;
        return lead;
    }
    // The shift leaves the lead byte's payload bits: for the bytes c3 a9, 0x7f >> 2 is 0x1f, which
    // gives 3, and adding the 6 bits 0x29 gives 0xe9.
    char32_t c = lead & (0x7f >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next >> 6) != 0x2) {
            ++at;
            return lead;
        }
        c = (c << 6) | (next & 0x3f);
    }
    at += length;
    return c;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

char32_t foldedCodePoint(char32_t c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 'a';
    // U+00E9 has index 0xe9 - 0xc0 = 41, where the table has 'e'. At a '*' the character goes on
    // to the switch and comes back unchanged.
    if (c >= 0xc0 && c < 0xc0 + kLatinBases.size() && kLatinBases[c - 0xc0] != '*')
        return static_cast<char32_t>(kLatinBases[c - 0xc0]);
    switch (c) {
        case 0x212a:  // KELVIN SIGN, a K to a disk that folds case
            return 'k';
        case 0x212b:  // ANGSTROM SIGN, an A with a ring once normalised
            return 'a';
        default:
            return c;
    }
}

// Asking a closed archive is a caller's slip, but one that stays a value:
// the unpacking runs on a worker, where a throw would be lost.
Error notOpen() {
    return {ErrorKind::Io, "no archive is open"};
}

Error cannotCreate(const std::string& folder, const Error& why) {
    return {why.kind, "cannot create " + folder + ": " + why.message};
}

// A name that stays directly in the target folder: no separator, and neither of the two names that
// stand for a folder.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

ZipArchive::~ZipArchive() {
    close();
}

// The source is left closed, with no handle, so its destructor does not discard the archive that
// now belongs to this object.
ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      path_(std::move(other.path_)),
      archiveSize_(std::exchange(other.archiveSize_, 0)),
      localHeaders_(std::move(other.localHeaders_)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    // Moving an object onto itself would close its archive and then take back a null handle.
    if (this != &other) {
        close();
        archive_ = std::exchange(other.archive_, nullptr);
        path_ = std::move(other.path_);
        archiveSize_ = std::exchange(other.archiveSize_, 0);
        localHeaders_ = std::move(other.localHeaders_);
    }
    return *this;
}

// Closes any earlier archive first, even if the new one then fails to open. The path is kept
// because extractEntry() opens the file again by name, so the file must stay in place, unchanged,
// while the archive is in use.
Status ZipArchive::open(const std::string& path) {
    close();
    path_ = path;
    const auto size = fileSize(path);
    if (!size)
        return Error{size.error().kind, "cannot open " + path + ": " + size.error().message};
    // libzip reads an empty file as an empty archive; no server sends that
    // as a bundle, so it is treated as the failed download it is.
    if (*size == 0)
        return corrupt(path + " is not a zip archive (empty file)");
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_) {
        // Trouble with opening, reading or memory is Io; any other code is put down to the
        // contents of the file.
        const ErrorKind kind = code == ZIP_ER_OPEN || code == ZIP_ER_READ || code == ZIP_ER_MEMORY
                                   ? ErrorKind::Io
                                   : ErrorKind::Corrupt;
        return Error{kind, path + " is not a readable zip archive: " + zipErrorText(code)};
    }
    archiveSize_ = *size;
    FileDescriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() >= 0)
        localHeaders_ = readLocalHeaderOffsets(in.get(), archiveSize_);
    // The offsets are matched to libzip's entries by index alone, so a different count makes the
    // whole list useless. Clearing it is no error: the entries then go through libzip. The same
    // happens when the second open above fails.
    if (localHeaders_.size() != static_cast<std::size_t>(zip_get_num_entries(archive_, 0)))
        localHeaders_.clear();
    return {};
}

void ZipArchive::close() {
    if (archive_) {
        zip_discard(archive_);  // read-only: nothing to write back
        archive_ = nullptr;
    }
    localHeaders_.clear();
    archiveSize_ = 0;
}

std::vector<ZipArchive::Entry> ZipArchive::entries() const {
    std::vector<Entry> list;
    if (!archive_)
        return list;
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    list.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &stat) != 0)
            continue;
        Entry entry;
        entry.name = stat.name ? stat.name : "";
        entry.isFolder = isFolderName(entry.name);
        // A size that libzip does not know counts as 0.
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive_, static_cast<zip_uint64_t>(i), 0, &system,
                                             &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            // Archives made on Unix keep the file mode in the upper 16 bits. A mode of 0xa1ff
            // masked with S_IFMT leaves 0xa000, a symbolic link, so the entry is special. A type
            // of 0 means none was recorded and is let through.
            const mode_t type = (attributes >> 16) & S_IFMT;
            entry.isSpecial = type != 0 && type != S_IFREG && type != S_IFDIR;
        }
        list.push_back(std::move(entry));
    }
    return list;
}

Status ZipArchive::extractEntry(std::size_t index, const std::string& filePath) {
    if (!archive_)
        return notOpen();
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, index, 0, &stat) != 0) {
        return Error{ErrorKind::NotFound, "no entry " + std::to_string(index) + " in " + path_};
    }
    const std::string name = stat.name ? stat.name : "";
    if (isFolderName(name))
        return Error{ErrorKind::NotFound, name + " is a folder"};

    // Plain stored and deflated entries are copied here, straight from the
    // archive; anything else (encryption, other methods) goes through libzip.
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD |
                                     ZIP_STAT_CRC | ZIP_STAT_ENCRYPTION_METHOD;
    // The flags in `valid` must be tested first, since the other fields mean nothing without them.
    bool direct = index < localHeaders_.size() && (stat.valid & kNeeded) == kNeeded &&
                  stat.encryption_method == ZIP_EM_NONE &&
                  (stat.comp_method == ZIP_CM_STORE || stat.comp_method == ZIP_CM_DEFLATE);
    FileDescriptor in(direct ? ::open(path_.c_str(), O_RDONLY | O_CLOEXEC) : -1);
    EntryData data;
    if (direct) {
        // An archive whose offsets do not lead to local headers (data put in
        // front of it, say) is left to libzip, which knows such archives.
        unsigned char header[kLocalHeaderSize];
        const std::uint64_t at = localHeaders_[index];
        // A failed open or read here only turns the fast path off; the entry is then tried through
        // libzip.
        direct = in.get() >= 0 && readAt(in.get(), header, sizeof header, at) &&
                 le32(header) == kLocalHeader;
        if (direct) {
            // The lengths come from the local header, because its extra field may differ from the
            // directory's. A header at 100 with a name of 8 and an extra field of 28 bytes puts
            // the data at 100 + 30 + 8 + 28 = 166.
            data.offset = at + kLocalHeaderSize + le16(header + 26) + le16(header + 28);
            data.compressedSize = stat.comp_size;
            data.size = stat.size;
            data.crc = stat.crc;
            data.deflated = stat.comp_method == ZIP_CM_DEFLATE;
            // A stored entry must have equal sizes, as copyStored() reads by `size` alone. The
            // offset is compared first, so that the subtraction cannot wrap.
            if ((!data.deflated && data.compressedSize != data.size) ||
                data.offset > archiveSize_ || data.compressedSize > archiveSize_ - data.offset)
                return corrupt("cannot read " + name +
                               ": its data runs past the end of the archive");
            ::posix_fadvise(in.get(), static_cast<off_t>(data.offset),
                            static_cast<off_t>(data.compressedSize), POSIX_FADV_SEQUENTIAL);
        }
    }
    std::unique_ptr<zip_file_t, EntryCloser> entry;
    if (!direct) {
        entry.reset(zip_fopen_index(archive_, index, 0));
        if (!entry)
            return corrupt("cannot read " + name + ": " + zip_strerror(archive_));
    }

    // The data is written beside the target and renamed at the end, so an extraction that fails
    // midway does not leave half a file under the final name. Two extractions to the same filePath
    // at once would share this name.
    const std::string partial = filePath + ".part";
    // A link left at that name is replaced, never written through.
    deleteFile(partial);
    FileDescriptor out(
        ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0) {
        const Error error = lastSystemError();
        return Error{error.kind, "cannot write " + partial + ": " + error.message};
    }

    Status copied;
    if (direct) {
        std::uint32_t crc = 0;
        copied = data.deflated ? inflateEntry(in.get(), out.get(), data, crc)
                               : copyStored(in.get(), out.get(), data, crc);
        // On this path nobody else compares the checksum; an empty entry keeps the initial 0.
        if (copied && crc != data.crc)
            copied = corrupt("CRC error: the data does not match the archive's checksum");
    } else {
        copied = copyEntry(entry.get(), out.get(), stat.size);
    }
    // close() runs whether or not the copy went well, and before the rename, but its failure
    // counts only after a good copy, so the first error is the one reported.
    if (!out.close() && copied)
        copied = writeFailed();
    if (copied) {
        if (const auto moved = renamePath(partial, filePath); !moved)
            copied = Error{moved.error().kind, "cannot move " + partial + " into place"};
    }
    // Failures of the copy, the checksum, the close and the rename all meet here, so the partial
    // file is deleted in one place.
    if (!copied) {
        deleteFile(partial);
        return Error{copied.error().kind,
                     "cannot extract " + name + " to " + filePath + ": " + copied.error().message};
    }
    return {};
}

Status ZipArchive::extractEntry(const std::string& name, const std::string& filePath) {
    if (!archive_)
        return notOpen();
    // The raw flag compares with the bytes stored in the archive, without converting their
    // encoding, so the name must be given just as it is stored.
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return Error{ErrorKind::NotFound, "no entry " + name + " in " + path_};
    return extractEntry(static_cast<std::size_t>(index), filePath);
}

// A refused name is skipped and reported in the result, while the first entry that cannot be
// written ends the whole run and leaves the files already unpacked in place.
Result<ZipArchive::Extracted> ZipArchive::extractAll(const std::string& folder) {
    if (!archive_)
        return notOpen();
    if (const auto created = createDirectory(folder); !created)
        return cannotCreate(folder, created.error());
    Extracted result;
    const auto list = entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        if (!isSafeEntryName(entry.name)) {
            logLine(LogLevel::warning, "zip",
                    "Refused archive entry outside its folder: " + entry.name + " in " + path_);
            result.refused.push_back(entry.name);
            continue;
        }
        const std::string target = pathJoin(folder, entry.name);
        // An archive need not list its folders, so the parent of each file is created as well:
        // "a/b.txt" alone still gets its folder "a".
        const std::string targetFolder = entry.isFolder ? target : parentOf(target);
        if (!targetFolder.empty()) {
            if (const auto created = createDirectory(targetFolder); !created)
                return cannotCreate(targetFolder, created.error());
        }
        if (entry.isFolder)
            continue;
        if (auto written = extractEntry(i, target); !written)
            return written.error();
        ++result.filesWritten;
    }
    return result;
}

Result<ZipArchive::Owned> ZipArchive::extractOwned(const std::string& folder,
                                                   const EntryOwner& owner,
                                                   std::uint64_t byteLimit) {
    // Unlike extractAll(), this creates no folder; `folder` has to exist already.
    if (!archive_)
        return notOpen();
    // Looks at the whole archive, including entries the owner would skip, so a single bad entry
    // refuses everything.
    if (std::string why = unconfinedEntry(); !why.empty())
        return Error{ErrorKind::Unsafe, std::move(why)};
    // Decided for every entry before the first byte is written, so a refusal
    // leaves nothing.
    Owned result;
    const auto list = entries();
    std::vector<std::pair<std::size_t, std::string>> owned;
    std::set<std::string> targets;
    std::uint64_t declared = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].isFolder)
            continue;
        // The owner returns the file name to write an entry as, or nothing to skip it. Without an
        // owner each file is skipped.
        std::optional<std::string> target = owner ? owner(list[i].name) : std::nullopt;
        if (!target) {
            result.skipped.push_back(list[i].name);
            continue;
        }
        // Names are compared folded, so "Cover.png" and "cover.PNG" collide: on a disk that
        // ignores case the second would replace the first. Folders in a returned name are refused
        // as well.
        if (!isPlainFileName(*target) || !targets.insert(foldedName(*target)).second) {
            return Error{ErrorKind::Unsafe, "the entry " + list[i].name + " would be written as " +
                                                *target + ", which is no file of its own"};
        }
        declared += list[i].size;
        owned.emplace_back(i, std::move(*target));
    }
    // These are the sizes the archive states for the owned entries only. The copy functions stop
    // an entry that yields more than its own stated size, so the data is held to the same figures.
    if (declared > byteLimit) {
        return Error{ErrorKind::Unsafe, "its entries declare " + std::to_string(declared) +
                                            " bytes, more than the " + std::to_string(byteLimit) +
                                            " it may unpack to"};
    }
    // From here on a failure does leave the files written before it; the caller has to clear them
    // away.
    for (const auto& [index, target] : owned) {
        if (auto written = extractEntry(index, pathJoin(folder, target)); !written)
            return written.error();
        ++result.filesWritten;
    }
    return result;
}

// Gives the reason for the first entry that breaks a rule, or an empty string when none does. With
// no archive open there are no entries and so no reason, which is why extractOwned() tests for
// that first.
std::string ZipArchive::unconfinedEntry() const {
    std::set<std::string> seen;
    for (const Entry& entry : entries()) {
        if (!isSafeEntryName(entry.name))
            return "the entry " + entry.name + " leads outside its folder";
        if (entry.isSpecial)
            return "the entry " + entry.name + " is a link or special file";
        std::string folded = foldedName(entry.name);
        // foldedName() drops the closing slash; it is put back, so the folder "Books/" is
        // remembered as "books/".
        if (entry.isFolder)
            folded += '/';
        if (!seen.insert(std::move(folded)).second)
            return "the entry " + entry.name + " is the same file as another entry";
    }
    return {};
}

// Reduces a name to a form for comparing, not for writing: case, marks, empty parts and "." parts
// disappear. "Books//./Été.txt" becomes "books/ete.txt". A ".." part is kept as it is, so
// isSafeEntryName() has to be asked separately.
std::string ZipArchive::foldedName(const std::string& name) {
    std::string folded;
    std::string_view rest = name;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty() && part != ".") {
            // Added only between parts that count, so a leading or doubled slash leaves no trace.
            if (!folded.empty())
                folded += '/';
            for (std::size_t at = 0; at < part.size();) {
                const char32_t c = nextCodePoint(part, at);
                if (!isCombiningMark(c))
                    appendUtf8(folded, foldedCodePoint(c));
            }
        }
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return folded;
}

// Refuses an empty name, an absolute one and one with a whole part equal to "..", wherever it
// stands: "a/../b" fails, while "a/..b" passes because that part is an ordinary name. The text
// alone is judged, without looking at the disk.
bool ZipArchive::isSafeEntryName(const std::string& name) {
    if (name.empty() || name.front() == '/')
        return false;
    std::string_view rest = name;
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    return true;
}

}  // namespace platform
