// Word timing of a family's recording against the truth. For every page of
// the fifteen books and each of four family voices (espeak-ng variants at
// their own speed and pitch, with silence before, after and between
// sentences and one word said twice; see FamilyReading.h), the reading is
// timed as the app times a recorded page, and each word's onset compared
// with the onset known from the reading's own synthesis. A round is one
// family voice reading every page of the language's five books.
//
// Each page is also read wrongly, as a parent might: the next page instead,
// or the same page of the book in another language; those must light
// nothing.
//
// Rows: per language, the median and the 95th percentile of the onset
// error, and the share of wrong readings that light nothing; and the time the timing takes
// (espeak-ng's reference, features, warping) per minute of reading, on one core.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "books/BookSubtitles.h"
#include "books/FamilyRecording.h"
#include "support/FamilyReading.h"
#include "support/Harness.h"

namespace {

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(std::lround(share * (values.size() - 1)))];
}

struct Round {
    std::vector<double> errors;  // seconds
    double timingSeconds = 0;
    double readingSeconds = 0;
    int pages = 0;
    int unlit = 0;  // pages timed as no match: none of their words light
    // Readings of another text timed as this page: the next page, the same
    // page in another language.
    int wrongReadings = 0;
    int wrongRejected = 0;
};

// Another text a parent might read for a page: the next page, or the same
// page of the book in the language after it.
struct WrongText {
    std::string text;
    std::string language;
};

std::vector<WrongText> wrongTextsFor(const std::string& bundle, std::size_t page) {
    using pomtik::BookSubtitles;
    using pomtik::FamilyRecording;
    std::vector<WrongText> out;
    const auto& books = BookSubtitles::subtitles();
    const auto& pages = *books.at(bundle);
    const std::string language = FamilyRecording::LanguageOf(bundle);
    if (page + 1 < pages.size())
        out.push_back({pages[page + 1], language});
    const std::string next = language == "en" ? "es" : language == "es" ? "pt" : "en";
    const std::string translated = bundle.substr(0, bundle.size() - 2) + next;
    if (books.contains(translated) && page < books.at(translated)->size())
        out.push_back({(*books.at(translated))[page], next});
    return out;
}

const std::vector<pomtik::test::FamilyStyle>& families() {
    static const std::vector<pomtik::test::FamilyStyle> styles = {
        {.variant = "grandma", .speed = 115, .pitch = 70},
        {.variant = "grandpa", .speed = 100, .pitch = 40},
        {.variant = "f2", .speed = 125, .pitch = 60, .sentencePauseSeconds = 1.6},
        {.variant = "m3", .speed = 170, .pitch = 35, .leadSeconds = 0.3, .tailSeconds = 3},
    };
    return styles;
}

}  // namespace

int main() {
    using namespace pomtik;
    // language -> one round per family voice
    std::map<std::string, std::vector<Round>> rounds;
    for (const auto& style : families()) {
        std::map<std::string, Round> byLanguage;
        for (const auto& [bundle, lines] : BookSubtitles::subtitles()) {
            const std::string language = FamilyRecording::LanguageOf(bundle);
            Round& round = byLanguage[language];
            for (std::size_t page = 0; page < lines->size(); ++page) {
                const std::string& subtitle = (*lines)[page];
                if (SplitWords(subtitle).empty())
                    continue;
                auto reading = test::MakeFamilyReading(subtitle, language, style);
                if (!reading) {
                    bench::Row row;
                    row.work = "family reading timed to its page";
                    bench::reportUnmeasured(row, "no espeak-ng voice for " + language);
                    return 0;
                }
                const auto start = bench::Clock::now();
                const auto rivals = FamilyRecording::RivalsOf(bundle, static_cast<int>(page));
                const std::vector<WordTime> times = FamilyRecording::TimeWords(
                    subtitle, language, reading->samples, reading->rate, rivals);
                round.timingSeconds += bench::secondsSince(start);
                round.readingSeconds +=
                    static_cast<double>(reading->samples.size()) / reading->rate;
                ++round.pages;
                for (const WrongText& wrong : wrongTextsFor(bundle, page)) {
                    if (SplitWords(wrong.text).empty())
                        continue;
                    auto misread = test::MakeFamilyReading(wrong.text, wrong.language, style);
                    if (!misread)
                        continue;
                    ++round.wrongReadings;
                    if (FamilyRecording::TimeWords(subtitle, language, misread->samples,
                                                   misread->rate, rivals)
                            .empty())
                        ++round.wrongRejected;
                }
                if (times.size() != reading->onsets.size()) {
                    ++round.unlit;
                    continue;
                }
                for (std::size_t i = 0; i < times.size(); ++i)
                    round.errors.push_back(std::fabs(times[i].start - reading->onsets[i]));
            }
        }
        for (auto& [language, round] : byLanguage)
            rounds[language].push_back(std::move(round));
    }

    std::string voices;
    for (const auto& s : families())
        voices += (voices.empty() ? "" : ", ") + s.variant + " " + std::to_string(s.speed) +
                  " wpm pitch " + std::to_string(s.pitch);
    std::vector<double> perMinute;
    for (const auto& [language, list] : rounds) {
        bench::Row median;
        median.work = "family reading timed to its page (" + language +
                      ", every page of the 5 books): word-onset error, median";
        median.ours = "FamilyRecording::TimeWords";
        median.peer = "-";
        median.quantity = "ms";
        median.goal = bench::Goal::atMost(60).inEveryRound();
        bench::Row p95 = median;
        p95.work = "family reading timed to its page (" + language +
                   ", every page of the 5 books): word-onset error, 95th percentile";
        p95.goal = bench::Goal::atMost(150).inEveryRound();
        bench::Row rejected = median;
        rejected.work = "family reading of the wrong text (" + language +
                        ": the next page, the same page in another language) timed to a page: "
                        "share lighting nothing";
        rejected.quantity = "%";
        rejected.goal = bench::Goal::atLeast(100).inEveryRound();
        int wrongReadings = 0;
        int unlit = 0, pages = 0;
        std::size_t words = 0;
        for (const Round& r : list) {
            median.values.push_back(1000 * percentile(r.errors, 0.5));
            p95.values.push_back(1000 * percentile(r.errors, 0.95));
            perMinute.push_back(r.timingSeconds / (r.readingSeconds / 60));
            unlit += r.unlit;
            rejected.values.push_back(r.wrongReadings ? 100.0 * r.wrongRejected / r.wrongReadings
                                                      : NAN);
            wrongReadings += r.wrongReadings;
            pages += r.pages;
            words += r.errors.size();
        }
        median.note = "a round per family voice (" + voices + "); " + std::to_string(words) +
                      " words of " + std::to_string(pages) + " pages; " + std::to_string(unlit) +
                      " pages unlit";
        p95.note = median.note;
        rejected.note =
            "a round per family voice; " + std::to_string(wrongReadings) + " wrong readings";
        bench::report(median);
        bench::report(p95);
        bench::report(rejected);
    }
    bench::Row runtime;
    runtime.work = "family reading timed to its page: time per minute of reading, one core";
    runtime.ours = "FamilyRecording::TimeWords (espeak-ng reference, MFCCs, banded DTW)";
    runtime.peer = "-";
    runtime.quantity = "s per minute read";
    runtime.values = perMinute;
    runtime.goal = bench::Goal::below(1).inEveryRound();
    runtime.note = "a round per language and family voice";
    bench::report(runtime);
    return 0;
}
