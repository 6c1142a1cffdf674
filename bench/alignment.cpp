// Word timing of a family's recording against the truth: for every page of
// the fifteen books, a family reading made with another espeak-ng voice,
// speed and pitch (see FamilyReading.h) is aligned as the app aligns a
// recorded page, and each word's onset compared with the onset known from
// the reading's own synthesis. Prints, per language, the median and 95th
// percentile of the onset error and the alignment's time per minute of
// reading on one core.
//
//   bench_alignment [VARIANT SPEED PITCH]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "books/BookSubtitles.h"
#include "books/FamilyRecording.h"
#include "support/FamilyReading.h"

namespace {

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(std::lround(share * (values.size() - 1)));
    return values[at];
}

struct Totals {
    std::vector<double> errors;
    double alignSeconds = 0;
    double readingSeconds = 0;
    int pages = 0;
    int unlit = 0;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace pomtik;
    test::FamilyStyle style;
    if (argc == 4) {
        style.variant = argv[1];
        style.speed = std::atoi(argv[2]);
        style.pitch = std::atoi(argv[3]);
    }
    std::map<std::string, Totals> byLanguage;
    for (const auto& [bundle, lines] : BookSubtitles::subtitles()) {
        const std::string language = FamilyRecording::LanguageOf(bundle);
        Totals& totals = byLanguage[language];
        for (const std::string& subtitle : *lines) {
            if (SplitWords(subtitle).empty())
                continue;
            auto reading = test::MakeFamilyReading(subtitle, language, style);
            if (!reading) {
                std::fprintf(stderr, "no espeak-ng voice for %s\n", language.c_str());
                return 1;
            }
            const auto start = std::chrono::steady_clock::now();
            const std::vector<WordTime> times =
                FamilyRecording::TimeWords(subtitle, language, reading->samples, reading->rate);
            totals.alignSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            totals.readingSeconds += static_cast<double>(reading->samples.size()) / reading->rate;
            ++totals.pages;
            if (times.size() != reading->onsets.size()) {
                ++totals.unlit;
                continue;
            }
            for (std::size_t i = 0; i < times.size(); ++i)
                totals.errors.push_back(std::fabs(times[i].start - reading->onsets[i]));
        }
    }
    std::printf("family voice %s, %d words a minute, pitch %d\n", style.variant.c_str(),
                style.speed, style.pitch);
    std::printf("language  pages  unlit  words  median ms  p95 ms  align s per reading minute\n");
    for (const auto& [language, t] : byLanguage)
        std::printf("%-8s  %5d  %5d  %5zu  %9.0f  %6.0f  %.2f\n", language.c_str(), t.pages,
                    t.unlit, t.errors.size(), 1000 * percentile(t.errors, 0.5),
                    1000 * percentile(t.errors, 0.95), t.alignSeconds / (t.readingSeconds / 60));
    return 0;
}
