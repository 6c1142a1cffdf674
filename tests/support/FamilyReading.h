/*
 * Synthesises the whole subtitle once, then cuts that speech at the word starts and lays the
 * pieces out again with silence and a repeat in between. Each onset is read off the length of the
 * output at the moment its word is appended, so it already counts all that was inserted before.
 * Noise goes on last, over speech and silence alike.
 */
#pragma once
// A made-up family reading of a subtitle: espeak-ng in another voice, speed
// and pitch than the reference the app aligns with, with silence before,
// after and between sentences, one word said twice and a quiet room's noise
// under it all. Its true word onsets are known from its own synthesis.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "books/FamilyRecording.h"
#include "platform/media/SpeechSynthesis.h"

namespace pomtik::test {

struct FamilyStyle {
    std::string variant = "grandma";  // an espeak-ng voice variant
    int speed = 115;
    int pitch = 70;
    double leadSeconds = 1.2;
    double sentencePauseSeconds = 0.7;
    double tailSeconds = 1.5;
    bool repeatWord = true;
    float noise = 0.003f;  // about -50 dB
};

struct FamilyReading {
    std::vector<float> samples;
    int rate = 0;
    std::vector<double> onsets;  // per subtitle word: when it is first heard
};

// Bytes from 0x80 up are skipped because a curly quote is three such bytes in UTF-8. With
// `"Stop!"` and `end` past the last quote, it steps back once, finds the `!` and returns true.
inline bool endsSentence(const std::string& text, std::size_t end) {
    while (end > 0 && (text[end - 1] == '"' || text[end - 1] == '\'' ||
                       static_cast<unsigned char>(text[end - 1]) >= 0x80))
        --end;  // closing quotes
    return end > 0 && (text[end - 1] == '.' || text[end - 1] == '!' || text[end - 1] == '?');
}

inline std::optional<FamilyReading> MakeFamilyReading(const std::string& subtitle,
                                                      const std::string& language,
                                                      const FamilyStyle& style) {
    std::string spoken = subtitle;
    // One character replaces one, so positions reported for the spoken text still fit the
    // subtitle.
    for (char& c : spoken)
        if (c == '\n')
            c = ' ';
    auto speech =
        platform::Speak(spoken, {.name = FamilyRecording::VoiceOf(language) + "+" + style.variant,
                                 .speed = style.speed,
                                 .pitch = style.pitch});
    if (!speech)
        return std::nullopt;
    std::vector<ReportedWord> reported;
    for (const auto& w : speech->words)
        reported.push_back({w.character, w.length, w.start, w.end});
    const std::vector<WordTime> spans = SubtitleWordSpans(subtitle, reported);
    // `words` is indexed by the same k as `spans` below, so the two must list the same words.
    const std::vector<SubtitleWord> words = SplitWords(subtitle);
    FamilyReading out;
    out.rate = speech->rate;
    const auto at = [&](double seconds) {
        return std::min(speech->samples.size(),
                        static_cast<std::size_t>(std::max(0.0, seconds) * out.rate));
    };
    const auto silence = [&](double seconds) {
        out.samples.insert(out.samples.end(), static_cast<std::size_t>(seconds * out.rate), 0.0f);
    };
    const auto copy = [&](std::size_t from, std::size_t to) {
        out.samples.insert(out.samples.end(), speech->samples.begin() + static_cast<long>(from),
                           speech->samples.begin() + static_cast<long>(to));
    };
    silence(style.leadSeconds);
    // With seven words, index 3 is said twice; without a repeat the index is one past the last
    // word and matches none.
    const std::size_t repeated = style.repeatWord ? spans.size() / 2 : spans.size();
    copy(0, at(spans.empty() ? 0 : spans[0].start));
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const std::size_t from = at(spans[k].start);
        const std::size_t to =
            k + 1 < spans.size() ? at(spans[k + 1].start) : speech->samples.size();
        // Taken before the repeat is inserted, so a word said twice counts from its first saying.
        out.onsets.push_back(static_cast<double>(out.samples.size()) / out.rate);
        if (k == repeated) {
            copy(from, at(spans[k].end));
            silence(0.25);
        }
        // A next word reported as starting earlier would give a reversed range; the maximum makes
        // it an empty copy.
        copy(from, std::max(from, to));
        if (k + 1 < spans.size() && endsSentence(subtitle, words[k].end))
            silence(style.sentencePauseSeconds);
    }
    silence(style.tailSeconds);
    std::uint32_t seed = 12345;
    for (float& s : out.samples) {
        // The fixed seed gives the same noise on each run. The top 24 bits, divided by 2^23 and
        // less 1, lie from -1 to just under 1.
        seed = seed * 1664525u + 1013904223u;
        s += style.noise * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return out;
}

}  // namespace pomtik::test
