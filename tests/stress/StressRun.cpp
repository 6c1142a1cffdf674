#include "StressRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>

#include "AppSession.h"

namespace pomtik::stress {

namespace {

constexpr int kMostBackKeys = 10;
constexpr double kStartTimeout = 60;    // simulated seconds from launch to home
constexpr double kSceneChangeWait = 3;  // after a back key, for the scene to change

struct Screen {
    int width, height;
    std::string size() const { return std::to_string(width) + "x" + std::to_string(height); }
};

// The seed picks the language and the shape: a tablet and a long phone.
const char* const kLanguages[] = {"pt_BR", "es_ES", "en_US"};
const Screen kScreens[] = {{1280, 800}, {1280, 590}};

// Random numbers from the generator's own output, so a seed means the same
// run on every standard library.
class Dice {
  public:
    explicit Dice(uint64_t seed) : g_(seed) {}
    double real(double lo, double hi) { return lo + (hi - lo) * (g_() >> 11) * 0x1.0p-53; }
    size_t below(size_t n) { return static_cast<size_t>(g_() % n); }
    bool chance(double p) { return real(0, 1) < p; }

  private:
    std::mt19937_64 g_;
};

std::string num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// Something on screen that input can be aimed at.
struct Target {
    std::string name;  // empty when a script cannot name it (the name is taken, or unsayable)
    std::string type;
    float x0, y0, x1, y1;  // the part on screen
    float cx() const { return (x0 + x1) / 2; }
    float cy() const { return (y0 + y1) / 2; }
};

// How much more a control is worth aiming at than scenery.
double weightOf(const std::string& type) {
    if (type == "Button")
        return 10;
    if (type == "Toggle")
        return 8;
    if (type == "Slider")
        return 6;
    if (type == "ScrollRect")
        return 4;
    if (type == "Sprite")
        return 3;
    if (type == "Image" || type == "RawImage")
        return 2;
    if (type == "Canvas")
        return 0.3;
    return 1;
}

// A script word: no spaces, no path separator, nothing that reads as a number.
bool sayable(const std::string& name) {
    if (name.empty() || name[0] == '#' || name.find_first_of(" \t/") != std::string::npos)
        return false;
    char* end = nullptr;
    std::strtod(name.c_str(), &end);
    return end == name.c_str();
}

// The scene's objects as the automation finds them: in the dump's order, the
// first active object of a name is the one a script's name reaches.
void collect(const nlohmann::json& o, const Screen& screen, std::set<std::string>& named,
             std::vector<Target>& out) {
    if (!o.value("active", false))
        return;
    std::string name = o.value("name", std::string());
    bool first = named.insert(name).second;
    const auto& r = o["rect"];
    if (r.is_array() && r.size() == 4) {
        float x = r[0], y = r[1], w = r[2], h = r[3];
        Target t;
        t.type = o.value("type", std::string());
        t.x0 = std::max(x, 0.0f);
        t.y0 = std::max(y, 0.0f);
        t.x1 = std::min(x + w, static_cast<float>(screen.width));
        t.y1 = std::min(y + h, static_cast<float>(screen.height));
        if (t.x1 - t.x0 >= 8 && t.y1 - t.y0 >= 8) {
            if (first && sayable(name))
                t.name = name;
            else
                t.name.clear();
            // kept under its own name for the novelty count even when unsayable
            t.type += "\x1f" + name;
            out.push_back(t);
        }
    }
    for (const auto& ch : o["children"])
        collect(ch, screen, named, out);
}

std::vector<Target> targetsOf(const nlohmann::json& dump, const Screen& screen) {
    std::vector<Target> out;
    std::set<std::string> named;
    if (dump.contains("objects"))
        for (const auto& o : dump["objects"])
            collect(o, screen, named, out);
    return out;
}

std::string typeOf(const Target& t) {
    return t.type.substr(0, t.type.find('\x1f'));
}

class Run {
  public:
    Run(const RunSettings& s)
        : settings_(s),
          dice_(s.seed),
          language_(kLanguages[s.seed % 3]),
          screen_(kScreens[(s.seed / 3) % 2]),
          app_(s.program,
               {"--seed", std::to_string(s.seed), "--size", screen_.size(), "--system-language",
                language_, "--offline"},
               s.workFolder, s.mode) {
        result_.seed = s.seed;
    }

    RunResult go() {
        if (!app_.start())
            failed("the program could not be started");
        else if (reachHome() && randomInputs() && walkHome())
            finish();
        result_.replayScript = app_.replayScript();
        result_.output = app_.outputTail();
        return result_;
    }

  private:
    // --- the phases ---

    bool reachHome() {
        for (double waited = 0; !isHome(app_.scene()); waited += 1) {
            if (waited > kStartTimeout)
                return failed("home not reached " + num(kStartTimeout) + " s after the start (in " +
                              app_.scene() + ")");
            if (!step({"wait 1"}, 1))
                return false;
        }
        return true;
    }

    bool randomInputs() {
        for (int i = 0; i < settings_.steps; ++i) {
            if (!randomStep())
                return false;
        }
        return releaseHeld();
    }

    bool walkHome() {
        for (int backs = 0; !isHome(app_.scene()); ++backs) {
            if (backs == kMostBackKeys)
                return failed("home not reached within " + std::to_string(kMostBackKeys) +
                              " back keys (still in " + app_.scene() + ")");
            std::string before = app_.scene();
            if (!step({"key back", "wait 0.5"}, 0.6))
                return false;
            // A back key that leaves the scene may take a moment to land.
            for (double waited = 0; app_.scene() == before && waited < kSceneChangeWait;
                 waited += 0.5)
                if (!step({"wait 0.5"}, 0.5))
                    return false;
        }
        return true;
    }

    void finish() {
        switch (app_.finish()) {
            case AppSession::Outcome::Ok:
                break;
            default:
                failed("quit did not end the run cleanly: " + app_.ending());
        }
    }

    // --- one random input ---

    bool randomStep() {
        std::string scene = app_.scene();
        ++result_.stepsInScene[scene];
        if (held_)
            return finishHold();
        auto targets = targetsOf(app_.lastDump(), screen_);
        double roll = dice_.real(0, 1);
        std::vector<std::string> commands;
        double seconds = 0.05;
        if (roll < 0.07 && !isHome(scene)) {
            // The back key sometimes, so a run goes deeper than it comes back.
            commands.push_back("key back");
            ++result_.backs;
        } else if (roll < 0.22 && !targets.empty()) {
            const Target& t = pick(targets);
            float tx = static_cast<float>(dice_.real(0, screen_.width));
            float ty = static_cast<float>(dice_.real(0, screen_.height));
            double d = dice_.real(0.05, 0.8);
            commands.push_back("drag " + aim(t) + " to " + num(tx) + " " + num(ty) + " " + num(d));
            seconds += d;
            ++result_.drags;
        } else if (roll < 0.34 && !targets.empty()) {
            // A hold: pressed now, let go in the next step after a dump.
            const Target& t = pick(targets);
            heldAt_ = pointIn(t);
            heldName_ = t.name;
            commands.push_back("press " +
                               (!t.name.empty() && dice_.chance(0.5) ? t.name : heldAt_));
            double d = dice_.real(0.1, 3.5);
            commands.push_back("wait " + num(d));
            seconds += d;
            held_ = true;
            ++result_.holds;
        } else if (roll < 0.44) {
            double d = dice_.real(0.1, 2);
            commands.push_back("wait " + num(d));
            seconds += d;
        } else if (roll < 0.48 || targets.empty()) {
            commands.push_back("tap " + num(dice_.real(0, screen_.width)) + " " +
                               num(dice_.real(0, screen_.height)));
            ++result_.taps;
        } else {
            const Target& t = pick(targets);
            commands.push_back("tap " + aim(t));
            ++result_.taps;
            if (dice_.chance(0.08)) {  // a double tap, the second by position
                commands.push_back("tap " + num(t.cx()) + " " + num(t.cy()));
                ++result_.taps;
            }
        }
        if (dice_.chance(0.5)) {
            double d = dice_.real(0, 0.6);
            commands.push_back("wait " + num(d));
            seconds += d;
        }
        return step(commands, seconds);
    }

    // The release of a hold: by name when the same object is still the one
    // its name reaches, else where the press was.
    bool finishHold() {
        held_ = false;
        std::string at = heldAt_;
        if (!heldName_.empty() && dice_.chance(0.5))
            for (const auto& t : targetsOf(app_.lastDump(), screen_))
                if (t.name == heldName_)
                    at = heldName_;
        return step({"release " + at}, 0.05);
    }

    bool releaseHeld() { return !held_ || finishHold(); }

    const Target& pick(const std::vector<Target>& targets) {
        std::vector<double> weights;
        double total = 0;
        for (const auto& t : targets) {
            // What this run has aimed at less often in this scene comes first.
            int seen = aimed_[app_.scene() + "\x1f" + t.type];
            double w = weightOf(typeOf(t)) / (1 + seen);
            weights.push_back(w);
            total += w;
        }
        double r = dice_.real(0, total);
        size_t i = 0;
        for (; i + 1 < targets.size(); ++i) {
            if (r < weights[i])
                break;
            r -= weights[i];
        }
        ++aimed_[app_.scene() + "\x1f" + targets[i].type];
        return targets[i];
    }

    // By name or by position, half and half where a name reaches it.
    std::string aim(const Target& t) {
        if (!t.name.empty() && dice_.chance(0.5))
            return t.name;
        return pointIn(t);
    }

    std::string pointIn(const Target& t) {
        if (dice_.chance(0.5))
            return num(t.cx()) + " " + num(t.cy());
        return num(dice_.real(t.x0, t.x1)) + " " + num(dice_.real(t.y0, t.y1));
    }

    // --- talking to the app ---

    bool step(const std::vector<std::string>& commands, double seconds) {
        switch (app_.step(commands, seconds)) {
            case AppSession::Outcome::Ok:
                noteScene(app_.scene());
                return true;
            case AppSession::Outcome::Exited:
                if (app_.exitStatus() == 0) {
                    result_.quitByApp = true;
                    return false;
                }
                return failed("the program ended: " + app_.ending());
            case AppSession::Outcome::Crashed:
                return failed("the program crashed: " + app_.ending());
            case AppSession::Outcome::Hung:
                return failed("the program hung: " + app_.ending());
        }
        return false;
    }

    void noteScene(const std::string& scene) {
        auto& seen = result_.scenesReached;
        if (!scene.empty() && std::find(seen.begin(), seen.end(), scene) == seen.end())
            seen.push_back(scene);
    }

    bool failed(const std::string& why) {
        result_.failed = true;
        result_.failure = why;
        result_.replayCommand = app_.replayCommand("replay.txt");
        return false;
    }

    RunSettings settings_;
    Dice dice_;
    std::string language_;
    Screen screen_;
    AppSession app_;
    RunResult result_;
    std::map<std::string, int> aimed_;
    bool held_ = false;
    std::string heldAt_, heldName_;
};

}  // namespace

bool isHome(const std::string& scene) {
    return scene == "HomeScene" || scene == "HomeScene_smartphone";
}

RunResult runOnce(const RunSettings& settings) {
    return Run(settings).go();
}

}  // namespace pomtik::stress
