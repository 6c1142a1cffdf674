#pragma once
#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace pomtik::stress {

// The real program, headless on the simulated clock, reading its automation
// commands from a pipe: each step sends a few commands and a dump, and waits
// for the dump to say where the app now is. Everything sent is kept, so a
// failing run can be handed back as a script that replays it.
class AppSession {
  public:
    enum class Outcome { Ok, Exited, Crashed, Hung };

    AppSession(std::string program, std::vector<std::string> args, std::string workFolder);
    ~AppSession();
    AppSession(const AppSession&) = delete;
    AppSession& operator=(const AppSession&) = delete;

    bool start();
    // Sends the commands and a dump after them; the dump must come within
    // 10 s plus the simulated time the commands take, else the app hangs.
    Outcome step(const std::vector<std::string>& commands, double simulatedSeconds);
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

    std::string program_;
    std::vector<std::string> args_;
    std::string folder_;
    std::string dumpPath_;
    std::string logPath_;
    pid_t pid_ = -1;
    int input_ = -1;
    int exitStatus_ = -1;
    int signal_ = 0;
    bool hung_ = false;
    nlohmann::json dump_;
    std::vector<std::string> sent_;
};

}  // namespace pomtik::stress
