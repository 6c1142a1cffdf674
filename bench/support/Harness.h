#pragma once
// The side-by-side harness every benchmark reports through.
//
// Our side and the peer run alternately, round by round, the one that goes
// first swapping every round, so that a slow spell of the machine (another
// job, writeback, a cold cache) falls on both sides instead of one. Each
// round gives one ratio; the verdict is on the median of those ratios, with
// the smallest and largest printed beside it so a bimodal side shows.
//
// Rows are printed as they are made and, when POMTIK_BENCH_ROWS names a file,
// appended to it as tab-separated fields for scripts/bench.sh to gather into
// the one table of `make bench`.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a goal asks of the per-round values.
struct Goal {
    enum class Kind { AtLeast, AtMost, Below, None };
    Kind kind = Kind::AtLeast;
    double value = 0;
    // Judged on every round (the worst one) instead of the median.
    bool everyRound = false;
    // A looser bound the worst round must keep as well, beside the median's
    // (NaN: none).
    double worst = NAN;

    static Goal atLeast(double v) { return {Kind::AtLeast, v, false}; }
    static Goal atMost(double v) { return {Kind::AtMost, v, false}; }
    static Goal below(double v) { return {Kind::Below, v, false}; }
    // A figure reported for information, with no goal to meet.
    static Goal none() { return {Kind::None, 0, false}; }
    Goal inEveryRound() const {
        Goal g = *this;
        g.everyRound = true;
        return g;
    }
    Goal worstRoundWithin(double bound) const {
        Goal g = *this;
        g.worst = bound;
        return g;
    }

    bool met(double x) const {
        switch (kind) {
            case Kind::AtLeast:
                return x >= value;
            case Kind::AtMost:
                return x <= value;
            case Kind::Below:
                return x < value;
            case Kind::None:
                return true;
        }
        return false;
    }
    std::string text() const {
        if (kind == Kind::None)
            return "-";
        char buffer[64];
        const char* op = kind == Kind::AtLeast ? ">=" : kind == Kind::AtMost ? "<=" : "<";
        std::snprintf(buffer, sizeof buffer, "%s %g%s", op, value,
                      everyRound ? " every round" : "");
        std::string out = buffer;
        if (!std::isnan(worst)) {
            std::snprintf(buffer, sizeof buffer, ", worst %s %g", op, worst);
            out += buffer;
        }
        return out;
    }
};

struct Row {
    std::string work;            // what is measured
    std::string ours;            // our side
    std::string peer;            // the peer's command as a reader would type it; "-" when none
    std::string quantity;        // what one value is: "peer s / our s", "MiB", ...
    std::vector<double> values;  // one per round
    Goal goal;
    std::string note;  // the sides' own medians, or why a row has no values

    double min() const {
        return values.empty() ? NAN : *std::min_element(values.begin(), values.end());
    }
    double max() const {
        return values.empty() ? NAN : *std::max_element(values.begin(), values.end());
    }
    double median() const {
        if (values.empty())
            return NAN;
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // The value the verdict is on: the median, or the round furthest from
    // the goal when every round must meet it.
    double judged() const {
        if (!goal.everyRound)
            return median();
        return goal.kind == Goal::Kind::AtLeast ? min() : max();
    }
    std::string verdict() const {
        if (values.empty())
            return "not measured";
        if (goal.kind == Goal::Kind::None)
            return "reported";
        Goal worstRound = goal;
        worstRound.value = goal.worst;
        const double worstValue = goal.kind == Goal::Kind::AtLeast ? min() : max();
        const bool worstMet = std::isnan(goal.worst) || worstRound.met(worstValue);
        return goal.met(judged()) && worstMet ? "met" : "MISSED";
    }
};

inline double medianOf(std::vector<double> v) {
    Row r;
    r.values = std::move(v);
    return r.median();
}

inline std::string fixed(double x, int decimals = 2) {
    if (std::isnan(x))
        return "-";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return buffer;
}

// Tabs and line breaks would break the gathered file's fields.
inline std::string field(std::string s) {
    std::replace(s.begin(), s.end(), '\t', ' ');
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

inline void report(const Row& row) {
    std::printf("%s\n  ours: %s\n  peer: %s\n  %s per round:", row.work.c_str(), row.ours.c_str(),
                row.peer.c_str(), row.quantity.c_str());
    for (double v : row.values)
        std::printf(" %s", fixed(v).c_str());
    std::printf("\n  min %s  median %s  max %s  goal %s  -> %s\n", fixed(row.min()).c_str(),
                fixed(row.median()).c_str(), fixed(row.max()).c_str(), row.goal.text().c_str(),
                row.verdict().c_str());
    if (!row.note.empty())
        std::printf("  %s\n", row.note.c_str());
    std::fflush(stdout);
    if (const char* path = std::getenv("POMTIK_BENCH_ROWS")) {
        if (std::FILE* out = std::fopen(path, "a")) {
            std::fprintf(out, "%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\t%s\t%s\t%s\n",
                         field(row.work).c_str(), field(row.ours).c_str(), field(row.peer).c_str(),
                         field(row.quantity).c_str(), static_cast<int>(row.values.size()),
                         fixed(row.min()).c_str(), fixed(row.median()).c_str(),
                         fixed(row.max()).c_str(), row.goal.text().c_str(), row.verdict().c_str(),
                         field(row.note).c_str());
            std::fclose(out);
        }
    }
}

// A row that could not be measured still belongs in the table, with why.
inline void reportUnmeasured(Row row, const std::string& why) {
    row.values.clear();
    row.note = why;
    report(row);
}

// One side of a comparison: measures one run and returns what it measured
// (seconds of wall time, CPU seconds...). Throws std::runtime_error when the
// run failed, which ends the comparison: a failed run has no time.
using Measure = std::function<double()>;

struct Comparison {
    Row row;  // work, ours, peer, quantity and goal filled in by the caller
    Measure ours;
    Measure peer;
    // Untimed, before every run of either side: a fresh destination, the
    // same cache state for both.
    std::function<void()> prepare;
    // The round's value from the two sides' measures. The default is the
    // peer's over ours: how many times faster we are.
    std::function<double(double ours, double peer)> ratio = [](double o, double p) {
        return p / o;
    };
    int rounds = 7;
    std::string unit = "s";
};

// Runs the comparison's rounds (after one untimed run of each side, so that
// neither pays for a first touch), reports the row and returns it.
inline Row compare(Comparison c) {
    // A quick look while working on one side: fewer rounds than the table's.
    if (const char* asked = std::getenv("POMTIK_BENCH_ROUNDS"))
        c.rounds = std::max(1, std::atoi(asked));
    Row& row = c.row;
    std::vector<double> oursTimes, peerTimes;
    auto once = [&](bool oursSide) {
        if (c.prepare)
            c.prepare();
        return oursSide ? c.ours() : c.peer();
    };
    try {
        once(true);
        once(false);
        for (int round = 0; round < c.rounds; ++round) {
            const bool oursFirst = round % 2 == 0;
            const double first = once(oursFirst);
            const double second = once(!oursFirst);
            const double o = oursFirst ? first : second;
            const double p = oursFirst ? second : first;
            oursTimes.push_back(o);
            peerTimes.push_back(p);
            row.values.push_back(c.ratio(o, p));
        }
    } catch (const std::exception& e) {
        reportUnmeasured(row, std::string("a run failed: ") + e.what());
        return row;
    }
    const auto spread = [&](const std::vector<double>& v) {
        Row r;
        r.values = v;
        return fixed(r.median(), 3) + " " + c.unit + " (" + fixed(r.min(), 3) + " to " +
               fixed(r.max(), 3) + ")";
    };
    row.note = "ours " + spread(oursTimes) + "; peer " + spread(peerTimes) +
               (row.note.empty() ? "" : "; " + row.note);
    report(row);
    return row;
}

}  // namespace bench
