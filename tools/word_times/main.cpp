// Speaks a text with espeak-ng and records when each word is heard, and
// measures how far an MP3 made from that speech is shifted against it once
// decoded. The content tools use both to time the words of each book page.
//
//   pomtik_word_times speak VOICE SPEED TEXT_FILE OUT_WAV
//       writes the speech as a mono 16-bit WAV and prints a JSON array of
//       [first character, characters, start seconds, end seconds] per word
//       espeak-ng reported, characters counted in code points from 0
//   pomtik_word_times delay WAV MP3
//       prints the seconds the decoded MP3 lags behind the WAV and the
//       seconds it lasts once decoded
#include <SDL.h>
#include <SDL_mixer.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct WordEvent {
    int character = 0;
    int length = 0;
    int startMs = 0;
};

struct Speech {
    std::vector<std::int16_t> samples;
    std::vector<WordEvent> words;
};

int collect(short* wav, int count, espeak_EVENT* events) {
    if (!events)
        return 0;
    auto* speech = static_cast<Speech*>(events->user_data);
    if (wav && count > 0)
        speech->samples.insert(speech->samples.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type == espeakEVENT_WORD)
            speech->words.push_back({e->text_position - 1, e->length, e->audio_position});
    }
    return 0;
}

bool writeWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate) {
    std::ofstream out(path, std::ios::binary);
    if (!out)
        return false;
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * 2));
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
    return static_cast<bool>(out);
}

// Loudness of 10 ms windows, so a word's span can be cut down to where it
// is actually heard: espeak-ng reports a word where its pause before it begins.
std::vector<double> windowLoudness(const std::vector<std::int16_t>& samples, int window) {
    std::vector<double> out;
    for (size_t i = 0; i < samples.size(); i += static_cast<size_t>(window)) {
        const size_t end = std::min(samples.size(), i + static_cast<size_t>(window));
        double sum = 0;
        for (size_t k = i; k < end; ++k)
            sum += static_cast<double>(samples[k]) * samples[k];
        out.push_back(std::sqrt(sum / static_cast<double>(end - i)));
    }
    return out;
}

int speak(const char* voice, int speed, const char* textPath, const char* wavPath) {
    std::ifstream in(textPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", textPath);
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate <= 0) {
        std::fprintf(stderr, "espeak-ng did not start\n");
        return 1;
    }
    if (espeak_SetVoiceByName(voice) != EE_OK) {
        std::fprintf(stderr, "no espeak-ng voice %s\n", voice);
        return 1;
    }
    espeak_SetParameter(espeakRATE, speed, 0);
    espeak_SetSynthCallback(collect);
    Speech speech;
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &speech) != EE_OK ||
        espeak_Synchronize() != EE_OK) {
        std::fprintf(stderr, "espeak-ng could not speak %s\n", textPath);
        return 1;
    }
    espeak_Terminate();
    if (!writeWav(wavPath, speech.samples, rate)) {
        std::fprintf(stderr, "cannot write %s\n", wavPath);
        return 1;
    }

    const int window = rate / 100;
    const std::vector<double> loud = windowLoudness(speech.samples, window);
    const double peak = loud.empty() ? 0 : *std::max_element(loud.begin(), loud.end());
    const double quiet = peak * 0.04;
    const int total = static_cast<int>(loud.size());
    std::ostringstream json;
    json << "[";
    for (size_t i = 0; i < speech.words.size(); ++i) {
        const WordEvent& w = speech.words[i];
        int from = std::clamp(w.startMs / 10, 0, total);
        int to = i + 1 < speech.words.size()
                     ? std::clamp(speech.words[i + 1].startMs / 10, from, total)
                     : total;
        int a = from, b = to;
        while (a < b && loud[static_cast<size_t>(a)] < quiet)
            ++a;
        while (b > a && loud[static_cast<size_t>(b - 1)] < quiet)
            --b;
        if (a == b) {  // nothing heard: keep the reported stretch
            a = from;
            b = to;
        }
        char entry[128];
        std::snprintf(entry, sizeof entry, "%s[%d,%d,%.3f,%.3f]", i ? "," : "", w.character,
                      w.length, a * 0.01, b * 0.01);
        json << entry;
    }
    json << "]\n";
    std::fputs(json.str().c_str(), stdout);
    return 0;
}

std::vector<std::int16_t> decode(const char* path) {
    std::vector<std::int16_t> out;
    if (Mix_Chunk* chunk = Mix_LoadWAV(path)) {
        const auto* s = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        out.assign(s, s + chunk->alen / 2);
        Mix_FreeChunk(chunk);
    } else {
        std::fprintf(stderr, "cannot decode %s: %s\n", path, Mix_GetError());
    }
    return out;
}

// The mixer decodes both files into the same format; the lag is where the
// two agree best over the first seconds of speech.
int delay(const char* wavPath, const char* mp3Path) {
    constexpr int kRate = 22050;
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) != 0) {
        std::fprintf(stderr, "no mixer: %s\n", SDL_GetError());
        return 1;
    }
    Mix_Init(MIX_INIT_MP3);
    const std::vector<std::int16_t> wav = decode(wavPath);
    const std::vector<std::int16_t> mp3 = decode(mp3Path);
    if (wav.empty() || mp3.empty())
        return 1;
    const int span = std::min<int>(static_cast<int>(wav.size()), 3 * kRate);
    const int most = kRate / 5;  // 200 ms either way is far beyond any codec's delay
    double best = -1e300;
    int bestLag = 0;
    for (int lag = -most; lag <= most; ++lag) {
        double sum = 0;
        for (int i = 0; i < span; ++i) {
            const int j = i + lag;
            if (j >= 0 && j < static_cast<int>(mp3.size()))
                sum +=
                    static_cast<double>(wav[static_cast<size_t>(i)]) * mp3[static_cast<size_t>(j)];
        }
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    std::printf("%.4f %.4f\n", static_cast<double>(bestLag) / kRate,
                static_cast<double>(mp3.size()) / kRate);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "speak") == 0)
        return speak(argv[2], std::atoi(argv[3]), argv[4], argv[5]);
    if (argc == 4 && std::strcmp(argv[1], "delay") == 0)
        return delay(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: %s speak VOICE SPEED TEXT_FILE OUT_WAV\n"
                 "       %s delay WAV MP3\n",
                 argv[0], argv[0]);
    return 2;
}
