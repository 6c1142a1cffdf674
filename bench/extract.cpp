// Extraction of a 512 MiB entry by ZipArchive against `unzip -p` into a new
// file, for the two kinds of entry a bundle holds: stored (video, which
// does not compress) and deflated.
//
// Both sides are whole processes timed from outside, from their start to
// their exit: ours is this program run again as a driver (--extract) that
// opens the archive, extracts the entry and exits, as unzip does.
//
// The stored entry is random bytes; the deflated one is base64 text of
// random bytes, which deflate brings to about 76 %: real work for inflate.
// Both archives are made in a temporary folder and read once before the
// rounds, so both sides read them from the page cache.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "support/BenchSupport.h"
#include "support/Harness.h"

namespace {

namespace fs = std::filesystem;

// A multiple of the 1 MiB block in makeEntryData, so the loop there ends on exactly this size,
// which checkOutput then expects.
constexpr std::uint64_t kEntrySize = 512ull << 20;
constexpr const char* kEntryName = "ep07/ep07_video.m4v";

constexpr const char* kDriveFlag = "--extract";

// The driver: extracts one entry of an archive into a file and exits.
int drive(const char* archive, const char* entry, const char* out) {
    platform::ZipArchive zip;
    platform::Status done = zip.open(archive);
    if (done)
        done = zip.extractEntry(entry, out);
    if (done)
        return 0;
    std::fprintf(stderr, "extract: %s\n", done.error().message.c_str());
    return 1;
}

// Fills the file with random bytes, or with random base64 letters in lines when text is set. The
// fixed seed makes the data the same on every run.
void makeEntryData(const fs::path& path, bool text) {
    std::mt19937_64 random(7);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> block(1 << 20);
    for (std::uint64_t written = 0; written < kEntrySize; written += block.size()) {
        for (std::size_t i = 0; i < block.size(); i += 8) {
            std::uint64_t r = random();
            // One 64-bit number yields eight bytes, lowest first. 256 is a multiple of 64, so the
            // remainder favours no letter: a byte of 65 gives 1, the letter B. Each letter carries
            // 6 random bits in 8, which is why deflate cannot go much below 75 %.
            for (int b = 0; b < 8; ++b, r >>= 8)
                block[i + b] = text ? static_cast<unsigned char>(kAlphabet[(r & 0xff) % 64])
                                    : static_cast<unsigned char>(r);
        }
        // Every 77th byte becomes a line end, at 76, 153 and so on, leaving lines of 76 letters.
        // The count restarts with each block, so the line across a seam is longer.
        if (text)
            for (std::size_t i = 76; i < block.size(); i += 77)
                block[i] = '\n';
        std::fwrite(block.data(), 1, block.size(), out);
    }
    std::fclose(out);
}

// Writes the entry's data to a temporary file, packs it as the single entry of a new archive and
// returns the archive's path.
std::string makeArchive(const fs::path& folder, const std::string& name, bool deflated) {
    const fs::path data = folder / "data.bin";
    makeEntryData(data, deflated);
    const std::string path = (folder / name).string();
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t* source = archive ? zip_source_file(archive, data.c_str(), 0, -1) : nullptr;
    // Each step runs only if the one before gave a result, so a failure in any of the three ends
    // as -1 and one test covers them all.
    const zip_int64_t index = source ? zip_file_add(archive, kEntryName, source, 0) : -1;
    if (index < 0)
        throw std::runtime_error("cannot make " + path);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index),
                             deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 6);
    // libzip reads and compresses the source only here, so data.bin has to stay in place until the
    // archive is closed.
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write " + path);
    fs::remove(data);
    return path;
}

// Checks the size alone, not the contents; a missing file counts as 0 bytes and throws too.
void checkOutput(const std::string& path, const char* who) {
    if (platform::fileSize(path).value_or(0) != kEntrySize)
        throw std::runtime_error(std::string(who) + " wrote no complete file");
}

void compareOn(const fs::path& folder, const std::string& archiveName, const char* kind) {
    const std::string archive = (folder / archiveName).string();
    const std::string oursOut = (folder / "ours.bin").string();
    const std::string peerOut = (folder / "new.bin").string();
    const std::string command = "unzip -p " + archiveName + " " + kEntryName + " > new.bin";
    bench::warm(archive);

    bench::Comparison c;
    c.row.work = std::string("extract a ") + kind + " 512 MiB entry into a new file";
    c.row.ours = "ZipArchive::extractEntry in a driver process of its own, timed from outside";
    c.row.peer = command;
    c.row.quantity = "peer s / our s";
    c.row.goal = bench::Goal::atLeast(2);
    c.prepare = [&] {
        bench::freshDestination({oursOut, peerOut});
        bench::readyPageCache(folder.string(), 1u << 30);
    };
    c.ours = [&] {
        const auto start = bench::Clock::now();
        const int exit = bench::run({"/proc/self/exe", kDriveFlag, archive, kEntryName, oursOut});
        const double took = bench::secondsSince(start);
        if (exit != 0)
            throw std::runtime_error("the extraction driver exited with " + std::to_string(exit));
        checkOutput(oursOut, "ZipArchive");
        return took;
    };
    c.peer = [&] {
        const auto start = bench::Clock::now();
        const int exit = bench::shell(command, folder.string());
        const double took = bench::secondsSince(start);
        if (exit != 0)
            throw std::runtime_error("unzip exited with " + std::to_string(exit));
        checkOutput(peerOut, "unzip");
        return took;
    };
    bench::compare(c);
    bench::freshDestination({oursOut, peerOut});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kDriveFlag) == 0)
        return drive(argv[2], argv[3], argv[4]);
    char pattern[] = "/tmp/pomtik-bench-extract-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    const fs::path folder = pattern;
    try {
        makeArchive(folder, "stored.zip", false);
        makeArchive(folder, "deflated.zip", true);
        std::printf("deflated archive: %.0f MiB for the 512 MiB entry\n",
                    static_cast<double>(fs::file_size(folder / "deflated.zip")) / (1 << 20));
        compareOn(folder, "stored.zip", "stored");
        compareOn(folder, "deflated.zip", "deflated");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "extract: %s\n", e.what());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
