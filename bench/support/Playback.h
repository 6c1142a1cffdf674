#pragma once
// What the playback benchmarks share: the episode they play, the two cores
// both sides run on, and the peer, ffmpeg decoding the same file.
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Harness.h"

namespace bench::playback {

constexpr int kSeconds = 30;
constexpr int kFrameRate = 30;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// The peer as a reader types it in the episode's folder: one decoding
// thread, the sound left out, on the same two cores as our side.
constexpr const char* kPeer = "taskset -c 0,1 ffmpeg -threads 1 -i clip.mp4 -an -f null -";

inline std::filesystem::path folder() {
    return std::filesystem::temp_directory_path() / "pomtik-bench-playback";
}

// Moving, detailed pictures (ffmpeg's testsrc2) with an AAC sound track, at
// a bit rate an app downloads, keyframes every two seconds: made once and
// kept for later runs. Returns the file, empty when ffmpeg cannot make it.
inline std::string episode() {
    namespace fs = std::filesystem;
    const fs::path file = folder() / "clip.mp4";
    if (fs::exists(file))
        return file.string();
    fs::create_directories(folder());
    const fs::path partial = folder() / "making.mp4";
    const std::string seconds = std::to_string(kSeconds);
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const int made =
        run({"ffmpeg",
             "-hide_banner",
             "-loglevel",
             "error",
             "-y",
             "-f",
             "lavfi",
             "-i",
             "testsrc2=s=" + size + ":r=" + std::to_string(kFrameRate) + ":d=" + seconds,
             "-f",
             "lavfi",
             "-i",
             "sine=frequency=440:sample_rate=44100:duration=" + seconds,
             "-c:v",
             "libx264",
             "-preset",
             "medium",
             "-b:v",
             "3M",
             "-g",
             std::to_string(2 * kFrameRate),
             "-pix_fmt",
             "yuv420p",
             "-c:a",
             "aac",
             "-b:a",
             "128k",
             "-f",
             "mp4",
             partial.string()});
    if (made != 0)
        return {};
    fs::rename(partial, file);
    return file.string();
}

// Our side runs on the cores the peer's taskset names. False when this
// process may not use them.
inline bool holdToPeerCores() {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    CPU_SET(0, &chosen);
    CPU_SET(1, &chosen);
    return ::sched_setaffinity(0, sizeof chosen, &chosen) == 0;
}

// The same peer made to decode at the clip's own rate instead of flat out,
// as playback must: what pacing alone costs, with no sound, no screen and
// nothing handed over.
constexpr const char* kPacedPeer = "taskset -c 0,1 ffmpeg -re -threads 1 -i clip.mp4 -an -f null -";

// One run of `command` in the episode's folder: its CPU seconds (user and
// system, every thread and child). Throws when it fails, which ends the
// comparison.
inline double peerCpu(const char* command = kPeer) {
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    if (shell(command, folder().string()) != 0)
        throw std::runtime_error(std::string("the peer failed: ") + command);
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

// The episode made, read into the page cache and this process held to the
// peer's cores; empty, with both rows reported as not measured, when that
// cannot be done.
inline std::string readyToPlay(const Row& cpu, const Row& dropped) {
    const std::string file = episode();
    if (file.empty() || !holdToPeerCores()) {
        const char* why =
            file.empty() ? "ffmpeg cannot make the episode" : "cannot run on cores 0 and 1";
        reportUnmeasured(cpu, why);
        reportUnmeasured(dropped, why);
        return {};
    }
    warm(file);
    return file;
}

// One round of our side: its CPU seconds and the pictures it showed and dropped.
struct Playback {
    double cpu = 0;
    std::int64_t shown = 0;
    std::int64_t dropped = 0;
};

// Runs `play` against the peer round by round and reports the CPU row, then
// the pictures dropped in the same rounds (the untimed first run left out,
// as it is from the ratios).
inline void compareAndReport(const Row& cpu, Row dropped, const std::function<Playback()>& play) {
    Comparison c;
    c.row = cpu;
    c.unit = "CPU s";
    std::vector<Playback> rounds;
    c.ours = [&] {
        rounds.push_back(play());
        return rounds.back().cpu;
    };
    c.peer = [] { return peerCpu(); };
    c.ratio = [](double ours, double peer) { return ours / peer; };
    const Row measured = compare(c);
    if (measured.values.empty()) {
        reportUnmeasured(dropped, measured.note);
        return;
    }
    std::string shown;
    for (size_t i = 1; i < rounds.size(); ++i) {
        dropped.values.push_back(static_cast<double>(rounds[i].dropped));
        shown += (shown.empty() ? "" : ", ") + std::to_string(rounds[i].shown);
    }
    dropped.note = "pictures shown of " + std::to_string(kSeconds * kFrameRate) + ": " + shown;
    report(dropped);
}

// What each thread of this process has used so far (names from /proc): the
// decoder, the pipeline's threads, the main thread, the sound device's.
struct ThreadCpu {
    std::string name;
    double cpu = 0;  // seconds
    // Each time a thread sleeps and is woken costs CPU of its own, which on
    // a virtual machine is far from negligible.
    long sleeps = 0;
};

inline std::map<std::string, ThreadCpu> threadCpu() {
    namespace fs = std::filesystem;
    const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    std::map<std::string, ThreadCpu> threads;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream in(task.path() / "stat");
        std::string line;
        std::getline(in, line);
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::vector<std::string> fields{std::istream_iterator<std::string>(rest), {}};
        if (fields.size() < 13)
            continue;
        ThreadCpu& t = threads[task.path().filename().string()];
        t.name = line.substr(open + 1, close - open - 1);
        // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
        t.cpu = (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
        std::ifstream status(task.path() / "status");
        for (std::string entry; std::getline(status, entry);)
            if (entry.rfind("voluntary_ctxt_switches:", 0) == 0)
                t.sleeps = std::stol(entry.substr(entry.find(':') + 1));
    }
    return threads;
}

// Prints what each thread used since `before` (a thread started since then
// counts from nothing), when POMTIK_BENCH_THREADS is set.
inline void printThreadCpu(const std::map<std::string, ThreadCpu>& before) {
    if (!std::getenv("POMTIK_BENCH_THREADS"))
        return;
    for (const auto& [id, now] : threadCpu()) {
        const auto was = before.find(id);
        const ThreadCpu from = was != before.end() ? was->second : ThreadCpu{};
        if (now.cpu - from.cpu < 0.005 && now.sleeps == from.sleeps)
            continue;
        std::fprintf(stderr, "  %-16s %.2f s, %ld sleeps\n", now.name.c_str(), now.cpu - from.cpu,
                     now.sleeps - from.sleeps);
    }
}

}  // namespace bench::playback
