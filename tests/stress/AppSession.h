#pragma once
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pomtik::stress {

// How the program runs: headless on the simulated clock (fast, exact),
// headless paced in real time, or in a window (on the display the tool was
// given) in real time.
enum class ClockMode { Simulated, Real, Window };

// The real program reading its automation commands from a pipe: each step
// sends a few commands and a dump, and waits for the dump to say where the
// app now is. Everything sent is kept, so a failing run can be handed back as
// a script that replays it.
//
// A run is hung when its frames stop: the program keeps its frame count in a
// heartbeat file, so a slow build on a busy machine that still draws frames
// is waited for, and one stuck inside a frame is caught within 10 s.
class AppSession {
  public:
    enum class Outcome { Ok, Exited, Crashed, Hung };

    AppSession(std::string program, std::vector<std::string> args, std::string workFolder,
               ClockMode mode = ClockMode::Simulated);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    bool start();
    // Sends the commands and a dump after them and waits for the dump; the
    // commands take about `seconds` of the app's clock.
    Outcome step(const std::vector<std::string>& commands, double seconds);
    // Sends quit and waits for the program to end.
    Outcome finish();

    const nlohmann::json& lastDump() const { return dump_; }
    std::string scene() const;
    // How the program ended: its exit status, or the signal that ended it.
    std::string ending() const;
    int exitStatus() const { return exitStatus_; }
    const std::vector<std::string>& sent() const { return sent_; }
    // The run as a script and the command line that replays it.
    std::string replayScript() const;
    std::string replayCommand(const std::string& scriptPath) const;
    // The program's last lines of output, for the failure report.
    std::string outputTail(size_t lines = 30) const;

  private:
    bool send(const std::string& line);
    bool reaped(bool wait);
    void kill();
    // The frames run so far, from the heartbeat file (0 before the first).
    unsigned long long beats() const;
    std::vector<std::string> modeArgs() const;

    std::string program_;
    std::vector<std::string> args_;
    std::string folder_;
    std::string dumpPath_;
    std::string logPath_;
    std::string heartbeatPath_;
    ClockMode mode_;
    pid_t pid_ = -1;
    int input_ = -1;
    int exitStatus_ = -1;
    int signal_ = 0;
    bool hung_ = false;
    nlohmann::json dump_;
    std::vector<std::string> sent_;
};

}  // namespace pomtik::stress
