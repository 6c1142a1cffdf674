/*
 * Stores recorded readings of book pages and works out when each subtitle word is heard in them.
 * Folder() builds the path the other path helpers start from, and functions that read or write
 * there check the bundle name first. For timing, TimeWords() speaks the subtitle with a synthetic
 * voice, SubtitleWordSpans() places the subtitle's words in that speech, and an alignment carries
 * those times over to the recording. Results live in files, and only the choice of voice goes to
 * the preferences. SaveRecording() has to come before SaveTiming(), since it creates the folder
 * and deletes the page's old timing.
 */
#include "books/FamilyRecording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "books/BookSubtitles.h"
#include "platform/io/Files.h"
#include "platform/media/SpeechAlignment.h"
#include "platform/media/SpeechSynthesis.h"
#include "platform/media/VorbisFile.h"
#include "platform/ui/Utf8.h"
#include "shell/LocalStorageManager.h"

namespace pomtik {
namespace {

constexpr const char* kFolderSuffix = ".family";
// The packaged narration's pace, so the spoken reference sounds like the
// reading a parent would give.
constexpr int kReferenceSpeed = 140;

// "page_03": the folder says whose book it is.
std::string pageName(int page) {
    // Two digits are a minimum, not a limit: page 3 gives "page_03" and page 120 gives "page_120".
    char name[32];
    std::snprintf(name, sizeof name, "page_%02d", page);
    return name;
}

// The same letters as the reader's word split: Latin with its accents.
bool isRecordedWordLetter(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // U+00D7 and U+00F7 are the multiplication and division signs, which sit among the accented
    // letters.
    return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

// A bundle name as the downloaders make folders of: letters and digits only.
bool isBundleName(const std::string& name) {
    // The name becomes part of a path, and without dots or slashes it cannot lead out of the data
    // folder. Folder() and the path helpers don't check it themselves, so whoever touches the disk
    // has to call this first.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// A text as the app's reference reading speaks it.
std::optional<platform::Speech> speakForReference(const std::string& text,
                                                  const std::string& language) {
    // Each line break becomes exactly one space, so the character positions reported for the
    // speech still point at the same characters of the subtitle.
    std::string spoken = text;
    std::replace(spoken.begin(), spoken.end(), '\n', ' ');
    return platform::Speak(spoken,
                           {.name = FamilyRecording::VoiceOf(language), .speed = kReferenceSpeed});
}

}  // namespace

std::string FamilyRecording::Folder(const std::string& bundle) {
    return platform::pathJoin(platform::dataFolder(), bundle + kFolderSuffix);
}

std::string FamilyRecording::RecordingPath(const std::string& bundle, int page) {
    return platform::pathJoin(Folder(bundle), pageName(page) + ".ogg");
}

std::string FamilyRecording::TimingPath(const std::string& bundle, int page) {
    return platform::pathJoin(Folder(bundle), pageName(page) + ".json");
}

std::string FamilyRecording::RecorderPath(const std::string& bundle) {
    return platform::pathJoin(Folder(bundle), "recorder.json");
}

const std::vector<std::string>& FamilyRecording::RecorderIcons() {
    // These words are stored in recorder.json and also build the picture names, so renaming one
    // makes books saved with it read as having no recorder.
    static const std::vector<std::string> icons = {"grandma", "grandpa", "mum",
                                                   "dad",     "sibling", "heart"};
    return icons;
}

namespace {

bool isRecorderIcon(const std::string& icon) {
    const auto& known = FamilyRecording::RecorderIcons();
    return std::find(known.begin(), known.end(), icon) != known.end();
}

// What recorder.json says, each part as it may be shown; empty parts for
// anything else.
struct RecorderFile {
    std::string icon;
    std::string name;
};

RecorderFile readRecorder(const std::string& bundle) {
    RecorderFile out;
    if (!isBundleName(bundle))
        return out;
    const auto text = platform::readFile(FamilyRecording::RecorderPath(bundle));
    if (!text)
        return out;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an object and
    // so ends in the empty result below.
    const nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object())
        return out;
    if (json.contains("icon") && json["icon"].is_string() &&
        isRecorderIcon(json["icon"].get<std::string>()))
        out.icon = json["icon"].get<std::string>();
    // Cleaned on reading as well as on saving, so a file changed elsewhere still gives a name
    // within the limits.
    if (json.contains("name") && json["name"].is_string())
        out.name = FamilyRecording::CleanRecorderName(json["name"].get<std::string>());
    return out;
}

// Replaces the whole file, so callers read it first and change one part. An empty part is left
// out, which is how a name is cleared. dump() throws on invalid UTF-8, so the name must have been
// through CleanRecorderName().
bool writeRecorder(const std::string& bundle, const RecorderFile& file) {
    if (!platform::createDirectory(FamilyRecording::Folder(bundle)))
        return false;
    nlohmann::json json = nlohmann::json::object();
    if (!file.icon.empty())
        json["icon"] = file.icon;
    if (!file.name.empty())
        json["name"] = file.name;
    return platform::writeFile(FamilyRecording::RecorderPath(bundle), json.dump() + "\n").ok();
}

}  // namespace

std::string FamilyRecording::Recorder(const std::string& bundle) {
    return readRecorder(bundle).icon;
}

bool FamilyRecording::SetRecorder(const std::string& bundle, const std::string& icon) {
    // An empty icon is not in the list either, so a pick can be replaced here but not cleared.
    if (!isBundleName(bundle) || !isRecorderIcon(icon))
        return false;
    RecorderFile file = readRecorder(bundle);
    file.icon = icon;
    return writeRecorder(bundle, file);
}

std::string FamilyRecording::RecorderName(const std::string& bundle) {
    return readRecorder(bundle).name;
}

bool FamilyRecording::SetRecorderName(const std::string& bundle, const std::string& name) {
    if (!isBundleName(bundle))
        return false;
    RecorderFile file = readRecorder(bundle);
    file.name = CleanRecorderName(name);
    return writeRecorder(bundle, file);
}

std::string FamilyRecording::CleanRecorderName(const std::string& typed) {
    std::string out;
    int count = 0;
    // There is no step in the loop header because nextCodePoint() moves i forward. The limit
    // counts the code points kept, not bytes, and dropped ones don't use it up.
    for (std::size_t i = 0; i < typed.size() && count < kLongestRecorderName;) {
        const std::size_t at = i;
        const char32_t c = platform::nextCodePoint(typed, i);
        // A malformed byte reads as U+FFFD; one typed as such is kept.
        const bool broken = c == 0xFFFD && typed.compare(at, 3, "\xEF\xBF\xBD") != 0;
        if (broken || c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
            continue;
        platform::appendUtf8(out, c);
        ++count;
    }
    return out;
}

std::string FamilyRecording::RecorderArtOf(const std::string& icon) {
    if (icon.empty())
        return "icon_family_voice";
    // The heart is the app's own.
    return icon == "heart" ? "icon_heart" : "icon_recorder_" + icon;
}

bool FamilyRecording::HasRecording(const std::string& bundle, int page) {
    return isBundleName(bundle) && platform::fileExists(RecordingPath(bundle, page));
}

bool FamilyRecording::HasAny(const std::string& bundle) {
    if (!isBundleName(bundle))
        return false;
    std::error_code ec;
    // A folder that is missing or can't be opened sets ec, so the loop ends at once and the answer
    // is false.
    for (std::filesystem::directory_iterator it(Folder(bundle), ec), end; !ec && it != end;
         it.increment(ec))
        if (it->path().extension() == ".ogg")
            return true;
    return false;
}

std::vector<std::string> FamilyRecording::RecordedBooks() {
    std::vector<std::string> bundles;
    const std::string suffix = kFolderSuffix;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(platform::dataFolder(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Kept apart from ec, so an entry whose type can't be read is skipped instead of ending
        // the whole walk.
        std::error_code typeError;
        // The size check drops a folder named just ".family", which would leave an empty bundle
        // name. HasAny() then turns away names that are not letters and digits.
        if (!it->is_directory(typeError) || it->is_symlink(typeError) ||
            name.size() <= suffix.size() || !name.ends_with(suffix))
            continue;
        const std::string bundle = name.substr(0, name.size() - suffix.size());
        if (HasAny(bundle))
            bundles.push_back(bundle);
    }
    std::sort(bundles.begin(), bundles.end());
    return bundles;
}

bool FamilyRecording::Delete(const std::string& bundle) {
    if (!isBundleName(bundle))
        return false;
    // The choice is cleared before the files go, so it stays off even if deleting fails. The
    // folder also holds recorder.json, so the icon and name go with the recordings.
    LocalStorageManager::setFamilyVoiceChosen(bundle, false);
    return platform::deleteDirectory(Folder(bundle)).ok();
}

bool FamilyRecording::IsChosen(const std::string& bundle) {
    // The folder is searched only once the preference is on. A choice left on with no recordings
    // reads as not chosen.
    return isBundleName(bundle) && LocalStorageManager::familyVoiceChosen(bundle) && HasAny(bundle);
}

void FamilyRecording::Choose(const std::string& bundle, bool family) {
    if (isBundleName(bundle))
        LocalStorageManager::setFamilyVoiceChosen(bundle, family);
}

std::vector<WordTime> FamilyRecording::WordTimes(const std::string& bundle, int page) {
    if (!isBundleName(bundle))
        return {};
    const auto json = platform::readFile(TimingPath(bundle, page));
    if (!json)
        return {};
    return ParseWordTimes(*json).value_or(std::vector<WordTime>{});
}

std::string FamilyRecording::VoiceOf(const std::string& language) {
    if (language == "pt")
        return "pt-br";
    if (language == "es")
        return "es-419";
    return "en-us";
}

std::vector<FamilyRecording::Rival> FamilyRecording::RivalsOf(const std::string& bundle, int page) {
    const BookSubtitles::Table& books = BookSubtitles::subtitles();
    if (!books.contains(bundle))
        return {};
    std::vector<Rival> rivals;
    const std::string language = LanguageOf(bundle);
    const BookSubtitles::SubtitleList& pages = *books.at(bundle);
    // The first page has no page before it and the last none after, so either gives one neighbour
    // at most.
    for (const int other : {page - 1, page + 1})
        if (other >= 0 && other < static_cast<int>(pages.size()))
            rivals.push_back({pages[static_cast<std::size_t>(other)], language});
    // Cutting off the language code leaves the part the translations share: "moonpt" gives "moon",
    // and then "moones" and "moonen" are looked up.
    const std::string story = bundle.substr(0, bundle.size() - language.size());
    for (const char* code : {"pt", "es", "en"}) {
        if (code == language || !books.contains(story + code))
            continue;
        const BookSubtitles::SubtitleList& translated = *books.at(story + code);
        // A translation may have fewer pages, so its own length is checked.
        if (page >= 0 && page < static_cast<int>(translated.size()))
            rivals.push_back({translated[static_cast<std::size_t>(page)], code});
    }
    return rivals;
}

std::string FamilyRecording::LanguageOf(const std::string& bundle) {
    // The last two characters, unchecked: "moonpt" gives "pt". A shorter name gives an empty code,
    // which VoiceOf() answers with the English voice.
    return bundle.size() >= 2 ? bundle.substr(bundle.size() - 2) : std::string();
}

// Works in three steps: turn the words' byte offsets into code points, give each report to the
// word it points into, then split spans among words that got no report. The result has one entry
// per subtitle word, in order.
std::vector<WordTime> SubtitleWordSpans(const std::string& subtitle,
                                        const std::vector<ReportedWord>& reported) {
    // Each word as code points: where it begins, ends and has its first letter.
    struct Word {
        int begin = 0, end = 0, letter = 0;
    };
    std::vector<Word> words;
    for (const SubtitleWord& w : SplitWords(subtitle)) {
        Word word;
        std::size_t i = 0;
        int at = 0;
        word.letter = -1;
        // i counts bytes and at counts code points, starting from the beginning of the text for
        // each word. In "é um" the second word begins at byte 3 but at code point 2.
        while (i < w.end) {
            if (i == w.begin)
                word.begin = at;
            const std::size_t here = i;
            const char32_t c = platform::nextCodePoint(subtitle, i);
            if (here >= w.begin && word.letter < 0 && isRecordedWordLetter(c))
                word.letter = at;
            ++at;
        }
        word.end = at;
        // A word made of signs alone has no letter, so its beginning stands in for it.
        if (word.letter < 0)
            word.letter = word.begin;
        words.push_back(word);
    }
    std::vector<std::optional<WordTime>> spans(words.size());
    for (const ReportedWord& r : reported) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const Word& w = words[i];
            // A report of no length counts only up to the word's first letter; one pointing
            // further into the word is ignored.
            if (w.begin <= r.character && r.character < w.end &&
                (r.length > 0 || r.character <= w.letter)) {
                // Several reports for one word widen its span: 1.0 to 1.2 and 1.2 to 1.5 become
                // 1.0 to 1.5.
                if (spans[i])
                    spans[i] = WordTime{std::min(spans[i]->start, r.start),
                                        std::max(spans[i]->end, r.end)};
                else
                    spans[i] = WordTime{r.start, r.end};
                break;
            }
        }
    }
    std::vector<WordTime> out(words.size());
    std::size_t i = 0;
    while (i < words.size()) {
        // Only the first group can start without a report, since later groups begin at a word that
        // has one. Its words all get 0 to 0.
        const WordTime first = spans[i].value_or(WordTime{0, 0});
        std::size_t j = i + 1;
        while (j < words.size() && !spans[j])
            ++j;
        double total = 0;
        // The extra 1 keeps every weight above zero. If "of the" is heard as one from 1.0 to 1.7,
        // the weights are 3 and 4, so "of" gets 1.0 to 1.3 and "the" 1.3 to 1.7.
        for (std::size_t k = i; k < j; ++k)
            total += words[k].end - words[k].begin + 1;
        double at = first.start;
        for (std::size_t k = i; k < j; ++k) {
            const double share =
                (first.end - first.start) * (words[k].end - words[k].begin + 1) / total;
            out[k] = {at, at + share};
            at += share;
        }
        i = j;
    }
    return out;
}

std::vector<WordTime> FamilyRecording::TimeWords(const std::string& subtitle,
                                                 const std::string& language,
                                                 const std::vector<float>& samples, int rate,
                                                 const std::vector<Rival>& rivals) {
    if (SplitWords(subtitle).empty() || samples.empty())
        return {};
    const std::optional<platform::Speech> reference = speakForReference(subtitle, language);
    if (!reference)
        return {};
    std::vector<std::vector<float>> rivalSpeech;
    for (const Rival& rival : rivals) {
        // A neighbouring page with the very same text would match equally well and make a correct
        // reading look like the wrong one.
        if (rival.text == subtitle || SplitWords(rival.text).empty())
            continue;
        std::optional<platform::Speech> other = speakForReference(rival.text, rival.language);
        // Align() takes a single rate for all rivals, so one spoken at another rate, or not spoken
        // at all, is left out.
        if (other && other->rate == reference->rate)
            rivalSpeech.push_back(std::move(other->samples));
    }
    std::vector<ReportedWord> reported;
    for (const platform::SpokenWord& w : reference->words)
        reported.push_back({w.character, w.length, w.start, w.end});
    const std::vector<WordTime> spans = SubtitleWordSpans(subtitle, reported);
    const platform::SpeechAlignment alignment = platform::SpeechAlignment::Align(
        reference->samples, reference->rate, samples, rate, rivalSpeech, reference->rate);
    if (!alignment.plausible())
        return {};
    std::vector<WordTime> times;
    const double length = static_cast<double>(samples.size()) / rate;
    double previous = 0;
    for (const WordTime& span : spans) {
        // Starts never run backwards and no word ends before it starts, but a word may begin
        // before the previous one ends. Both times are held within the recording: in one of 2.0
        // seconds, a start at 2.1 becomes 2.0.
        const double start = std::max(previous, alignment.RecordingTimeOf(span.start));
        const double end = std::max(start, alignment.RecordingTimeOf(span.end, true));
        times.push_back({std::min(start, length), std::min(end, length)});
        previous = start;
    }
    return times;
}

bool FamilyRecording::SaveRecording(const std::string& bundle, int page,
                                    const std::vector<float>& samples, int rate) {
    if (!isBundleName(bundle) || !platform::createDirectory(Folder(bundle)))
        return false;
    // A page recorded again loses the old timing until the new one is ready.
    platform::deleteFile(TimingPath(bundle, page));
    return platform::WriteOggVorbis(RecordingPath(bundle, page), samples, rate);
}

bool FamilyRecording::SaveTiming(const std::string& bundle, int page,
                                 const std::vector<WordTime>& times) {
    // Writes one pair per word in seconds, such as [[0.000,0.412],[0.412,0.900]]. An empty list
    // still writes a file holding [].
    std::ostringstream json;
    json << "[";
    for (std::size_t i = 0; i < times.size(); ++i) {
        char pair[64];
        std::snprintf(pair, sizeof pair, "%s[%.3f,%.3f]", i ? "," : "", times[i].start,
                      times[i].end);
        json << pair;
    }
    json << "]\n";
    return isBundleName(bundle) && platform::writeFile(TimingPath(bundle, page), json.str());
}

}  // namespace pomtik
