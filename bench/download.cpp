// Download throughput of HttpClient against the curl command line, from the
// same local server, and the memory a download adds while it runs.
//
// A 512 MiB file is made in a temporary folder and served by Python's static
// file server on 127.0.0.1. The last line printed gives the throughput ratio
// (goal: close to 1) and the peak memory growth (goal: under 16 MiB).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/io/Files.h"
#include "platform/io/HttpClient.h"
#include "support/BenchSupport.h"

extern char** environ;

namespace {

using bench::record;
using bench::spawn;
using bench::waitFor;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kFileSize = 512ull << 20;

struct Setup {
    fs::path folder;
    std::string url;
    pid_t server = -1;
};

Setup& setup() {
    static Setup s;
    return s;
}

// Best (shortest) time of each contender, in seconds.
double bestClient = 0;
double bestCurl = 0;
double peakGrowthMiB = 0;

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Random bytes, so that nothing on the way can take a shortcut.
void makeBigFile(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 random(42);
    std::vector<std::uint64_t> block((1 << 20) / 8);
    for (std::uint64_t written = 0; written < kFileSize; written += 1 << 20) {
        for (auto& word : block)
            word = random();
        out.write(reinterpret_cast<const char*>(block.data()), 1 << 20);
    }
}

// In kB, from /proc/self/status.
long statusField(const char* name) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(status, line)) {
        if (line.compare(0, length, name) == 0 && line[length] == ':') {
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
        }
    }
    return -1;
}

void resetPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets VmHWM to the current RSS
}

void startServer() {
    auto& s = setup();
    char pattern[] = "/tmp/pomtik-bench-download-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    s.folder = pattern;
    makeBigFile(s.folder / "big.bin");
    const int port = freePort();
    s.server = spawn({"python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory",
                      s.folder.string(), std::to_string(port)});
    if (s.server < 0)
        throw std::runtime_error("cannot start python3 -m http.server");
    for (int i = 0; i < 200 && !accepts(port); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    s.url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
}

void stopServer() {
    auto& s = setup();
    if (s.server > 0) {
        ::kill(s.server, SIGTERM);
        waitFor(s.server);
    }
    std::error_code ignored;
    fs::remove_all(s.folder, ignored);
}

// Polls as fast as the socket delivers: the client's own ceiling.
void BM_HttpClient(benchmark::State& state) {
    auto& client = platform::HttpClient::instance();
    const std::string out = (setup().folder / "client.bin").string();
    const long rssBefore = statusField("VmRSS");
    resetPeakMemory();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto request = client.get(setup().url, out);
        while (!request->isDone()) {
            client.poll();
            client.waitForActivity(10);
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        if (!request->succeeded() || platform::fileSize(out) != kFileSize) {
            state.SkipWithError(("download failed: " + request->error()).c_str());
            break;
        }
        state.SetIterationTime(record(bestClient, took.count()));
        platform::deleteFile(out);
    }
    peakGrowthMiB = (statusField("VmHWM") - rssBefore) / 1024.0;
    state.counters["peak_growth_MiB"] = peakGrowthMiB;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// The same download driven the way the app drives it: one poll per 60 Hz frame.
void BM_HttpClientFramePaced(benchmark::State& state) {
    auto& client = platform::HttpClient::instance();
    const std::string out = (setup().folder / "paced.bin").string();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto request = client.get(setup().url, out);
        auto nextFrame = start;
        while (!request->isDone()) {
            client.poll();
            nextFrame += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(nextFrame);
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        if (!request->succeeded()) {
            state.SkipWithError(("download failed: " + request->error()).c_str());
            break;
        }
        state.SetIterationTime(took.count());
        platform::deleteFile(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void BM_CurlCommand(benchmark::State& state) {
    const std::string out = (setup().folder / "curl.bin").string();
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t curl = spawn({"curl", "-s", "-f", "-o", out, setup().url});
        const int exit = curl > 0 ? waitFor(curl) : -1;
        const std::chrono::duration<double> took = Clock::now() - start;
        if (exit != 0 || platform::fileSize(out) != kFileSize) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(record(bestCurl, took.count()));
        platform::deleteFile(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

BENCHMARK(BM_CurlCommand)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpClient)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HttpClientFramePaced)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    startServer();
    benchmark::RunSpecifiedBenchmarks();
    stopServer();
    benchmark::Shutdown();
    if (bestClient > 0 && bestCurl > 0) {
        const double mib = static_cast<double>(kFileSize) / (1 << 20);
        std::printf(
            "download 512 MiB: HttpClient %.0f MiB/s, curl -o %.0f MiB/s, ratio %.2f; "
            "peak memory growth %.1f MiB (goal < 16)\n",
            mib / bestClient, mib / bestCurl, bestCurl / bestClient, peakGrowthMiB);
    }
    return 0;
}
