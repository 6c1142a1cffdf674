#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "books/Book.h"
#include "books/BookPageData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/media/AudioClip.h"

namespace platform {
class Animator;
class AudioSource;
class Button;
class RawImage;
class ScrollRect;
class Text;
}  // namespace platform

namespace pomtik {

class BookPage;
class ReadAlongText;
class SubtitleBandPlacement;

// The reader. The loaded pages sit side by side on a strip; a flip slides
// the strip by one page on an eased move while the page underneath stays
// shown in its own image. Each page plays its narration when reached and
// shows its subtitle; autoplay turns the page when the narration ends.
// Pages are requested one ahead of the reader.
class BookSceneManager : public platform::ComponentOf<BookSceneManager> {
  public:
    // How long autoplay leaves a page whose narration is missing: the time
    // its subtitle takes to read, and never less than the minimum.
    static constexpr double SECONDS_PER_WORD = 0.4;
    static constexpr double MINIMUM_SILENT_PAGE_SECONDS = 1.0;

    // The book being read; keeps its value after the reader closes.
    static std::shared_ptr<Book> currentBook;

    // --- set up by the scene ---
    platform::Ref<platform::Object> pageTemplate;  // carries a BookPage; copied per page
    platform::Ref<platform::Object> bookObject;    // the strip
    platform::Ref<platform::RawImage> currentPageImage;
    platform::Ref<platform::Text> subtitleText;
    // The subtitle's own element when it can light up the word being read.
    platform::Ref<ReadAlongText> readAlongText;
    // The band behind the subtitle: shown while a subtitle is.
    platform::Ref<platform::Object> subtitleBand;
    // Moves the band off the drawing of each page; none where the band has
    // a place of its own beside the page.
    platform::Ref<SubtitleBandPlacement> bandPlacement;
    platform::Ref<platform::AudioSource> audioSource;
    float flipSpeed = 0.8f;
    platform::Ref<platform::Object> canvasObject;
    platform::Ref<platform::ScrollRect> scrollView;
    platform::Ref<platform::Object> middlePosition;
    platform::Ref<platform::Animator> barrierAnimator;
    platform::Ref<platform::Button> nextButton;
    platform::Ref<platform::Button> previousButton;
    platform::Ref<platform::Animator> controlsAnimator;

    // --- reading state ---
    std::vector<platform::Ref<BookPage>> pageObjects;  // page i at index i
    std::vector<platform::AudioClipPtr> audioClips;    // parallel; an entry may be empty
    std::vector<std::vector<WordTime>> wordTimes;      // parallel; empty for an untimed page
    std::vector<PageDrawing> pageDrawings;             // parallel; empty without a picture
    bool isSubtitlesEnabled = false;
    bool isAutoPlayEnabled = false;
    bool isSoundEnabled = false;
    float pageWidth = 0;
    float initialBookPosition = 0;
    float canvasScale = 1;
    int currentPage = 0;
    bool isFlipping = false;
    int pageToLoad = 0;
    bool isExiting = false;

    bool isControlsAvailable() const { return isControlsAvailable_; }
    void setIsControlsAvailable(bool available);

    void Start() override;
    void Update() override;

    void OnNext();
    void OnPrevious();
    void OnPagerPointerUp();
    void NavigateLibrary();
    void ToggleSound();
    void ToggleAutoPlay();
    void ToggleSubtitles();
    void OnMiddleClicked();
    // A parent's recording mode over the reader: while open, the narration
    // rests, no page turns by itself and back is the mode's own.
    void SetRecordingOpen(bool open);
    bool isRecordingOpen() const { return recordingOpen_; }
    // The subtitle word the narration is speaking, -1 for none: none with
    // the sound or the subtitles off, on a page without timings or while
    // another page's narration is in the source.
    int CurrentWord() const;
    // A tap on the page: on a word of the subtitle it speaks that word again
    // (its stretch of the page's narration); elsewhere it shows or hides the
    // controls.
    void OnPageClicked(platform::Vec2 screenPoint);
    // Plays word `word` of the current page alone, then goes back to where
    // the narration was (or stays silent if it had ended). Nothing with the
    // sound off or on a page without timings.
    void SpeakWord(int word);

    void OnPageFliped();
    void OnKeepPage();
    void OpenLibraryScene();
    void PlaySound(int pageIndex);
    void LoadPage(int index);
    void KeepPage();

    // A page the loader has delivered. Pages join the strip in page order,
    // whatever order their loads finish in.
    void OnPageLoaded(int index, BookPageData data);

    platform::Routine SwitchNextButton();
    platform::Routine SwitchPreviousButton();
    platform::Routine StartSceneAfterBreak(std::string scene);

  private:
    void RequestPage(int index);
    void AppendPage(BookPageData data);
    void OnFirstPage();
    void OnSecondPage();
    void MoveStrip(int page, bool flip);
    void ShowRestingPage();
    void ShowSubtitle();
    float TargetOf(int page) const;
    int LoadedPages() const { return static_cast<int>(pageObjects.size()); }

    void EndSpokenWord(bool resume);
    double ReadingSeconds(int pageIndex) const;
    bool ReadingSilentPage() const;

    bool isControlsAvailable_ = false;
    bool recordingOpen_ = false;
    // The word spoken again: where its stretch ends and where the narration
    // was (-1 when it was not playing).
    bool speakingWord_ = false;
    double spokenWordEnd_ = 0;
    double resumeAt_ = -1;
    std::map<int, BookPageData> arrivedEarly_;
    // Until when the page on show, which has no narration, is being read.
    double silentUntil_ = 0;
};

}  // namespace pomtik
