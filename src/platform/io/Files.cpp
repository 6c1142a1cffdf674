/*
 * Wraps std::filesystem, stdio and POSIX calls so that a failed operation comes back as a Status
 * or Result carrying the system's error. The data folder's two settings sit in one mutex-guarded
 * object that the setters fill and dataFolder() reads on each call, so a later setting takes
 * effect at the next call. Writing goes through a uniquely named temporary file, while reading and
 * deleting work on the path directly.
 */
#include "platform/io/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

struct DataFolderSetting {
    std::mutex mutex;
    std::string folder;  // given explicitly
    std::string name;    // of the app's folder in the user's data folder
};

// Built on first use, so the setters work even when called during static initialisation.
DataFolderSetting& dataFolderSetting() {
    static DataFolderSetting setting;
    return setting;
}

std::string defaultDataFolder(const std::string& name) {
    if (name.empty()) {
        // Never the user's data folder itself, which every program shares.
        std::error_code ec;
        auto folder = (fs::temp_directory_path(ec) / "unnamed-app-data").string();
        logLine(LogLevel::warning, "files", "The app named no data folder; using " + folder);
        return folder;
    }
    // A relative XDG_DATA_HOME is ignored. With the name "books", XDG_DATA_HOME=/data gives
    // /data/books; without it, HOME=/home/u gives /home/u/.local/share/books.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return pathJoin(xdg, name);
    }
    const char* home = std::getenv("HOME");
    return pathJoin(pathJoin(home && *home ? home : ".", ".local/share"), name);
}

Status report(const std::error_code& ec) {
    if (ec)
        return systemError(ec);
    return {};
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Call it straight after the failing call, before anything else can change errno.
std::error_code lastErrno() {
    return {errno, std::generic_category()};
}

Error ioError() {
    return systemError(std::make_error_code(std::errc::io_error));
}

// A name beside the target that no other writer in this process or another
// one picks at the same moment.
std::string temporaryNameFor(const std::string& path) {
    // The process id keeps processes apart and the atomic counter keeps threads apart: process 812
    // writing a.json twice uses a.json.tmp-812-1, then a.json.tmp-812-2.
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

std::string dataFolder() {
    auto& setting = dataFolderSetting();
    std::string folder;
    {
        std::lock_guard lock(setting.mutex);
        folder = setting.folder.empty() ? defaultDataFolder(setting.name) : setting.folder;
    }
    // A failure is only logged and the path is still returned, so the caller meets the error when
    // it uses the folder.
    if (const auto created = createDirectory(folder); !created) {
        logLine(LogLevel::error, "files",
                "Cannot create the data folder " + folder + ": " + created.error().message);
    }
    return folder;
}

void setDataFolder(const std::string& folder) {
    auto& setting = dataFolderSetting();
    std::lock_guard lock(setting.mutex);
    setting.folder = folder;
}

void setDataFolderName(const std::string& name) {
    auto& setting = dataFolderSetting();
    std::lock_guard lock(setting.mutex);
    setting.name = name;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Status createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // The last test runs after is_directory() has set ec again, so an error from that check is
    // kept and not replaced by not_a_directory.
    if (!ec && !fs::is_directory(path, ec) && !ec) {
        ec = std::make_error_code(std::errc::not_a_directory);
    }
    return report(ec);
}

Result<std::string> readFile(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return lastSystemError();
    std::string content;
    // Read straight into a string of the file's size: growing it chunk by
    // chunk copies a large file (a catalog of many episodes) several times
    // over. Whatever is there beyond that size (a file that grew) follows.
    struct stat info {};
    // The size is only a hint: a file that reports 0, as those under /proc do, is read wholly by
    // the loop below.
    if (::fstat(::fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        content.resize(static_cast<std::size_t>(info.st_size));
        // Cuts the string back to what was really read, in case the file shrank meanwhile.
        content.resize(std::fread(content.data(), 1, content.size(), file.get()));
    }
    char buffer[64 * 1024];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get()))
        content.append(buffer, n);
    // fread() returns 0 both at the end and on an error; only ferror() tells them apart.
    if (std::ferror(file.get()))
        return ioError();
    return content;
}

Status writeFile(const std::string& path, const std::string& content) {
    const std::string temporary = temporaryNameFor(path);
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return lastSystemError();
    bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // The call stands before "&& ok" so that it runs even after an earlier failure.
    ok = std::fflush(file) == 0 && ok;
    // The content must reach the disk before the rename does, or a crash could leave the new name
    // on an incomplete file.
    ok = ::fsync(::fileno(file)) == 0 && ok;
    std::error_code ec = ok ? std::error_code{} : lastErrno();
    // Closing can fail too, but its error is taken only when nothing failed earlier, so the first
    // cause is the one reported.
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        ec = lastErrno();
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        ec = lastErrno();
    }
    if (!ok) {
        std::remove(temporary.c_str());
        // An empty code would make report() return success for a failed write.
        if (!ec)
            ec = std::make_error_code(std::errc::io_error);
    }
    return report(ec);
}

Status deleteFile(const std::string& path) {
    std::error_code ec;
    // fs::remove() would also delete an empty folder, so folders are refused first. The link
    // itself is examined, so a link to a folder can be deleted.
    if (fs::is_directory(fs::symlink_status(path, ec))) {
        return report(std::make_error_code(std::errc::is_a_directory));
    }
    fs::remove(path, ec);
    return report(ec);
}

Status deleteDirectory(const std::string& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    // remove_all() would delete a plain file as well. A link to a folder is refused here too,
    // since its target is not followed.
    if (fs::exists(status) && !fs::is_directory(status)) {
        return report(std::make_error_code(std::errc::not_a_directory));
    }
    // Looking up a missing path may have set ec, yet a missing folder counts as success.
    ec.clear();
    fs::remove_all(path, ec);
    return report(ec);
}

Status renamePath(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return report(ec);
}

Result<std::uintmax_t> fileSize(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec)
        return systemError(ec);
    return size;
}

// "/data//" and "/x" give "/data/x", "/" and "x" give "/x", and a second part of slashes alone
// gives the first part unchanged.
std::string pathJoin(const std::string& first, const std::string& second) {
    if (first.empty())
        return second;
    const auto secondStart = second.find_first_not_of('/');
    if (secondStart == std::string::npos)
        return first;
    std::string joined = first;
    // Stops at one character so that the root "/" survives.
    while (joined.size() > 1 && joined.back() == '/')
        joined.pop_back();
    if (joined != "/")
        joined.push_back('/');
    joined.append(second, secondStart, std::string::npos);
    return joined;
}

}  // namespace platform
