#pragma once
#include <string>
#include <vector>

#include "books/ReadAlong.h"

namespace pomtik {

// A family's own reading of a book, kept on the device only: a folder beside
// the book's (the bundle's name and ".family") holding, per recorded page,
// the sound as Ogg Vorbis and the timing of the subtitle's words in it, in
// the same form as the packaged narration's. Every name is made from the
// bundle and the page number, never from anything typed.
class FamilyRecording {
  public:
    static constexpr double kLongestPageSeconds = 180;

    static std::string Folder(const std::string& bundle);
    static std::string RecordingPath(const std::string& bundle, int page);
    static std::string TimingPath(const std::string& bundle, int page);
    static std::string RecorderPath(const std::string& bundle);

    static bool HasRecording(const std::string& bundle, int page);
    // Whether any page of the book is recorded.
    static bool HasAny(const std::string& bundle);
    // The bundles of the data folder with a recording, in name order.
    static std::vector<std::string> RecordedBooks();
    static bool Delete(const std::string& bundle);

    // Who reads the book's recordings, as the parent picked them: one of
    // RecorderIcons(), kept in the recordings' folder (recorder.json), or
    // empty while none is picked. Anything else found there reads as none.
    static const std::vector<std::string>& RecorderIcons();
    static std::string Recorder(const std::string& bundle);
    static bool SetRecorder(const std::string& bundle, const std::string& icon);
    // The name the parent typed for who reads ("Grandma Rosa"), kept beside
    // the icon; empty when none. Only ever text to show: at most
    // kLongestRecorderName characters, without control characters.
    static constexpr int kLongestRecorderName = 20;
    static std::string RecorderName(const std::string& bundle);
    static bool SetRecorderName(const std::string& bundle, const std::string& name);
    // `typed` as a recorder's name can be: valid UTF-8 (a broken sequence
    // dropped), no control characters, cut at kLongestRecorderName.
    static std::string CleanRecorderName(const std::string& typed);
    // The picture of a recorder ("icon_recorder_grandma"), or the family's
    // for none picked.
    static std::string RecorderArtOf(const std::string& icon);
    static std::string RecorderArt(const std::string& bundle) {
        return RecorderArtOf(Recorder(bundle));
    }

    // The voice the reader plays: the family's when chosen and still
    // recorded, else the packaged narration. Kept in the preferences, so it
    // lasts across restarts.
    static bool IsChosen(const std::string& bundle);
    static void Choose(const std::string& bundle, bool family);

    // The page's timing file; empty when missing or unreadable.
    static std::vector<WordTime> WordTimes(const std::string& bundle, int page);

    // A text a reading of a page might be of instead, in its language.
    struct Rival {
        std::string text;
        std::string language;
    };
    // What a parent may read by mistake for a page of a book: the pages
    // before and after it, and the same page in the book's other languages.
    static std::vector<Rival> RivalsOf(const std::string& bundle, int page);

    // When each word of `subtitle` is heard in a reading of it (mono samples
    // at `rate`), found by aligning the reading with espeak-ng speaking the
    // same text in the book's language (`language`: "pt", "es", else
    // English). Empty, so nothing lights, when the subtitle has no words or
    // the reading does not plausibly match the text: when it is as like one
    // of the `rivals` (spoken the same way) as the text, it is taken for a
    // reading of that one.
    static std::vector<WordTime> TimeWords(const std::string& subtitle, const std::string& language,
                                           const std::vector<float>& samples, int rate,
                                           const std::vector<Rival>& rivals = {});
    // Saves the reading of a page and its word times; false when the sound
    // could not be written. Timing is the slow part and may run off the
    // main thread once the sound is saved (SaveTiming).
    static bool SaveRecording(const std::string& bundle, int page,
                              const std::vector<float>& samples, int rate);
    static bool SaveTiming(const std::string& bundle, int page, const std::vector<WordTime>& times);

    // The espeak-ng voice that reads a language of the books.
    static std::string VoiceOf(const std::string& language);
    // The language code a bundle ends with.
    static std::string LanguageOf(const std::string& bundle);
};

// The [start, end] of each subtitle word in speech espeak-ng reported words
// of, matched by where each report points in the text (code points, as
// spoken with the line breaks made spaces). A written word heard as several
// takes them together; several written words heard as one share its span by
// their lengths; a word before any report starts at 0.
struct ReportedWord {
    int character = 0;
    int length = 0;
    double start = 0;
    double end = 0;
};
std::vector<WordTime> SubtitleWordSpans(const std::string& subtitle,
                                        const std::vector<ReportedWord>& reported);

}  // namespace pomtik
