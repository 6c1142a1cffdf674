// Download time of HttpClient against `curl -o` into a new file, from the
// same local server, and the memory a download adds while it runs.
//
// Both sides are whole processes timed from outside, from their start to
// their exit: ours is this program run again as a driver (--download) that
// fetches the file as the app drives its client, tells its memory growth
// and exits, as curl does.
//
// A 512 MiB file of random bytes is made in a temporary folder and served by
// Python's static file server on 127.0.0.1.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/io/ResumableDownload.h"
#include "support/BenchSupport.h"
#include "support/Harness.h"

extern char** environ;

namespace {

using bench::spawn;
using bench::waitFor;

namespace fs = std::filesystem;

// A whole number of MiB, because makeBigFile writes blocks of 1 MiB and would overshoot any other
// size; download and the curl round both compare against this exact value.
constexpr std::uint64_t kFileSize = 512ull << 20;

// What startServer sets up and stopServer takes down. The server stays at -1 until a process has
// been started, which stopServer relies on.
struct Setup {
    fs::path folder;
    std::string url;
    pid_t server = -1;
    int port = 0;
};

// The one shared instance, made on the first call.
Setup& setup() {
    static Setup s;
    return s;
}

// Binds to port 0, which lets the kernel pick a free port, and reads the choice back with
// getsockname. The socket is closed before returning so that the server can bind the same port.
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

// Tells whether something listens on the port by connecting and closing again without sending a
// byte; startServer calls it until it succeeds.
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
    // The fixed seed gives the same bytes on every run, so runs stay comparable.
    std::mt19937_64 random(42);
    // 131,072 words of 8 bytes make one block of 1 MiB, refilled for each of the 512 writes so
    // that no block is simply repeated.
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
        // The colon has to follow the name at once, so a name that is merely the start of a longer
        // field does not match. From "VmRSS:   1234 kB" strtol skips the blanks, stops at the unit
        // and returns 1234.
        if (line.compare(0, length, name) == 0 && line[length] == ':') {
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
        }
    }
    // No such field, or no readable status file.
    return -1;
}

// VmHWM only ever rises by itself, so without this a round would report the peak of an earlier
// one.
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
    // The server's workers run as another user and must be able to read it.
    fs::permissions(s.folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    makeBigFile(s.folder / "big.bin");
    // The port is kept in the setup as well, since stopServer needs it to find the server's own
    // folder.
    const int port = s.port = freePort();
    // The app's own content server (nginx), as the downloads meet it.
    s.server = spawn({POMTIK_SOURCE_DIR "/tools/serve_content.sh", "run", s.folder.string(),
                      std::to_string(port)});
    if (s.server < 0)
        throw std::runtime_error("cannot start tools/serve_content.sh");
    // The server needs a moment before it listens. This tries up to 200 times, 50 ms apart, so it
    // waits for about 10 s at most.
    for (int i = 0; i < 200 && !accepts(port); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    s.url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
}

void stopServer() {
    auto& s = setup();
    // The test matters: kill with -1 would signal every process this user may signal. The server
    // is waited for before its folder is removed.
    if (s.server > 0) {
        ::kill(s.server, SIGTERM);
        waitFor(s.server);
    }
    std::error_code ignored;
    fs::remove_all(s.folder, ignored);
    // The server's configuration and logs, kept beside the folder it served.
    fs::remove_all(s.folder.string() + "-server-" + std::to_string(s.port), ignored);
}

// Compares block by block, so that two files of 512 MiB are never held in memory. A file that
// cannot be opened never reaches eof, so the result is false.
bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(1 << 20), by(1 << 20);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        // Only the bytes just read are compared, as a short last block leaves older bytes behind
        // it in the buffers. Files of different lengths show up as different counts.
        if (x.gcount() != y.gcount() ||
            !std::equal(bx.begin(), bx.begin() + x.gcount(), by.begin()))
            return false;
    }
    // The files are an exact number of blocks, so the 512th read ends without eof; one more read
    // of 0 bytes on both sides sets it and ends the loop.
    return x.eof() && y.eof();
}

// How a round drives the client: as the app's frame loop drives a bundle
// download (a ResumableDownload, with the request and the client's poll once
// per 60 Hz frame), as it drives a plain request, or as tools and tests do
// (polls as fast as the socket delivers).
enum class Driven { AppBundle, Frames, UntilDone };

// Moves a fixed schedule on instead of sleeping a fixed time, so late frames do not add up: after
// 20 ms of work the 16.7 ms mark has passed, this returns at once, and the next frame is still due
// at 33.3 ms.
void nextFrame(bench::Clock::time_point& frame) {
    frame += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(frame);
}

double download(const std::string& out, double& growthMiB, Driven driven) {
    auto& client = platform::HttpClient::instance();
    const long rssBefore = statusField("VmRSS");
    resetPeakMemory();
    const auto start = bench::Clock::now();
    auto frame = start;
    std::string error;
    if (driven == Driven::AppBundle) {
        platform::ResumableDownload bundle(setup().url, out);
        while (!bundle.isDone()) {
            client.poll();
            bundle.update();
            nextFrame(frame);
        }
        if (!bundle.succeeded())
            error = bundle.error();
    } else {
        auto request = client.get(setup().url, out);
        while (!request->isDone()) {
            client.poll();
            if (driven == Driven::Frames)
                nextFrame(frame);
            else
                client.waitForActivity(10);
        }
        if (!request->succeeded())
            error = request->error();
    }
    const double took = bench::secondsSince(start);
    growthMiB = static_cast<double>(statusField("VmHWM") - rssBefore) / 1024.0;
    if (!error.empty())
        throw std::runtime_error("download failed: " + error);
    return took;
}

constexpr const char* kDriveFlag = "--download";
constexpr const char* kDrivenNames[] = {"bundle", "frames", "until-done"};

// The driver: one download of `url` into `out`, driven as `how` names; prints
// its peak memory growth in MiB.
int drive(const char* how, const char* url, const char* out) {
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(how, kDrivenNames[i]) != 0)
            continue;
        setup().url = url;
        try {
            double growth = 0;
            download(out, growth, static_cast<Driven>(i));
            std::printf("%.3f\n", growth);
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "download: %s\n", e.what());
            return 1;
        }
    }
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kDriveFlag) == 0)
        return drive(argv[2], argv[3], argv[4]);
    try {
        startServer();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "download: %s\n", e.what());
        return 0;
    }
    auto& s = setup();
    const std::string folder = s.folder.string();
    const std::string oursOut = folder + "/ours.bin";
    const std::string peerOut = folder + "/new.bin";
    const std::string command = "curl -o new.bin " + s.url;
    const std::string source = folder + "/big.bin";
    bench::warm(source);

    std::vector<double> growth;
    auto compareDriven = [&](Driven driven) {
        bench::Comparison c;
        c.row.work = "download 512 MiB over loopback into a new file";
        c.row.ours =
            std::string(driven == Driven::AppBundle ? "ResumableDownload, updated and polled once "
                                                      "a 60 Hz frame as bundle downloads are"
                        : driven == Driven::Frames
                            ? "HttpClient::get, polled once a 60 Hz frame as the app does"
                            : "HttpClient::get, polled until done as tools do") +
            ", in a driver process of its own, timed from outside";
        c.row.peer = command;
        c.row.quantity = "peer s / our s";
        c.row.goal = bench::Goal::atLeast(0.95);
        c.prepare = [&] {
            bench::freshDestination({oursOut, peerOut});
            bench::readyPageCache(folder, 1u << 30);
        };
        const std::string told = folder + "/driver.txt";
        c.ours = [&] {
            const auto start = bench::Clock::now();
            const int exit = bench::run({"/proc/self/exe", kDriveFlag,
                                         kDrivenNames[static_cast<int>(driven)], s.url, oursOut},
                                        told.c_str());
            const double took = bench::secondsSince(start);
            if (exit != 0)
                throw std::runtime_error("the download driver exited with " + std::to_string(exit));
            if (platform::fileSize(oursOut).value_or(0) != kFileSize)
                throw std::runtime_error("HttpClient wrote no complete file");
            if (!sameBytes(oursOut, source))
                throw std::runtime_error("HttpClient's file differs from the served one");
            double g = -1;
            if (std::FILE* in = std::fopen(told.c_str(), "r")) {
                if (std::fscanf(in, "%lf", &g) != 1)
                    g = -1;
                std::fclose(in);
            }
            if (g < 0)
                throw std::runtime_error("the download driver told no memory growth");
            growth.push_back(g);
            return took;
        };
        c.peer = [&] {
            const auto start = bench::Clock::now();
            const int exit = bench::shell(command, folder);
            const double took = bench::secondsSince(start);
            if (exit != 0)
                throw std::runtime_error("curl exited with " + std::to_string(exit));
            if (platform::fileSize(peerOut).value_or(0) != kFileSize)
                throw std::runtime_error("curl wrote no complete file");
            if (!sameBytes(peerOut, source))
                throw std::runtime_error("curl's file differs from the served one");
            return took;
        };
        bench::compare(c);
    };
    compareDriven(Driven::AppBundle);
    compareDriven(Driven::Frames);
    compareDriven(Driven::UntilDone);

    bench::Row memory;
    memory.work = "download 512 MiB: peak memory growth of each of our rounds";
    memory.ours = "ResumableDownload and HttpClient::get, every way of driving them";
    memory.peer = "-";
    memory.quantity = "MiB";
    memory.goal = bench::Goal::below(16).inEveryRound();
    // The untimed first runs are rounds of ours too: they count here.
    memory.values = growth;
    bench::report(memory);

    bench::freshDestination({oursOut, peerOut});
    stopServer();
    return 0;
}
