#include "platform/io/ZipArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace platform {
namespace {

// The entry stream's buffer. Output goes through a much larger stdio buffer
// so that small reads do not turn into small writes.
constexpr std::size_t kReadBufferSize = 4096;
constexpr std::size_t kWriteBufferSize = 1 << 20;

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool isFolderName(std::string_view name) {
    return !name.empty() && name.back() == '/';
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// Streams an open entry into an open output file; empty on success.
std::string copyEntry(zip_file_t* entry, std::FILE* out, std::uint64_t expectedSize) {
    char buffer[kReadBufferSize];
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(entry, buffer, sizeof buffer);
        if (n < 0)
            return zip_error_strerror(zip_file_get_error(entry));
        if (n == 0)
            break;
        if (std::fwrite(buffer, 1, static_cast<std::size_t>(n), out) != static_cast<size_t>(n)) {
            return std::string("write failed: ") + std::strerror(errno);
        }
        total += static_cast<std::uint64_t>(n);
    }
    if (total != expectedSize)
        return "entry data shorter than its stated size";
    return {};
}

}  // namespace

ZipArchive::~ZipArchive() {
    close();
}

ZipArchive::ZipArchive(ZipArchive&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      path_(std::move(other.path_)),
      error_(std::move(other.error_)) {}

ZipArchive& ZipArchive::operator=(ZipArchive&& other) noexcept {
    if (this != &other) {
        close();
        archive_ = std::exchange(other.archive_, nullptr);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool ZipArchive::open(const std::string& path) {
    close();
    path_ = path;
    error_.clear();
    std::error_code ec;
    const auto size = fileSize(path, &ec);
    if (!size)
        return fail("cannot open " + path + ": " + ec.message());
    // libzip reads an empty file as an empty archive; no server sends that
    // as a bundle, so it is treated as the failed download it is.
    if (*size == 0)
        return fail(path + " is not a zip archive (empty file)");
    int code = 0;
    archive_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive_)
        return fail(path + " is not a readable zip archive: " + zipErrorText(code));
    return true;
}

void ZipArchive::close() {
    if (archive_) {
        zip_discard(archive_);  // read-only: nothing to write back
        archive_ = nullptr;
    }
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
        entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
        list.push_back(std::move(entry));
    }
    return list;
}

bool ZipArchive::extractEntry(std::size_t index, const std::string& filePath) {
    if (!archive_)
        return fail("no archive is open");
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive_, index, 0, &stat) != 0) {
        return fail("no entry " + std::to_string(index) + " in " + path_);
    }
    const std::string name = stat.name ? stat.name : "";
    if (isFolderName(name))
        return fail(name + " is a folder");

    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive_, index, 0));
    if (!entry)
        return fail("cannot read " + name + ": " + zip_strerror(archive_));

    const std::string partial = filePath + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    if (!out)
        return fail("cannot write " + partial + ": " + std::strerror(errno));
    auto outBuffer = std::make_unique<char[]>(kWriteBufferSize);
    std::setvbuf(out, outBuffer.get(), _IOFBF, kWriteBufferSize);

    std::string problem = copyEntry(entry.get(), out, stat.size);
    if (std::fclose(out) != 0 && problem.empty()) {
        problem = std::string("write failed: ") + std::strerror(errno);
    }
    if (problem.empty() && !renamePath(partial, filePath)) {
        problem = "cannot move " + partial + " into place";
    }
    if (!problem.empty()) {
        deleteFile(partial);
        return fail("cannot extract " + name + " to " + filePath + ": " + problem);
    }
    return true;
}

bool ZipArchive::extractEntry(const std::string& name, const std::string& filePath) {
    if (!archive_)
        return fail("no archive is open");
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0)
        return fail("no entry " + name + " in " + path_);
    return extractEntry(static_cast<std::size_t>(index), filePath);
}

ZipArchive::ExtractResult ZipArchive::extractAll(const std::string& folder) {
    ExtractResult result;
    if (!archive_) {
        result.error = "no archive is open";
        return result;
    }
    std::error_code ec;
    if (!createDirectory(folder, &ec)) {
        result.error = "cannot create " + folder + ": " + ec.message();
        return result;
    }
    const auto list = entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const auto& entry = list[i];
        if (!isSafeEntryName(entry.name)) {
            logLine("Refused archive entry outside its folder: " + entry.name + " in " + path_);
            result.refused.push_back(entry.name);
            continue;
        }
        const std::string target = pathJoin(folder, entry.name);
        const std::string targetFolder = entry.isFolder ? target : parentOf(target);
        if (!targetFolder.empty() && !createDirectory(targetFolder, &ec)) {
            result.error = "cannot create " + targetFolder + ": " + ec.message();
            return result;
        }
        if (entry.isFolder)
            continue;
        if (!extractEntry(i, target)) {
            result.error = error_;
            return result;
        }
        ++result.filesWritten;
    }
    result.ok = true;
    return result;
}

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

bool ZipArchive::fail(std::string error) {
    error_ = std::move(error);
    return false;
}

}  // namespace platform
