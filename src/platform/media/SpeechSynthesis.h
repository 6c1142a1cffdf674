#pragma once
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One word espeak-ng spoke: where it is in the text, in code points from 0,
// and when it is heard, in seconds of the speech. espeak-ng reports a word
// from the pause before it; the span here is cut down to where the word is
// actually loud.
struct SpokenWord {
    int character = 0;
    int length = 0;
    double start = 0;
    double end = 0;
};

struct Speech {
    std::vector<float> samples;  // mono, -1..1
    int rate = 0;
    std::vector<SpokenWord> words;
};

struct SpeechVoice {
    std::string name;  // an espeak-ng voice ("en-us", "pt-br+f3")
    int speed = 140;   // words a minute
    int pitch = 50;    // 0..100
};

// Speaks `text` (UTF-8) with espeak-ng on the device itself. espeak-ng keeps
// one global state, so calls are serialised; any thread may call. Nothing
// when the library or the voice cannot be had.
std::optional<Speech> Speak(const std::string& text, const SpeechVoice& voice);

// The [start, end] of each reported word narrowed to where the speech is
// loud (10 ms windows above 4 % of the loudest), as word onsets are heard.
void NarrowToLoudness(Speech& speech, const std::vector<int>& reportedMs);

}  // namespace platform
