// Random input against the real program: seeded runs of taps, drags, holds
// and back keys chosen from what each dump shows, every run walked home with
// the back key at the end. A crash, a hang, an exit other than 0 or a scene
// with no way home fails, and prints its seed and the script that replays it.
//
//   pomtik-stress --program build/pomtik [--minutes M | --runs N] [--first-seed S]
//                 [--steps N] [--work DIR] [--real-clock | --window]
//
// --real-clock runs the program headless at real speed, 60 frames a second;
// --window in a real window on the display the tool itself was given (for
// instance under xvfb-run).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "StressRun.h"

namespace fs = std::filesystem;
using namespace pomtik::stress;

namespace {

// Zero minutes and zero runs mean the limit was not given. parse() wants at least one of them
// above zero, and main() goes by runs when both are set.
struct Options {
    std::string program;
    double minutes = 0;
    int runs = 0;
    uint64_t firstSeed = 1;
    int steps = 150;
    std::string work = (fs::temp_directory_path() / "pomtik-stress").string();
    ClockMode mode = ClockMode::Simulated;
};

// Fills o from the command line and returns false when main() should print the usage. Text that is
// not a number reads as 0, so "--runs x" alone fails the final check, just as if no limit had been
// given.
bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The switches without a value come before the check for a following word, or a trailing
        // --window would be refused. The last of them wins.
        if (a == "--real-clock" || a == "--window") {
            o.mode = a == "--window" ? ClockMode::Window : ClockMode::Real;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        std::string v = argv[++i];
        if (a == "--program")
            o.program = v;
        else if (a == "--minutes")
            o.minutes = std::atof(v.c_str());
        else if (a == "--runs")
            o.runs = std::atoi(v.c_str());
        else if (a == "--first-seed")
            o.firstSeed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--steps")
            o.steps = std::atoi(v.c_str());
        else if (a == "--work")
            o.work = v;
        else
            return false;
    }
    return !o.program.empty() && (o.minutes > 0 || o.runs > 0) && o.steps > 0;
}

// The separator depends on the text so far being empty, which works because Run::noteScene() keeps
// empty names out of the list.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items)
        out += (out.empty() ? "" : ", ") + s;
    return out;
}

void reportFailure(const RunResult& r, const std::string& folder) {
    // The name has to match the one Run::failed() passes to replayCommand(). It is relative there,
    // hence the cd in the printed line.
    std::string script = (fs::path(folder) / "replay.txt").string();
    std::ofstream(script) << r.replayScript;
    std::printf("\nFAILED seed %llu: %s\n", static_cast<unsigned long long>(r.seed),
                r.failure.c_str());
    std::printf("--- the program's last output ---\n%s", r.output.c_str());
    std::printf("--- replay: (cd %s && %s) ---\n%s--- end of replay script ---\n\n", folder.c_str(),
                r.replayCommand.c_str(), r.replayScript.c_str());
}

}  // namespace

// Exits with 0 when no seed failed, 1 when at least one did and 2 for bad arguments.
int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: pomtik-stress --program PATH (--minutes M | --runs N) "
                     "[--first-seed S] [--steps N] [--work DIR] [--real-clock | --window]\n");
        return 2;
    }
    // The replay line first changes into the seed's folder, from where a relative program path
    // would no longer lead to the program.
    o.program = fs::absolute(o.program).string();
    fs::create_directories(o.work);
    using Clock = std::chrono::steady_clock;
    auto began = Clock::now();
    auto elapsedMinutes = [&] {
        return std::chrono::duration<double>(Clock::now() - began).count() / 60;
    };
    struct Coverage {
        int runs = 0, inputs = 0;
    };
    std::map<std::string, Coverage> coverage;
    std::vector<uint64_t> failedSeeds, quitSeeds;
    int done = 0;
    uint64_t seed = o.firstSeed;
    const char* clock = o.mode == ClockMode::Simulated ? "simulated clock"
                        : o.mode == ClockMode::Real    ? "real clock, headless"
                                                       : "real clock, in a window";
    // The temporary strings behind c_str() live until this whole statement ends, so printf can
    // still read them.
    std::printf("stress: %s on the %s, seeds from %llu, %d inputs a run, %s\n", o.program.c_str(),
                clock, static_cast<unsigned long long>(o.firstSeed), o.steps,
                o.runs > 0 ? (std::to_string(o.runs) + " runs").c_str()
                           : (std::to_string(o.minutes) + " minutes").c_str());
    // Output to a pipe or file is buffered, so without the flush progress would show up late.
    std::fflush(stdout);
    for (;; ++seed) {
        // Checked only between runs: a run begun just before the minutes are up is still finished.
        // With --runs 3 --first-seed 5 the seeds are 5, 6 and 7, and the loop leaves with seed at
        // 8.
        if (o.runs > 0 ? done >= o.runs : elapsedMinutes() >= o.minutes)
            break;
        std::string folder = (fs::path(o.work) / ("seed-" + std::to_string(seed))).string();
        // Clears what an earlier call left for the same seed; a folder that does not exist is no
        // error.
        fs::remove_all(folder);
        auto runBegan = Clock::now();
        // The values follow the order of RunSettings' fields. Program and folder are both strings,
        // so swapping them would still compile.
        RunResult r = runOnce({o.program, folder, seed, o.steps, o.mode});
        ++done;
        // Real seconds, on the simulated clock too.
        double took = std::chrono::duration<double>(Clock::now() - runBegan).count();
        // scenesReached holds a scene once per run, so this counts runs, not visits.
        for (const auto& s : r.scenesReached)
            ++coverage[s].runs;
        // Steps outside the random phase are not in stepsInScene, so a scene seen only on the way
        // to home shows runs but 0 inputs.
        for (const auto& [s, n] : r.stepsInScene)
            coverage[s].inputs += n;
        // The counts need not add up to --steps: waits are left out, a double tap counts as two
        // taps, and letting go of a hold usually takes a step of its own. The back keys of the
        // walk home are not included.
        std::printf("seed %llu: %s in %.0f s, %d taps, %d drags, %d holds, %d back keys; %s\n",
                    static_cast<unsigned long long>(seed),
                    r.failed      ? "FAILED"
                    : r.quitByApp ? "quit by the app"
                                  : "ok",
                    took, r.taps, r.drags, r.holds, r.backs, joined(r.scenesReached).c_str());
        std::fflush(stdout);
        if (r.failed) {
            failedSeeds.push_back(seed);
            reportFailure(r, folder);
        } else {
            // Still a pass: these seeds are listed at the end but do not affect the exit status.
            if (r.quitByApp)
                quitSeeds.push_back(seed);
            // Only failed seeds keep their folder, with the replay script in it, so long sessions
            // do not fill the disk.
            fs::remove_all(folder);
        }
    }
    // seed is already one past the last run here, hence the minus one.
    std::printf("\nstress: %d runs (seeds %llu to %llu) in %.1f minutes, %zu failed\n", done,
                static_cast<unsigned long long>(o.firstSeed),
                static_cast<unsigned long long>(seed - 1), elapsedMinutes(), failedSeeds.size());
    for (uint64_t s : failedSeeds)
        std::printf("  failed: seed %llu\n", static_cast<unsigned long long>(s));
    for (uint64_t s : quitSeeds)
        std::printf("  ended by the app itself (status 0): seed %llu\n",
                    static_cast<unsigned long long>(s));
    std::printf("scene coverage (runs that reached it, random inputs given there):\n");
    for (const auto& [scene, c] : coverage)
        std::printf("  %-28s %4d runs %6d inputs\n", scene.c_str(), c.runs, c.inputs);
    return failedSeeds.empty() ? 0 : 1;
}
