/*
 * Turns script text into checked commands and plays them against the running app, spread over its
 * frames. The commands are queued in commands_, from a whole file before the run or from standard
 * input as lines come. beforeFrame works on the command at next_: startCommand begins it, and
 * continueCommand resumes it on later frames while inProgress_ is set. Screenshots and dumps set
 * pendingAfterDraw_ and are written by afterDraw, which also moves next_ on. The two must be
 * called in turn, with the frame drawn between, or a pending command would start again.
 */
#include "Automation.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <poll.h>
#include <unistd.h>

#include "home/ClickableSprite.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/render/RenderPass.h"
#include "platform/render/Renderer.h"
#include "platform/render/WindowEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/Inspect.h"
#include "platform/ui/Selectable.h"

namespace pomtik {

using platform::Object;
using platform::Vec2;

namespace {

// "3 s", "2.5 s": seconds as a person writes them.
std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// Pointer id used by scripted input; the mouse and first finger are 0.
constexpr int kScriptPointer = 0;
constexpr double kDefaultSceneTimeout = 30;
constexpr double kDefaultDragSeconds = 0.3;

// Splits at runs of white space. A blank line gives an empty vector, which callers must test for
// before they look at w[0].
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// A finite number: "nan" and "inf" would make a wait or a timeout endless.
bool number(const std::string& s, double& out) {
    // The match has to reach the end of the word, so "3s" is refused, and from_chars takes no
    // leading plus sign.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The longest wait a script may ask for, in seconds: anything longer is a
// mistake, and would keep a run going for good.
constexpr double kLongestWait = 24 * 60 * 60;
// Turns the day's limit into one for the frames command: 86400 s * 60 = 5184000 frames.
constexpr double kFramesPerSecond = 60;

// An error message quotes what it takes from a script line (the line, or a
// name in it) cut short, so a huge line cannot flood the output.
std::string cutShort(const std::string& line) {
    constexpr size_t kLongest = 200;
    if (line.size() <= kLongest)
        return line;
    return line.substr(0, kLongest) + "... (" + std::to_string(line.size()) + " characters)";
}

// Depth first, an object before its descendants and those before its next sibling: with A holding
// a B, and another B beside A, "B" finds the one inside A. A name with a slash is tried as a path
// from root, then from the active objects below it. The root's own name is not compared.
Object* findIn(Object* root, const std::string& name) {
    if (name.find('/') != std::string::npos) {
        Object* o = root->find(name);
        if (o && o->activeInHierarchy())
            return o;
        for (auto& ch : root->children())
            if (ch->activeInHierarchy())
                if (Object* hit = findIn(ch.get(), name))
                    return hit;
        return nullptr;
    }
    for (auto& ch : root->children()) {
        // Testing the child's own flag is enough, as the search has come down through active
        // children. An inactive object hides its whole subtree from a script.
        if (!ch->activeSelf() || ch->destroyed())
            continue;
        if (ch->name == name)
            return ch.get();
        if (Object* hit = findIn(ch.get(), name))
            return hit;
    }
    return nullptr;
}

// Writes an object and its subtree, inactive objects included, with "active" telling them apart.
// The ordered json keeps the keys in the order they are set here. "art" and "taps" are present
// just for objects that have such a component, while "rect" is there in either case, null without
// a screen rectangle.
nlohmann::ordered_json dumpObject(const Object& o) {
    nlohmann::ordered_json j;
    j["name"] = o.name;
    j["type"] = platform::typeNameOf(o);
    j["active"] = o.activeInHierarchy();
    j["text"] = platform::visibleTextOf(o);
    // Which picture is on show says which state a control is in.
    if (const auto* image = o.getComponent<platform::Image>())
        j["art"] = image->art();
    if (auto r = platform::screenRectOf(o))
        j["rect"] = {r->x, r->y, r->w, r->h};
    else
        j["rect"] = nullptr;
    // Whether a control takes a tap now: a place on home stops taking them
    // once one was taken and its glide is under way.
    if (o.componentTraits() & platform::Component::kPointerTarget) {
        if (const auto* selectable = o.getComponent<platform::Selectable>())
            j["taps"] = selectable->interactable;
        else if (const auto* place = o.getComponent<ClickableSprite>())
            j["taps"] = place->isEnabled;
    }
    auto children = nlohmann::ordered_json::array();
    for (auto& ch : o.children())
        if (!ch->destroyed())
            children.push_back(dumpObject(*ch));
    j["children"] = std::move(children);
    return j;
}

}  // namespace

bool Automation::load(const std::string& path) {
    if (path == "-") {
        commands_.clear();
        streamFd_ = STDIN_FILENO;
        return true;
    }
    // With an error code the check does not throw. A missing path or a folder leaves the stream
    // unopened and ends in the same message below.
    std::error_code ec;
    std::ifstream in;
    if (std::filesystem::is_regular_file(path, ec))
        in.open(path);
    if (!in.is_open() || !in) {
        error_ = "cannot read script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parse(ss.str());
}

// Stops at the first bad line with error_ set. Blank and comment lines are counted too, so the
// number in a message matches the one an editor shows.
bool Automation::parse(const std::string& text) {
    commands_.clear();
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        auto w = words(line);
        if (w.empty() || w[0][0] == '#')
            continue;
        Command c;
        if (!parseLine(line, n, c))
            return false;
        commands_.push_back(std::move(c));
    }
    return true;
}

// Expects a line with at least one word, which both callers make sure of. It checks form alone:
// whether a named object exists is found out when the command starts, since a scene may create it
// during the run.
bool Automation::parseLine(const std::string& line, int n, Command& c) {
    auto w = words(line);
    c.line = n;
    c.verb = w[0];
    auto bad = [&](const std::string& why) {
        error_ = "script line " + std::to_string(n) + ": " + why + ": " + cutShort(line);
        return false;
    };
    // A target is a name or two numbers; returns how many words it took.
    auto target = [&](size_t at, Target& t) -> size_t {
        if (at >= w.size())
            return 0;
        double x, y;
        // Both words must be numbers to make a point. "tap 100 200" takes two words, while "tap
        // 100" takes one and looks for an object named 100.
        if (at + 1 < w.size() && number(w[at], x) && number(w[at + 1], y)) {
            t.point = {static_cast<float>(x), static_cast<float>(y)};
            return 2;
        }
        t.name = w[at];
        return 1;
    };
    const std::string& v = c.verb;
    if (v == "wait" || v == "frames") {
        if (w.size() != 2 || !number(w[1], c.number) || c.number < 0)
            return bad(v + " wants one number");
        if (v == "frames" && c.number != static_cast<long long>(c.number))
            return bad("frames wants a whole number");
        if (c.number > (v == "frames" ? kLongestWait * kFramesPerSecond : kLongestWait))
            return bad(v + " longer than a day");
    } else if (v == "tap" || v == "press" || v == "release") {
        size_t used = target(1, c.from);
        // The words used must account for the whole line: "tap Door now" uses one word after the
        // verb, and 2 is not 3, so it is refused.
        if (used == 0 || 1 + used != w.size())
            return bad(v + " wants NAME or X Y");
    } else if (v == "drag") {
        size_t used = target(1, c.from);
        // The index of "to" depends on how the start was given. In "drag Door to 10 20 0.5" it is
        // 2, the end point is at 3 and 4, and the seconds at 5, the last of six words. With a
        // start of two numbers these all move up by one.
        size_t at = 1 + used;
        if (used == 0 || at >= w.size() || w[at] != "to")
            return bad("drag wants NAME|X Y to X Y [SECONDS]");
        double x, y;
        if (at + 2 >= w.size() + 0 || !number(w[at + 1], x) || !number(w[at + 2], y))
            return bad("drag wants NAME|X Y to X Y [SECONDS]");
        c.to.point = {static_cast<float>(x), static_cast<float>(y)};
        c.number = kDefaultDragSeconds;
        if (at + 3 < w.size()) {
            if (at + 4 != w.size() || !number(w[at + 3], c.number) || c.number < 0)
                return bad("drag wants NAME|X Y to X Y [SECONDS]");
            if (c.number > kLongestWait)
                return bad("drag longer than a day");
        }
    } else if (v == "key") {
        // startCommand takes a key other than erase for back, so a new key needs a branch there as
        // well as a place in this check.
        if (w.size() != 2 || (w[1] != "back" && w[1] != "erase"))
            return bad("the keys are back and erase");
        c.arg = w[1];
    } else if (v == "type") {
        // The rest of the line after one space, as typed.
        const std::size_t at = line.find("type") + 4;
        if (w.size() < 2 || at >= line.size())
            return bad("type wants the text to type");
        // Cut from the line itself, because words() would lose the spacing: with two spaces after
        // the verb, "type  a  b" types " a  b".
        c.arg = line.substr(at + 1);
    } else if (v == "until-scene" || v == "until-shown" || v == "until-hidden") {
        if (w.size() < 2 || w.size() > 3)
            return bad(v + " wants NAME [TIMEOUT]");
        c.arg = w[1];
        c.number = kDefaultSceneTimeout;
        if (w.size() == 3 && (!number(w[2], c.number) || c.number <= 0))
            return bad("timeout must be a number");
        if (c.number > kLongestWait)
            return bad("timeout longer than a day");
    } else if (v == "screenshot" && w.size() == 3) {
        // Beside the frame as drawn, the same frame drawn again whole: what
        // it should look like, to set beside what changed areas left.
        c.arg = w[1];
        // A filled arg2 is what tells afterDraw to draw and save the second picture.
        c.arg2 = w[2];
    } else if (v == "screenshot" || v == "dump") {
        if (w.size() != 2)
            return bad(v == "screenshot" ? "screenshot wants FILE [WHOLE_FILE]"
                                         : "dump wants one file name");
        c.arg = w[1];
    } else if (v == "quit") {
        if (w.size() != 1)
            return bad("quit takes nothing");
    } else {
        return bad("unknown command");
    }
    return true;
}

// A missing object counts as not shown, so until-hidden is also met by a name that matches
// nothing.
bool Automation::shown(const std::string& name) {
    Object* o = findObject(name);
    if (!o || !o->activeInHierarchy())
        return false;
    // Shown means a finger could reach it: on screen, not still scaled to nothing.
    auto r = platform::screenRectOf(*o);
    // The rectangle must overlap the screen, not just touch it: with x = -50 and w = 50 its right
    // edge is at 0 and it is not shown.
    return r && r->w >= 1 && r->h >= 1 && r->x < static_cast<float>(platform::Screen::width()) &&
           r->y < static_cast<float>(platform::Screen::height()) && r->x + r->w > 0 &&
           r->y + r->h > 0;
}

Object* Automation::findObject(const std::string& name) {
    auto& scenes = platform::SceneManager::instance();
    if (Object* o = findIn(scenes.sceneRoot(), name))
        return o;
    return findIn(scenes.persistentRoot(), name);
}

// Coordinates pass through as given, on screen or off. A name fails when no active object has it
// or the object has no screen rectangle, and out is then left as it was.
bool Automation::resolve(const Target& t, Vec2& out) {
    if (t.name.empty()) {
        out = t.point;
        return true;
    }
    Object* o = findObject(t.name);
    if (!o)
        return false;
    auto r = platform::screenRectOf(*o);
    if (!r)
        return false;
    // A landscape wider than the screen cuts its sprites at the edges: aim at
    // the part that shows, where a finger would.
    float x0 = std::max(r->x, 0.0f), y0 = std::max(r->y, 0.0f);
    float x1 = std::min(r->x + r->w, static_cast<float>(platform::Screen::width()));
    float y1 = std::min(r->y + r->h, static_cast<float>(platform::Screen::height()));
    // On a screen 800 wide, a sprite at x = 600 with w = 400 is cut to 600..800 and aimed at 700,
    // where its own centre would be 800, the screen's edge. A sprite wholly outside leaves no
    // overlap, so its own centre is used.
    out = x1 > x0 && y1 > y0 ? Vec2{(x0 + x1) / 2, (y0 + y1) / 2} : r->center();
    return true;
}

Automation::Status Automation::fail(const Command& c, const std::string& why) {
    error_ = "script line " + std::to_string(c.line) + " (" + c.verb + "): " + why;
    return Status::Failed;
}

// Runs commands until one needs the frame, so several can finish in one call. A press does not
// hold the frame: "press Door", "wait 1", "release Door" starts the wait in the frame of the press
// and lets go a second later.
Automation::Status Automation::beforeFrame() {
    using platform::Input;
    for (;;) {
        if (next_ == commands_.size() && !inProgress_) {
            if (streamFd_ < 0)
                break;
            Status s = readStreamed();
            if (s != Status::Running)
                return s;
            if (next_ == commands_.size())
                return Status::Running;  // nothing yet: the frame goes on
        }
        // The reference stays good for the rest of the pass, as commands_ grows just in
        // readStreamed, which has already returned by now.
        Command& c = commands_[next_];
        Status s = inProgress_ ? continueCommand(c) : startCommand(c);
        if (s == Status::Failed || s == Status::Quit)
            return s;
        // next_ stays on this command: one in progress is continued on the next call, and a
        // screenshot or dump is still to be picked up by afterDraw.
        if (inProgress_ || pendingAfterDraw_)
            return Status::Running;  // this frame is spoken for
        ++next_;
    }
    return Status::Finished;
}

bool Automation::takeStreamedLine(std::string& line) {
    // Bytes arrive in pieces that need not end at a line. From "tap A\nqu" this takes "tap A" and
    // keeps "qu" until the rest comes or the input ends.
    size_t end = streamBuffer_.find('\n');
    if (end == std::string::npos) {
        if (!streamEnded_ || streamBuffer_.empty())
            return false;
        end = streamBuffer_.size();  // a last line without its newline
    }
    line = streamBuffer_.substr(0, end);
    streamBuffer_.erase(0, std::min(end + 1, streamBuffer_.size()));
    return true;
}

// Queues at most one command a call, leaving later lines in the buffer. Lines already buffered are
// used up before the descriptor is read again.
Automation::Status Automation::readStreamed() {
    const bool waitForLines = platform::Time::simulated();
    for (;;) {
        std::string line;
        while (takeStreamedLine(line)) {
            ++streamLines_;
            auto w = words(line);
            if (w.empty() || w[0][0] == '#')
                continue;
            Command c;
            if (!parseLine(line, streamLines_, c))
                return Status::Failed;
            commands_.push_back(std::move(c));
            return Status::Running;
        }
        if (streamEnded_)
            return Status::Finished;
        // Waiting in slices, so a SIGTERM or Ctrl-C (a quit event to SDL)
        // still ends a run that waits for its next line.
        pollfd p{streamFd_, POLLIN, 0};
        int ready = poll(&p, 1, waitForLines ? 100 : 0);
        if (ready < 0 && errno != EINTR) {
            // A failed poll counts as the end of input. Going round again lets a last line without
            // its newline still be taken before Finished is returned.
            streamEnded_ = true;
            continue;
        }
        if (ready > 0) {
            char chunk[4096];
            ssize_t n = read(streamFd_, chunk, sizeof chunk);
            if (n > 0)
                streamBuffer_.append(chunk, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                streamEnded_ = true;
            continue;
        }
        if (platform::WindowEvents::quitAsked())
            return Status::Quit;
        if (!waitForLines)
            return Status::Running;
    }
}

// Leaves one of three states for beforeFrame: inProgress_ set for a command that goes on,
// pendingAfterDraw_ for one that needs the drawn frame, or neither for one that is done at once.
Automation::Status Automation::startCommand(Command& c) {
    using platform::Input;
    const std::string& v = c.verb;
    startedAt_ = platform::Time::time();
    startedFrame_ = platform::Time::frameCount();
    stage_ = 0;
    if (v == "wait" || v == "frames" || v == "until-scene" || v == "until-shown" ||
        v == "until-hidden") {
        // Checked straight away, so a condition that already holds costs no frame.
        inProgress_ = true;
        return continueCommand(c);
    }
    if (v == "tap" || v == "press" || v == "drag") {
        Vec2 p;
        if (!resolve(c.from, p))
            return fail(c, "no visible object named " + cutShort(c.from.name));
        Input::pointerDown(kScriptPointer, p);
        if (v == "press")
            return Status::Running;
        // The spot is fixed when the pointer goes down, and an object that moves afterwards is not
        // followed. A tap is kept as a drag that ends where it began.
        dragFrom_ = p;
        dragTo_ = v == "drag" ? c.to.point : p;
        inProgress_ = true;
        return Status::Running;
    }
    if (v == "release") {
        Vec2 p;
        if (!resolve(c.from, p))
            return fail(c, "no visible object named " + cutShort(c.from.name));
        Input::pointerUp(kScriptPointer, p);
        inProgress_ = true;  // let the release be seen before the next command
        stage_ = 1;
        return Status::Running;
    }
    if (v == "key" || v == "type") {
        if (v == "type")
            Input::typeText(c.arg);
        else if (c.arg == "erase")
            Input::pressErase();
        else
            Input::pressBack();
        inProgress_ = true;
        stage_ = 1;
        return Status::Running;
    }
    if (v == "screenshot" || v == "dump") {
        // Put off until the frame is drawn, so that the file shows this frame and the effects of
        // input fed before it.
        pendingAfterDraw_ = true;
        return Status::Running;
    }
    if (v == "quit")
        return Status::Quit;
    // parseLine refuses unknown verbs first, so this is met when a verb is added there without a
    // branch here.
    return fail(c, "unknown command");
}

Automation::Status Automation::continueCommand(Command& c) {
    using platform::Input;
    const std::string& v = c.verb;
    auto done = [&] {
        inProgress_ = false;
        return Status::Running;
    };
    if (v == "wait") {
        // The small allowance keeps a clock that comes out a hair under the target, through
        // floating-point rounding, from costing one more frame.
        if (platform::Time::time() + 1e-9 >= startedAt_ + c.number)
            return done();
        return Status::Running;
    }
    if (v == "frames") {
        // "frames 1" started in frame 10 is done in frame 11, and "frames 0" at once.
        if (platform::Time::frameCount() >=
            startedFrame_ + static_cast<unsigned long long>(c.number))
            return done();
        return Status::Running;
    }
    if (v == "until-scene") {
        // Tested before the timeout, so a scene reached in the very frame the time runs out still
        // counts.
        if (platform::SceneManager::instance().activeSceneName() == c.arg)
            return done();
        if (platform::Time::time() - startedAt_ > c.number)
            return fail(c, "scene " + cutShort(c.arg) + " not reached in " + seconds(c.number) +
                               " s (now in " +
                               platform::SceneManager::instance().activeSceneName() + ")");
        return Status::Running;
    }
    if (v == "until-shown" || v == "until-hidden") {
        // One comparison serves both verbs: until-shown waits for true, until-hidden for false.
        if (shown(c.arg) == (v == "until-shown"))
            return done();
        if (platform::Time::time() - startedAt_ > c.number)
            return fail(c, c.arg + (v == "until-shown" ? " not shown" : " still shown") +
                               " after " + seconds(c.number) + " s");
        return Status::Running;
    }
    if (v == "tap") {
        Input::pointerUp(kScriptPointer, dragTo_);
        if (stage_++ == 0)
            return Status::Running;  // one frame for the release to land
        return done();
    }
    if (v == "drag") {
        // A drag of 0 seconds counts as complete, which also avoids dividing by zero. For 0.3 s
        // from x = 100 to x = 400, 0.1 s in gives t = 1/3 and x = 200.
        double t = c.number > 0 ? (platform::Time::time() - startedAt_) / c.number : 1;
        if (t < 1) {
            Input::pointerMove(kScriptPointer,
                               Vec2::lerp(dragFrom_, dragTo_, static_cast<float>(t)));
            return Status::Running;
        }
        // The moves above stop short of t = 1, so the pointer is put exactly on the end point
        // before it is lifted. stage_ then gives the release a frame of its own before the next
        // command.
        if (stage_ == 0) {
            Input::pointerMove(kScriptPointer, dragTo_);
            Input::pointerUp(kScriptPointer, dragTo_);
            stage_ = 1;
            return Status::Running;
        }
        return done();
    }
    // release, key and type: their input was fed last frame.
    return done();
}

Automation::Status Automation::afterDraw() {
    if (!pendingAfterDraw_)
        return Status::Running;
    pendingAfterDraw_ = false;
    const Command& c = commands_[next_];
    ++next_;
    if (c.verb == "screenshot") {
        auto& renderer = platform::Renderer::instance();
        // Saved before the second drawing below, which replaces the pixels this file is meant to
        // record.
        if (!renderer.saveScreenshot(c.arg))
            return fail(c, "cannot write " + cutShort(c.arg));
        if (!c.arg2.empty()) {
            platform::RenderPass::forgetScreen();
            platform::RenderPass::drawFrame();
            if (!renderer.saveScreenshot(c.arg2))
                return fail(c, "cannot write " + cutShort(c.arg2));
        }
    } else {
        std::ofstream out(c.arg);
        out << dumpJson() << "\n";
        // One test covers both failures, since writing to a file that did not open leaves the
        // stream failed too.
        if (!out)
            return fail(c, "cannot write " + cutShort(c.arg));
    }
    return Status::Running;
}

// Puts the children of both roots in one list, the scene's first, without the roots themselves.
std::string Automation::dumpJson() {
    auto& scenes = platform::SceneManager::instance();
    nlohmann::ordered_json j;
    j["scene"] = scenes.activeSceneName();
    j["time"] = platform::Time::time();
    // How long the frame the dump was written in took: what came before it
    // (a screenshot, say) was drawn that much earlier.
    j["delta"] = platform::Time::deltaTime();
    auto objects = nlohmann::ordered_json::array();
    for (Object* root : {scenes.sceneRoot(), scenes.persistentRoot()})
        for (auto& ch : root->children())
            if (!ch->destroyed())
                objects.push_back(dumpObject(*ch));
    j["objects"] = std::move(objects);
    return j.dump(1);
}

}  // namespace pomtik
