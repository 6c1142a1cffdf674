/*
 * Turns text into float samples and a timed list of words. Speak holds one lock for the whole
 * synthesis, while espeak-ng hands audio and events to collect, which appends them to a Collected
 * on Speak's stack. Word times are set only afterwards, by NarrowToLoudness, because its threshold
 * depends on the peak of the finished speech.
 */
#include "platform/media/SpeechSynthesis.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

namespace platform {
namespace {

struct Collected {
    std::vector<std::int16_t> samples;
    std::vector<SpokenWord> words;
    // Parallel to words: entry i is the millisecond reported for word i.
    std::vector<int> reportedMs;
};

int collect(short* wav, int count, espeak_EVENT* events) {
    if (!events)
        return 0;
    auto* out = static_cast<Collected*>(events->user_data);
    if (wav && count > 0)
        out->samples.insert(out->samples.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD) {
            // espeak-ng counts text positions from 1, SpokenWord from 0.
            out->words.push_back({e->text_position - 1, e->length, 0, 0});
            out->reportedMs.push_back(e->audio_position);
        }
    }
    // Zero lets the synthesis go on; any other value would stop it.
    return 0;
}

std::mutex& espeakLock() {
    static std::mutex lock;
    return lock;
}

// Started once for the process; espeak-ng has no cheap way to start again.
int espeakRate() {
    // The result is kept, so after a failed start later calls to Speak return nothing without
    // trying again.
    static const int rate = [] {
        const int r = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (r > 0)
            espeak_SetSynthCallback(collect);
        return r;
    }();
    return rate;
}

}  // namespace

std::optional<Speech> Speak(const std::string& text, const SpeechVoice& voice) {
    std::lock_guard<std::mutex> hold(espeakLock());
    const int rate = espeakRate();
    if (rate <= 0 || espeak_SetVoiceByName(voice.name.c_str()) != EE_OK)
        return std::nullopt;
    espeak_SetParameter(espeakRATE, voice.speed, 0);
    espeak_SetParameter(espeakPITCH, voice.pitch, 0);
    Collected collected;
    // Synchronous output runs collect before this returns, so the pointer to the local stays valid
    // throughout. The size counts the closing zero byte.
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &collected) != EE_OK ||
        espeak_Synchronize() != EE_OK)
        return std::nullopt;
    Speech speech;
    speech.rate = rate;
    speech.samples.reserve(collected.samples.size());
    for (std::int16_t s : collected.samples)
        speech.samples.push_back(static_cast<float>(s) / 32768.0f);
    speech.words = std::move(collected.words);
    NarrowToLoudness(speech, collected.reportedMs);
    return speech;
}

void NarrowToLoudness(Speech& speech, const std::vector<int>& reportedMs) {
    if (speech.rate <= 0)
        return;
    const std::size_t window = static_cast<std::size_t>(speech.rate / 100);
    std::vector<double> loud;
    for (std::size_t i = 0; i < speech.samples.size(); i += window) {
        const std::size_t end = std::min(speech.samples.size(), i + window);
        double sum = 0;
        for (std::size_t k = i; k < end; ++k)
            sum += static_cast<double>(speech.samples[k]) * speech.samples[k];
        loud.push_back(std::sqrt(sum / static_cast<double>(end - i)));
    }
    const double peak = loud.empty() ? 0 : *std::max_element(loud.begin(), loud.end());
    const double quiet = peak * 0.04;
    const int total = static_cast<int>(loud.size());
    for (std::size_t i = 0; i < speech.words.size() && i < reportedMs.size(); ++i) {
        // Milliseconds become window numbers: words reported at 120 and 480 ms give windows 12 to
        // 47 for the first. If 15 to 44 are loud, it gets 0.15 to 0.45 s, as b is one past the
        // last loud window.
        const int from = std::clamp(reportedMs[i] / 10, 0, total);
        // The lower bound keeps the stretch from turning negative if the next report is earlier;
        // the last word may run to the end of the speech.
        const int to =
            i + 1 < reportedMs.size() ? std::clamp(reportedMs[i + 1] / 10, from, total) : total;
        int a = from, b = to;
        while (a < b && loud[static_cast<std::size_t>(a)] < quiet)
            ++a;
        while (b > a && loud[static_cast<std::size_t>(b - 1)] < quiet)
            --b;
        if (a == b) {  // nothing heard: keep the reported stretch
            a = from;
            b = to;
        }
        speech.words[i].start = a * 0.01;
        speech.words[i].end = b * 0.01;
    }
}

}  // namespace platform
