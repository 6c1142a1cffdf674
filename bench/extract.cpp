// Extraction speed of ZipArchive against `unzip -p archive entry > file`.
//
// A zip holding one 512 MiB deflated entry of text-like data (compressible,
// but not trivially) is made in a temporary folder. The last line printed
// gives the ratio unzip time / ZipArchive time (goal: at least 0.9).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/ZipArchive.h"
#include "support/BenchSupport.h"

extern char** environ;

namespace {

using bench::record;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kEntrySize = 512ull << 20;
constexpr const char* kEntryName = "ep07/ep07_video.m4v";

fs::path folder;
std::string archivePath;
double bestArchive = 0;
double bestUnzip = 0;

// Words drawn from a random vocabulary with skewed frequencies, with numbers
// mixed in: deflate gets about 3:1 out of it and has real work to do.
void makeEntryData(const fs::path& path) {
    std::mt19937_64 random(7);
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 5000; ++i) {
        std::string word;
        const int length = 2 + static_cast<int>(random() % 9);
        for (int c = 0; c < length; ++c)
            word.push_back(static_cast<char>('a' + random() % 26));
        vocabulary.push_back(word);
    }
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
    std::string block;
    std::uint64_t written = 0;
    while (written < kEntrySize) {
        block.clear();
        while (block.size() < (1 << 20)) {
            const auto r = random();
            // Squaring skews the choice towards the first words, like real text.
            const double u = static_cast<double>(r & 0xffff) / 65536.0;
            block += vocabulary[static_cast<std::size_t>(u * u * vocabulary.size())];
            block += (r >> 60) == 0 ? std::to_string((r >> 20) & 0xfffff) + "\n" : " ";
        }
        const auto n = std::min<std::uint64_t>(block.size(), kEntrySize - written);
        std::fwrite(block.data(), 1, n, out);
        written += n;
    }
    std::fclose(out);
}

void makeArchive() {
    char pattern[] = "/tmp/pomtik-bench-extract-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    folder = pattern;
    const fs::path data = folder / "data.bin";
    makeEntryData(data);
    archivePath = (folder / "ep07.zip").string();
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t* source = zip_source_file(archive, data.c_str(), 0, -1);
    const zip_int64_t index = zip_file_add(archive, kEntryName, source, 0);
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    if (index < 0 || zip_close(archive) != 0)
        throw std::runtime_error("cannot make the archive");
    fs::remove(data);
}

void BM_ZipArchive(benchmark::State& state) {
    const std::string out = (folder / "archive.out").string();
    for (auto _ : state) {
        const auto start = Clock::now();
        platform::ZipArchive zip;
        const bool ok = zip.open(archivePath) && zip.extractEntry(kEntryName, out);
        const std::chrono::duration<double> took = Clock::now() - start;
        if (!ok || platform::fileSize(out) != kEntrySize) {
            state.SkipWithError(("extraction failed: " + zip.error()).c_str());
            break;
        }
        state.SetIterationTime(record(bestArchive, took.count()));
        platform::deleteFile(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

void BM_UnzipCommand(benchmark::State& state) {
    const std::string out = (folder / "unzip.out").string();
    for (auto _ : state) {
        const auto start = Clock::now();
        const int exit = bench::run({"unzip", "-p", archivePath, kEntryName}, out.c_str());
        const std::chrono::duration<double> took = Clock::now() - start;
        if (exit != 0 || platform::fileSize(out) != kEntrySize) {
            state.SkipWithError("unzip failed");
            break;
        }
        state.SetIterationTime(record(bestUnzip, took.count()));
        platform::deleteFile(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kEntrySize));
}

BENCHMARK(BM_UnzipCommand)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipArchive)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    makeArchive();
    std::printf("archive: %.0f MiB for a %llu MiB entry\n",
                static_cast<double>(fs::file_size(archivePath)) / (1 << 20),
                static_cast<unsigned long long>(kEntrySize >> 20));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (bestArchive > 0 && bestUnzip > 0) {
        const double mib = static_cast<double>(kEntrySize) / (1 << 20);
        std::printf(
            "extract 512 MiB entry: ZipArchive %.0f MiB/s, unzip -p %.0f MiB/s, "
            "ratio %.2f (goal >= 0.9)\n",
            mib / bestArchive, mib / bestUnzip, bestUnzip / bestArchive);
    }
    return 0;
}
