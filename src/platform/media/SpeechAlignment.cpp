#include "platform/media/SpeechAlignment.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>

namespace platform {
namespace {

constexpr int kMelBands = 26;
constexpr int kCepstra = 12;             // c1..c12; c0 is the loudness, kept apart
constexpr int kFeatures = kCepstra + 1;  // and the loudness itself
constexpr double kLowestHz = 130, kHighestHz = 6800;
constexpr double kWindowSeconds = 0.025;
constexpr double kQuietDb = 35;  // below the loudest: silence
constexpr int kTrimMargin = 5;   // frames of silence kept at either edge
constexpr double kLoudnessWeight = 1.5;
// The band round the diagonal: a quarter of the longer reading either way,
// never under two seconds nor over fifteen, which bounds the warp's memory
// (a byte a cell) for the longest page to some 50 MB.
constexpr double kBandShare = 0.25;
constexpr int kLeastBand = 200;
constexpr int kMostBand = 1500;

using Frame = std::array<float, kFeatures>;

struct Features {
    std::vector<Frame> frames;
    std::vector<float> db;  // loudness of each frame
};

double mel(double hz) {
    return 2595.0 * std::log10(1.0 + hz / 700.0);
}
double hzOfMel(double m) {
    return 700.0 * (std::pow(10.0, m / 2595.0) - 1.0);
}

// FFTW's planner is not for several threads at once; execution is.
std::mutex& plannerLock() {
    static std::mutex lock;
    return lock;
}

Features features(const std::vector<float>& samples, int rate) {
    Features out;
    const int hop =
        std::max(1, static_cast<int>(std::lround(rate * SpeechAlignment::kFrameSeconds)));
    const int window = static_cast<int>(std::lround(rate * kWindowSeconds));
    int size = 1;
    while (size < window)
        size *= 2;
    const int bins = size / 2 + 1;
    const int count = samples.size() < static_cast<std::size_t>(window)
                          ? 0
                          : static_cast<int>((samples.size() - window) / hop + 1);
    if (count <= 0)
        return out;

    // Triangular mel filters over the FFT bins.
    std::vector<std::vector<std::pair<int, float>>> filters(kMelBands);
    const double lo = mel(kLowestHz), hi = mel(std::min(kHighestHz, rate / 2.0));
    for (int b = 0; b < kMelBands; ++b) {
        const double left = hzOfMel(lo + (hi - lo) * b / (kMelBands + 1));
        const double centre = hzOfMel(lo + (hi - lo) * (b + 1) / (kMelBands + 1));
        const double right = hzOfMel(lo + (hi - lo) * (b + 2) / (kMelBands + 1));
        for (int k = 0; k < bins; ++k) {
            const double hz = static_cast<double>(k) * rate / size;
            double w = 0;
            if (hz > left && hz <= centre)
                w = (hz - left) / (centre - left);
            else if (hz > centre && hz < right)
                w = (right - hz) / (right - centre);
            if (w > 0)
                filters[static_cast<std::size_t>(b)].push_back({k, static_cast<float>(w)});
        }
    }
    std::vector<float> hann(static_cast<std::size_t>(window));
    for (int n = 0; n < window; ++n)
        hann[static_cast<std::size_t>(n)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * n / (window - 1)));

    float* in = fftwf_alloc_real(static_cast<std::size_t>(size));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(bins));
    fftwf_plan plan;
    {
        std::lock_guard<std::mutex> hold(plannerLock());
        plan = fftwf_plan_dft_r2c_1d(size, in, spectrum, FFTW_ESTIMATE);
    }
    out.frames.resize(static_cast<std::size_t>(count));
    out.db.resize(static_cast<std::size_t>(count));
    std::array<double, kMelBands> logMel{};
    for (int f = 0; f < count; ++f) {
        const std::size_t at = static_cast<std::size_t>(f) * static_cast<std::size_t>(hop);
        double energy = 0;
        for (int n = 0; n < size; ++n) {
            if (n >= window) {
                in[n] = 0;
                continue;
            }
            const std::size_t k = at + static_cast<std::size_t>(n);
            const float previous = k > 0 ? samples[k - 1] : 0.0f;
            const float s = samples[k] - 0.97f * previous;  // pre-emphasis
            energy += static_cast<double>(samples[k]) * samples[k];
            in[n] = s * hann[static_cast<std::size_t>(n)];
        }
        fftwf_execute(plan);
        for (int b = 0; b < kMelBands; ++b) {
            double sum = 0;
            for (const auto& [k, w] : filters[static_cast<std::size_t>(b)])
                sum += w * (static_cast<double>(spectrum[k][0]) * spectrum[k][0] +
                            static_cast<double>(spectrum[k][1]) * spectrum[k][1]);
            logMel[static_cast<std::size_t>(b)] = std::log(sum + 1e-9);
        }
        Frame& frame = out.frames[static_cast<std::size_t>(f)];
        for (int c = 1; c <= kCepstra; ++c) {
            double sum = 0;
            for (int b = 0; b < kMelBands; ++b)
                sum += logMel[static_cast<std::size_t>(b)] *
                       std::cos(M_PI * c * (b + 0.5) / kMelBands);
            frame[static_cast<std::size_t>(c - 1)] = static_cast<float>(sum);
        }
        out.db[static_cast<std::size_t>(f)] =
            static_cast<float>(10 * std::log10(energy / window + 1e-12));
    }
    {
        std::lock_guard<std::mutex> hold(plannerLock());
        fftwf_destroy_plan(plan);
    }
    fftwf_free(in);
    fftwf_free(spectrum);
    return out;
}

// The span from the first to the last frame within kQuietDb of the loudest.
std::pair<int, int> speakingSpan(const Features& f) {
    if (f.db.empty())
        return {0, 0};
    const float loudest = *std::max_element(f.db.begin(), f.db.end());
    const float quiet = loudest - static_cast<float>(kQuietDb);
    int first = 0, last = static_cast<int>(f.db.size()) - 1;
    while (first < last && f.db[static_cast<std::size_t>(first)] < quiet)
        ++first;
    while (last > first && f.db[static_cast<std::size_t>(last)] < quiet)
        --last;
    return {std::max(0, first - kTrimMargin),
            std::min(static_cast<int>(f.db.size()), last + 1 + kTrimMargin)};
}

// Each feature to zero mean and unit spread over the span, so two voices in
// two rooms are compared by the shape of their sounds, not their colour; the
// loudness is relative to the loudest frame, silence floored.
std::vector<Frame> normalised(const Features& f, std::pair<int, int> span) {
    std::vector<Frame> frames(f.frames.begin() + span.first, f.frames.begin() + span.second);
    if (frames.empty())
        return frames;
    const float loudest = *std::max_element(f.db.begin() + span.first, f.db.begin() + span.second);
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i][kCepstra] = std::max(f.db[static_cast<std::size_t>(span.first) + i] - loudest,
                                       -static_cast<float>(kQuietDb) - 15);
    for (int c = 0; c < kFeatures; ++c) {
        double sum = 0, squares = 0;
        for (const Frame& fr : frames) {
            sum += fr[static_cast<std::size_t>(c)];
            squares += static_cast<double>(fr[static_cast<std::size_t>(c)]) *
                       fr[static_cast<std::size_t>(c)];
        }
        const double mean = sum / static_cast<double>(frames.size());
        const double spread =
            std::sqrt(std::max(1e-9, squares / static_cast<double>(frames.size()) - mean * mean));
        const double weight = c == kCepstra ? kLoudnessWeight : 1.0;
        for (Frame& fr : frames)
            fr[static_cast<std::size_t>(c)] =
                static_cast<float>((fr[static_cast<std::size_t>(c)] - mean) / spread * weight);
    }
    return frames;
}

float distance(const Frame& a, const Frame& b) {
    float sum = 0;
    for (int c = 0; c < kFeatures; ++c) {
        const float d = a[static_cast<std::size_t>(c)] - b[static_cast<std::size_t>(c)];
        sum += d * d;
    }
    return std::sqrt(sum);
}

struct Warp {
    float total = std::numeric_limits<float>::infinity();
    // Per frame of x: the first and last frame of y matched to it.
    std::vector<std::pair<int, int>> path;
};

// Dynamic time warping of x against y inside a band round the diagonal.
Warp warpPath(const std::vector<Frame>& x, const std::vector<Frame>& y, bool withPath) {
    Warp warp;
    const int n = static_cast<int>(x.size()), m = static_cast<int>(y.size());
    if (n < 2 || m < 2)
        return warp;
    // The band: for reference frame i, recording frames lo[i]..hi[i].
    const int band =
        std::clamp(static_cast<int>(kBandShare * std::max(n, m)), kLeastBand, kMostBand);
    std::vector<int> lo(static_cast<std::size_t>(n)), hi(static_cast<std::size_t>(n));
    std::vector<std::size_t> base(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int centre = static_cast<int>(static_cast<std::int64_t>(i) * (m - 1) / (n - 1));
        lo[static_cast<std::size_t>(i)] = std::max(0, centre - band);
        hi[static_cast<std::size_t>(i)] = std::min(m - 1, centre + band);
        base[static_cast<std::size_t>(i) + 1] =
            base[static_cast<std::size_t>(i)] +
            static_cast<std::size_t>(hi[static_cast<std::size_t>(i)] -
                                     lo[static_cast<std::size_t>(i)] + 1);
    }
    // Steps: 0 diagonal (weighted twice, as it covers two frames), 1 from the
    // previous reference frame, 2 from the previous recording frame.
    std::vector<std::uint8_t> step(base.back());
    constexpr float kNone = std::numeric_limits<float>::infinity();
    std::vector<float> previous(static_cast<std::size_t>(m), kNone),
        current(static_cast<std::size_t>(m), kNone);
    for (int i = 0; i < n; ++i) {
        const int l = lo[static_cast<std::size_t>(i)], h = hi[static_cast<std::size_t>(i)];
        std::fill(current.begin(), current.end(), kNone);
        for (int j = l; j <= h; ++j) {
            const float d =
                distance(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(j)]);
            float best = kNone;
            std::uint8_t from = 0;
            if (i == 0 && j == 0) {
                best = d;
            } else {
                if (i > 0 && j > 0 && previous[static_cast<std::size_t>(j - 1)] + 2 * d < best) {
                    best = previous[static_cast<std::size_t>(j - 1)] + 2 * d;
                    from = 0;
                }
                if (i > 0 && previous[static_cast<std::size_t>(j)] + d < best) {
                    best = previous[static_cast<std::size_t>(j)] + d;
                    from = 1;
                }
                if (j > 0 && current[static_cast<std::size_t>(j - 1)] + d < best) {
                    best = current[static_cast<std::size_t>(j - 1)] + d;
                    from = 2;
                }
            }
            current[static_cast<std::size_t>(j)] = best;
            step[base[static_cast<std::size_t>(i)] + static_cast<std::size_t>(j - l)] = from;
        }
        std::swap(previous, current);
    }
    warp.total = previous[static_cast<std::size_t>(m - 1)];
    if (!withPath || !std::isfinite(warp.total))
        return warp;

    warp.path.assign(static_cast<std::size_t>(n), {m, -1});
    for (int i = n - 1, j = m - 1; i >= 0 && j >= 0;) {
        auto& span = warp.path[static_cast<std::size_t>(i)];
        span.first = std::min(span.first, j);
        span.second = std::max(span.second, j);
        if (i == 0 && j == 0)
            break;
        const std::uint8_t from =
            step[base[static_cast<std::size_t>(i)] +
                 static_cast<std::size_t>(j - lo[static_cast<std::size_t>(i)])];
        if (from == 0) {
            --i;
            --j;
        } else if (from == 1) {
            --i;
        } else {
            --j;
        }
    }
    return warp;
}

// The signal's features, trimmed to its speech and normalised.
std::vector<Frame> speechFrames(const Features& f, std::pair<int, int>& span) {
    span = speakingSpan(f);
    return normalised(f, span);
}

// Neighbouring frames averaged in pairs: half the frames each way, a quarter
// of the warp's work, and still fine enough to tell one text from another.
std::vector<Frame> coarse(const std::vector<Frame>& frames) {
    std::vector<Frame> out(frames.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < kFeatures; ++c)
            out[i][static_cast<std::size_t>(c)] =
                0.5f * (frames[2 * i][static_cast<std::size_t>(c)] +
                        frames[2 * i + 1][static_cast<std::size_t>(c)]);
    return out;
}

// The path's mean distance over the distance of frames matched without
// regard to order: every x frame against one spread over y by a fixed
// stride, so the measure is the same on each run. 1 when there is no path.
double likenessOf(const std::vector<Frame>& x, const std::vector<Frame>& y, const Warp& warp) {
    const int n = static_cast<int>(x.size()), m = static_cast<int>(y.size());
    if (n < 2 || m < 2 || !std::isfinite(warp.total))
        return 1;
    double unrelated = 0;
    for (int i = 0; i < n; ++i) {
        const int j = static_cast<int>((static_cast<std::int64_t>(i) * 7919 + 13) % m);
        unrelated += distance(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(j)]);
    }
    unrelated /= n;
    const double pathMean = warp.total / static_cast<double>(n + m);
    return unrelated > 0 ? pathMean / unrelated : 1;
}

double likenessAtCoarseGrain(const std::vector<Frame>& x, const std::vector<Frame>& y) {
    return likenessOf(x, y, warpPath(x, y, false));
}

}  // namespace

SpeechAlignment SpeechAlignment::Align(const std::vector<float>& reference, int referenceRate,
                                       const std::vector<float>& recording, int recordingRate,
                                       const std::vector<std::vector<float>>& rivals,
                                       int rivalRate) {
    SpeechAlignment a;
    const Features ref = features(reference, referenceRate);
    const Features rec = features(recording, recordingRate);
    std::pair<int, int> refSpan, recSpan;
    const std::vector<Frame> x = speechFrames(ref, refSpan);
    const std::vector<Frame> y = speechFrames(rec, recSpan);
    a.referenceBegin_ = refSpan.first;
    a.referenceEnd_ = refSpan.second;
    a.recordingBegin_ = recSpan.first;
    a.recordingEnd_ = recSpan.second;
    const int n = static_cast<int>(x.size()), m = static_cast<int>(y.size());
    if (n < 2 || m < 2)
        return a;

    Warp warp = warpPath(x, y, true);
    if (!std::isfinite(warp.total))
        return a;
    a.likeness_ = likenessOf(x, y, warp);
    a.path_ = std::move(warp.path);
    if (rivals.empty() || !a.plausibleAlone())
        return a;
    // The rivals are weighed at the coarse grain, the text too, so all are
    // measured alike.
    const std::vector<Frame> heard = coarse(y);
    a.coarseLikeness_ = likenessAtCoarseGrain(coarse(x), heard);
    for (const std::vector<float>& rival : rivals) {
        std::pair<int, int> span;
        const std::vector<Frame> other = coarse(speechFrames(features(rival, rivalRate), span));
        a.closestRival_ = std::min(a.closestRival_, likenessAtCoarseGrain(other, heard));
        if (a.closestRival_ <= a.coarseLikeness_)
            break;
    }
    return a;
}

double SpeechAlignment::RecordingTimeOf(double referenceSeconds, bool last) const {
    if (path_.empty())
        return 0;
    const int frame =
        static_cast<int>(std::lround(referenceSeconds / kFrameSeconds)) - referenceBegin_;
    int recorded;
    if (frame < 0)
        recorded = 0;
    else if (frame >= static_cast<int>(path_.size()))
        recorded = recordingEnd_ - recordingBegin_;
    else
        recorded = last ? path_[static_cast<std::size_t>(frame)].second
                        : path_[static_cast<std::size_t>(frame)].first;
    return (recordingBegin_ + recorded) * kFrameSeconds;
}

}  // namespace platform
