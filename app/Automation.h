#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Object;
}

namespace pomtik {

// Runs an automation script, one command a line, against the running app:
//   wait SECONDS | frames N | tap NAME | tap X Y | drag NAME|X Y to X Y [SECONDS]
//   press NAME | release NAME | key back|erase | type TEXT
//   until-scene NAME [TIMEOUT]
//   until-shown NAME [TIMEOUT] | until-hidden NAME [TIMEOUT]
//   screenshot FILE.png | dump FILE.json | quit
// Blank lines and lines starting with # are skipped. The whole script is
// checked before it runs, so a typo fails at once and names its line.
//
// The path "-" reads the commands from standard input as they arrive, so a
// tool can choose its next command from the dump of the last. On the
// simulated clock the app waits for each line (no frame runs meanwhile, so
// the run is the same as the script written to a file); on the real clock it
// runs on and takes lines as they come.
class Automation {
  public:
    enum class Status { Running, Finished, Quit, Failed };

    bool load(const std::string& path);
    bool parse(const std::string& text);
    const std::string& error() const { return error_; }

    // Called at the start of each frame, before input is dispatched: feeds
    // pointer and key input and advances through the commands.
    Status beforeFrame();
    // Called after the frame is drawn: takes screenshots and dumps.
    Status afterDraw();

    // The object tree as the `dump` command writes it.
    static std::string dumpJson();
    // The first active object with this name (or path) in the active scene,
    // then among the objects that survive scene changes.
    static platform::Object* findObject(const std::string& name);
    // Whether an object of that name (or path) is active on screen.
    static bool shown(const std::string& name);

  private:
    struct Target {
        std::string name;  // empty when given as coordinates
        platform::Vec2 point;
    };
    struct Command {
        int line = 0;
        std::string verb;
        double number = 0;
        Target from;
        Target to;
        std::string arg;
        std::string arg2;  // a screenshot's file of the frame drawn whole
    };
    bool parseLine(const std::string& line, int number, Command& out);
    bool resolve(const Target& t, platform::Vec2& out);
    Status fail(const Command& c, const std::string& why);
    Status startCommand(Command& c);
    Status continueCommand(Command& c);
    // Takes the next streamed command: Running once one is queued, or when
    // none has come yet on the real clock; Finished at the end of input.
    Status readStreamed();
    bool takeStreamedLine(std::string& line);

    std::vector<Command> commands_;
    size_t next_ = 0;
    bool inProgress_ = false;
    bool pendingAfterDraw_ = false;
    double startedAt_ = 0;
    unsigned long long startedFrame_ = 0;
    platform::Vec2 dragFrom_, dragTo_;
    int stage_ = 0;
    std::string error_;
    int streamFd_ = -1;
    std::string streamBuffer_;
    bool streamEnded_ = false;
    int streamLines_ = 0;
};

}  // namespace pomtik
