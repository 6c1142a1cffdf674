/*
 * Turns the program's arguments into a filled-in CommandLine, or into one line of error text. The
 * parser walks the arguments once from left to right, hands number, size and inset texts to small
 * helpers that accept only a complete match, and stops at the first argument it can't use. The
 * safe area is the exception: its text is held back until the walk is over, because its limits
 * depend on the final screen size. The usage text is separate from the parser, so an option added
 * or changed in one has to be carried to the other by hand.
 */
#include "CommandLine.h"

#include <charconv>

namespace pomtik {
namespace {

// Succeeds only if the whole string is one number that fits T. from_chars skips no spaces and
// takes no leading plus, so " 5", "+5" and the empty string fail.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The end check refuses trailing text: "12abc" stops at the "a" with no error code. By then
    // `out` already holds 12, so callers must not use it after a false return.
    return ec == std::errc() && p == s.data() + s.size();
}

// Splits at the first "x", so "1280x800x2" fails on its second half, "800x2". Both sides must lie
// in 64 to 8192. `w` and `h` may have been overwritten even when this returns false; parse() then
// drops the whole CommandLine.
bool parseSize(const std::string& s, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos)
        return false;
    return parseNumber(s.substr(0, x), w) && parseNumber(s.substr(x + 1), h) && w >= 64 &&
           h >= 64 && w <= 8192 && h <= 8192;
}

// "L,T,R,B" in whole pixels, each at least 0, leaving some of the screen.
bool parseInsets(const std::string& s, int width, int height, platform::Screen::Insets& out) {
    int v[4];
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // The fourth field runs to the end of the string rather than to a comma. A fifth number
        // therefore spoils it: "1,2,3,4,5" leaves "4,5", which is no number. With too few commas,
        // find gives npos and the text is refused.
        const std::size_t comma = i < 3 ? s.find(',', at) : s.size();
        if (comma == std::string::npos || !parseNumber(s.substr(at, comma - at), v[i]) || v[i] < 0)
            return false;
        at = comma + 1;
    }
    // Equality is refused too: on a width of 1280, 640 and 640 would leave no column, while 640
    // and 639 leave one.
    if (v[0] + v[2] >= width || v[1] + v[3] >= height)
        return false;
    out = {.left = float(v[0]), .top = float(v[1]), .right = float(v[2]), .bottom = float(v[3])};
    return true;
}

}  // namespace

const char* CommandLine::usage() {
    return "usage: pomtik [options]\n"
           "  --headless              run without a window, on a simulated clock (1/60 s a frame)\n"
           "  --real-clock            a headless run on real time instead of the simulated clock\n"
           "  --script FILE           run the automation commands in FILE (- for standard input)\n"
           "  --size WxH              screen size in pixels (default 1280x800)\n"
           "  --safe-area L,T,R,B     keep controls this many pixels inside the left, top, right\n"
           "                          and bottom edges, as a phone's corners and notch would "
           "(default 0,0,0,0)\n"
           "  --data-dir DIR          the data folder (default $XDG_DATA_HOME/pomtik)\n"
           "  --prefs FILE            the preference store (default preferences.sqlite in the data "
           "folder)\n"
           "  --assets DIR            the packaged resources (default assets/ next to the "
           "program)\n"
           "  --seed N                seed of the random source\n"
           "  --system-language CODE  pretend the device language is CODE (e.g. pt_BR)\n"
           "  --free-mb N             pretend N megabytes are free\n"
           "  --offline               pretend there is no network\n"
           "  --content-host URL      fetch episodes and books from URL instead of the build's "
           "server\n"
           "  --log-sounds            write a line to the log for every sound played\n"
           "  --heartbeat FILE        keep the number of frames run so far in FILE\n"
           "  --verbose               write every line to the log, not only warnings and errors\n"
           "  --mic-file FILE.wav     record from FILE.wav instead of the microphone, heard from "
           "when recording starts; given again, each recording takes the next file\n"
           "  --redraw-whole          draw and present every frame whole, changed or not\n"
           "  --draw-every-frame      headless on the real clock: draw each frame as it comes (its "
           "changed areas), not only when a screenshot asks for its pixels\n";
}

// `args` starts after the program's name. Each return of nullopt has set `error` first; on success
// `error` is left as it was. A repeated option overwrites its earlier value, except --mic-file,
// which adds to a list.
std::optional<CommandLine> CommandLine::parse(const std::vector<std::string>& args,
                                              std::string& error) {
    CommandLine cl;
    std::optional<std::string> safeArea;
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound to the option itself, so it still names the option in error messages after value()
        // has moved `i` on.
        const std::string& a = args[i];
        // Takes the argument after the option as it stands, even one that begins with a dash,
        // which is what lets "--script -" through.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // Advancing the loop's own index keeps the value from being read as an option on the
            // next turn.
            out = args[++i];
            return true;
        };
        // Holds values that need parsing, or whose field is not a plain string that value() could
        // fill directly.
        std::string v;
        if (a == "--headless") {
            cl.headless = true;
        } else if (a == "--real-clock") {
            cl.realClock = true;
        } else if (a == "--offline") {
            cl.offline = true;
        } else if (a == "--log-sounds") {
            cl.logSounds = true;
        } else if (a == "--verbose") {
            cl.verbose = true;
        } else if (a == "--redraw-whole") {
            cl.redrawWhole = true;
        } else if (a == "--draw-every-frame") {
            cl.drawEveryFrame = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so an unusable argument later in the line still ends in
            // an error instead of the help.
            cl.help = true;
        } else if (a == "--script") {
            if (!value(cl.script))
                return std::nullopt;
        } else if (a == "--data-dir") {
            if (!value(cl.dataDir))
                return std::nullopt;
        } else if (a == "--heartbeat") {
            if (!value(cl.heartbeatFile))
                return std::nullopt;
        } else if (a == "--content-host") {
            if (!value(v))
                return std::nullopt;
            cl.contentHost = v;
        } else if (a == "--mic-file") {
            if (!value(v))
                return std::nullopt;
            cl.micFiles.push_back(v);
        } else if (a == "--assets") {
            if (!value(cl.assetsDir))
                return std::nullopt;
        } else if (a == "--prefs") {
            if (!value(cl.prefsFile))
                return std::nullopt;
        } else if (a == "--system-language") {
            if (!value(v))
                return std::nullopt;
            cl.systemLanguage = v;
        } else if (a == "--size") {
            if (!value(v))
                return std::nullopt;
            if (!parseSize(v, cl.width, cl.height)) {
                error = "--size wants WxH, e.g. 1280x800, got " + v;
                return std::nullopt;
            }
        } else if (a == "--safe-area") {
            if (!value(v))
                return std::nullopt;
            safeArea = v;
        } else if (a == "--seed") {
            if (!value(v))
                return std::nullopt;
            // Being unsigned, this makes parseNumber refuse a minus sign, so "-1" is an error and
            // does not wrap to a huge seed.
            uint64_t s;
            if (!parseNumber(v, s)) {
                error = "--seed wants a number, got " + v;
                return std::nullopt;
            }
            cl.seed = s;
        } else if (a == "--free-mb") {
            if (!value(v))
                return std::nullopt;
            // Signed, so "-5" parses and is then turned down by the range check. Zero is accepted,
            // and the optional field keeps it distinct from the option not being given.
            long mb;
            if (!parseNumber(v, mb) || mb < 0) {
                error = "--free-mb wants a whole number of megabytes, got " + v;
                return std::nullopt;
            }
            cl.freeMb = mb;
        } else {
            // Options are compared as whole strings, so "--size=800x600" ends up here as well.
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the options doesn't matter. "--safe-area
    // 0,700,0,0 --size 800x600" would fit the default height of 800, but is refused against the
    // 600 asked for.
    if (safeArea && !parseInsets(*safeArea, cl.width, cl.height, cl.safeArea)) {
        error =
            "--safe-area wants L,T,R,B: four whole numbers of pixels from 0, leaving some of "
            "the " +
            std::to_string(cl.width) + "x" + std::to_string(cl.height) + " screen, got " +
            *safeArea;
        return std::nullopt;
    }
    // Apart from size and safe area, options are not checked against each other: --real-clock
    // without --headless is accepted here.
    return cl;
}

}  // namespace pomtik
