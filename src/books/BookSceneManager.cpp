/*
 * Runs a storybook from its first page load to the return to the library. Loads arrive in
 * OnPageLoaded, which adds pages in order to parallel lists; the first page gives the measurements
 * for slides, the second opens the barrier and starts the narration. A turn goes from OnNext or
 * OnPrevious through MoveStrip to OnPageFliped, with isFlipping set meanwhile so that Update does
 * not turn again. currentPage changes when a slide starts, before the picture and the narration
 * follow.
 */
#include "books/BookSceneManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "books/BookPage.h"
#include "books/BookProvider.h"
#include "books/ReadAlong.h"
#include "books/ReadAlongText.h"
#include "books/SubtitleBandPlacement.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Tween.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"
#include "shell/WindDownTimer.h"

namespace pomtik {
namespace {

constexpr const char* kFallbackBundle = "opatinhofeiopt";
constexpr int kFallbackPageCount = 18;
constexpr double kBookBreakSeconds = 1;
// Share of a page width the strip must be pulled for a release to turn the page.
constexpr double kFlipShare = 0.2;

// Where an interface element's centre is across the screen, in the canvas's
// units: the measure in which the strip moves and pages are wide.
double canvasX(const platform::Object& o) {
    // The centre is divided by the canvas scale: x 300 and width 600 at scale 2 give 600 / 2 =
    // 300. No canvas, or a scale of zero or less, counts as 1, which keeps the division defined.
    const platform::Rect r = platform::RectTransform::screenRectOf(o);
    const platform::Canvas* canvas = platform::Canvas::of(o);
    const double perUnit = canvas ? canvas->scaleFactor() : 1.0;
    return (r.x + r.w / 2) / (perUnit > 0 ? perUnit : 1.0);
}

void showPicture(const platform::Ref<BookPage>& page, bool shown) {
    if (page && page->pageImage)
        page->pageImage->object().setActive(shown);
}

}  // namespace

std::shared_ptr<Book> BookSceneManager::currentBook;
static const platform::ResetStep noCurrentBook([] { BookSceneManager::currentBook.reset(); });

void BookSceneManager::setIsControlsAvailable(bool available) {
    isControlsAvailable_ = available;
    if (controlsAnimator)
        controlsAnimator->SetBool("ControlsAvailable", available);
}

void BookSceneManager::Start() {
    audioClips.clear();
    wordTimes.clear();
    pageDrawings.clear();
    SoundManager::instance().StopBackgroundMusic();
    // Stays set until OnSecondPage, so Update cannot turn a page while the strip is still being
    // filled.
    isFlipping = true;
    pageObjects.clear();
    if (!BookProvider::book) {
        BookProvider::book = std::make_shared<Book>(kFallbackBundle, kFallbackPageCount);
        currentBook = BookProvider::book;
    }
    if (!currentBook)
        currentBook = BookProvider::book;
    // pageToLoad is the next index to ask for. It moves on here, in OnFirstPage and with each turn
    // in either direction, so going back also loads further ahead.
    RequestPage(pageToLoad);
    ++pageToLoad;
}

void BookSceneManager::RequestPage(int index) {
    BookProvider::instance().LoadPage(
        index, platform::bindWeak(this, [index](BookSceneManager& self, BookPageData data) {
            self.OnPageLoaded(index, std::move(data));
        }));
}

// A page already on the strip or already waiting is dropped. If page 2 comes before page 1 it
// waits in arrivedEarly_; when page 1 comes, the loop appends 1, then finds 2 and appends it too.
void BookSceneManager::OnPageLoaded(int index, BookPageData data) {
    if (index < LoadedPages() || arrivedEarly_.count(index))
        return;
    arrivedEarly_.emplace(index, std::move(data));
    // Each page joins once every page before it has.
    for (auto next = arrivedEarly_.find(LoadedPages()); next != arrivedEarly_.end();
         next = arrivedEarly_.find(LoadedPages())) {
        BookPageData page = std::move(next->second);
        arrivedEarly_.erase(next);
        AppendPage(std::move(page));
        if (LoadedPages() == 1)
            OnFirstPage();
        else if (LoadedPages() == 2)
            OnSecondPage();
    }
}

// Adds an entry to each parallel list even when no copy can be made. The empty reference holds the
// page's place, so LoadedPages counts it and later pages keep their index.
void BookSceneManager::AppendPage(BookPageData data) {
    platform::Object* copy = pageTemplate && bookObject
                                 ? platform::Object::Instantiate(*pageTemplate, bookObject.get())
                                 : nullptr;
    platform::Ref<BookPage> page;
    if (copy) {
        copy->name = "Page" + std::to_string(LoadedPages());
        copy->setActive(true);
        page = copy->getComponent<BookPage>();
        // The copy's own picture, not the template's.
        if (page)
            page->pageImage = copy->getComponentInChildren<platform::RawImage>();
        if (page)
            page->Init(data.texture);
    }
    pageObjects.push_back(page);
    audioClips.push_back(std::move(data.clip));
    wordTimes.push_back(std::move(data.wordTimes));
    pageDrawings.push_back(std::move(data.drawing));
}

// Measures while the strip has not moved yet; taken after a slide, initialBookPosition would shift
// every target of TargetOf.
void BookSceneManager::OnFirstPage() {
    const platform::Ref<BookPage>& first = pageObjects.front();
    if (first) {
        if (const auto* rect = platform::RectTransform::of(first->object()))
            pageWidth = rect->size().x;
    }
    currentPage = 0;
    ShowRestingPage();
    if (bookObject)
        initialBookPosition = bookObject->worldPosition().x;
    if (canvasObject)
        canvasScale = canvasObject->localScale.x;
    RequestPage(pageToLoad);
    ++pageToLoad;
}

// The order matters: ToggleAutoPlay turns the page at once when neither a narration nor a silent
// wait is running, so PlaySound comes first. The toggles flip what was set before: from the
// default false, autoplay, sound and subtitles all come on.
void BookSceneManager::OnSecondPage() {
    if (barrierAnimator)
        barrierAnimator->SetTrigger("Open");
    if (audioSource)
        audioSource->setVolume(isSoundEnabled ? 1.0f : 0.0f);
    PlaySound(currentPage);
    isFlipping = false;
    ToggleAutoPlay();
    ToggleSound();
    ToggleSubtitles();
}

// Drops indexes past the last page, so callers can keep raising pageToLoad: with 18 pages, index
// 18 asks for nothing.
void BookSceneManager::LoadPage(int index) {
    if (currentBook && index < currentBook->pageCount)
        RequestPage(index);
}

void BookSceneManager::Update() {
    // The way out is taken once: a second back or Home while the barrier
    // closes changes nothing. While recording, back belongs to the recorder.
    if (!recordingOpen_)
        Navigator::HandleBack([this] {
            if (isExiting)
                return;
            isExiting = true;
            OpenLibraryScene();
        });
    // Before autoplay looks: the narration a spoken word interrupted takes
    // over again at once, so the page is not turned in between.
    if (speakingWord_ && audioSource &&
        (!audioSource->isPlaying() || audioSource->time() >= spokenWordEnd_))
        EndSpokenWord(true);
    const bool narrationPlaying = audioSource && audioSource->isPlaying();
    // The page on show is read to its end even past the wind-down time, and
    // no page turns by itself after it; then the goodnight. The hold is kept
    // all along, so the frame the time runs out finds it.
    const bool bedtime = WindDownTimer::instance().timeUp();
    if (narrationPlaying && !isExiting)
        WindDownTimer::instance().HoldGoodnight();
    // OnNext sets isFlipping, which keeps the following frames from turning again before
    // OnPageFliped clears it. A narration paused for the recorder is not playing either, so
    // recordingOpen_ needs its own test.
    if (isAutoPlayEnabled && currentBook && currentPage < currentBook->pageCount && !isFlipping &&
        !narrationPlaying && !ReadingSilentPage() && !isExiting && !bedtime && !recordingOpen_)
        OnNext();
    if (readAlongText)
        readAlongText->highlightedWord = CurrentWord();
}

int BookSceneManager::CurrentWord() const {
    if (!isSoundEnabled || !isSubtitlesEnabled || !audioSource || !audioSource->clip ||
        !currentBook || currentPage < 0 || currentPage >= static_cast<int>(audioClips.size()) ||
        currentPage >= static_cast<int>(currentBook->subtitles->size()))
        return -1;
    const std::size_t page = static_cast<std::size_t>(currentPage);
    // During a slide currentPage already names the new page while the source still holds the old
    // clip, so this gives -1 until PlaySound changes it. A paused narration keeps its word lit.
    if (audioSource->clip != audioClips[page] ||
        !(audioSource->isPlaying() || audioSource->isPaused()))
        return -1;
    const std::string& subtitle = (*currentBook->subtitles)[page];
    if (subtitleText && subtitleText->text != subtitle)
        return -1;
    // A timing file that does not match the subtitle lights nothing rather
    // than the wrong words.
    const std::vector<WordTime>& times = wordTimes[page];
    if (times.empty() || times.size() != SplitWords(subtitle).size())
        return -1;
    return WordAt(times, audioSource->time());
}

// The strip moves left as pages go up, and canvasScale turns the page width into world units: from
// 500, with width 800 and scale 0.5, page 2 rests at 500 - 800 * 2 * 0.5 = -300.
float BookSceneManager::TargetOf(int page) const {
    return initialBookPosition - pageWidth * static_cast<float>(page) * canvasScale;
}

void BookSceneManager::MoveStrip(int page, bool flip) {
    if (!bookObject)
        return;
    const float target = TargetOf(page);
    const float distance = std::fabs(bookObject->worldPosition().x - target);
    // The time follows the distance left: at width 1000, scale 1 and flipSpeed 0.8 a whole page
    // takes 0.4 s, and a strip already pulled by 300 needs 0.28 s. An unmeasured width gives 0
    // instead of a division by zero.
    const float seconds = pageWidth > 0 ? distance / pageWidth * flipSpeed * 0.5f : 0.0f;
    platform::Tween::MoveX(*bookObject, target, seconds)
        .setEase(platform::Ease::easeInOutQuad)
        .setOnComplete(flip ? platform::bindWeak(this, &BookSceneManager::OnPageFliped)
                            : platform::bindWeak(this, &BookSceneManager::OnKeepPage));
}

void BookSceneManager::OnNext() {
    // Dropped before the pause: with speakingWord_ still set, Update would find the source silent
    // and resume the old narration in the middle of the slide.
    EndSpokenWord(false);
    isFlipping = true;
    if (audioSource)
        audioSource->Pause();
    if (currentPage >= LoadedPages() - 1)
        return;
    // Tested before currentPage moves: with 18 pages, leaving index 16 means arriving at the last
    // one, where the controls come up. Other turns forward hide them.
    setIsControlsAvailable(currentBook && currentPage == currentBook->pageCount - 2);
    ++currentPage;
    MoveStrip(currentPage, true);
    LoadPage(pageToLoad);
    ++pageToLoad;
    platform::startRoutine(object(), SwitchNextButton());
}

void BookSceneManager::OnPrevious() {
    EndSpokenWord(false);
    isFlipping = true;
    if (audioSource)
        audioSource->Pause();
    if (currentPage == 0)
        return;
    setIsControlsAvailable(false);
    --currentPage;
    MoveStrip(currentPage, true);
    LoadPage(pageToLoad);
    ++pageToLoad;
    platform::startRoutine(object(), SwitchPreviousButton());
}

// Unlike a turn, this leaves the narration running; isFlipping only holds autoplay off until the
// strip is back.
void BookSceneManager::KeepPage() {
    isFlipping = true;
    MoveStrip(currentPage, false);
}

void BookSceneManager::OnPagerPointerUp() {
    if (pageObjects.empty() || currentPage >= LoadedPages() || !pageObjects[currentPage] ||
        !middlePosition)
        return;
    // At width 1000 the threshold is 200. With the middle at 500, a page centre at 250 turns
    // forward (300 > 250), one at 750 turns back (700 < 750) and one at 400 slides home.
    const double a = canvasX(pageObjects[currentPage]->object());
    const double m = canvasX(*middlePosition);
    const double threshold = kFlipShare * static_cast<double>(pageWidth);
    if (m - threshold > a)
        OnNext();
    else if (m + threshold < a)
        OnPrevious();
    else
        KeepPage();
}

// At rest the current page is drawn by currentPageImage and its picture on the strip is hidden.
// The others are switched on first, since the page just left was hidden the same way.
void BookSceneManager::ShowRestingPage() {
    for (const auto& page : pageObjects)
        showPicture(page, true);
    if (currentPage < LoadedPages()) {
        const platform::Ref<BookPage>& page = pageObjects[currentPage];
        showPicture(page, false);
        if (currentPageImage)
            BookPage::ShowTexture(*currentPageImage,
                                  page && page->pageImage ? page->pageImage->texture : nullptr);
    }
}

void BookSceneManager::ShowSubtitle() {
    if (subtitleText && currentBook && currentPage >= 0 &&
        currentPage < static_cast<int>(currentBook->subtitles->size()))
        subtitleText->text = (*currentBook->subtitles)[currentPage];
    const bool shown = isSubtitlesEnabled;
    if (subtitleText)
        subtitleText->object().setActive(shown);
    if (subtitleBand)
        subtitleBand->setActive(shown && subtitleText && !subtitleText->text.empty());
    if (bandPlacement && shown && currentPage >= 0 &&
        currentPage < static_cast<int>(pageDrawings.size()))
        bandPlacement->PlaceFor(pageDrawings[static_cast<std::size_t>(currentPage)]);
}

void BookSceneManager::OnPageFliped() {
    ShowRestingPage();
    if (isSubtitlesEnabled)
        ShowSubtitle();
    PlaySound(currentPage);
    isFlipping = false;
}

void BookSceneManager::OnKeepPage() {
    ShowRestingPage();
    if (isSubtitlesEnabled)
        ShowSubtitle();
    isFlipping = false;
}

// The sound being off only means volume 0: the clip still plays, so autoplay keeps its pace.
// Without a clip silentUntil_ sets the pace, and clearing it first keeps an earlier page's wait
// from holding this one.
void BookSceneManager::PlaySound(int pageIndex) {
    speakingWord_ = false;
    silentUntil_ = 0;
    platform::AudioClipPtr clip = pageIndex >= 0 && pageIndex < static_cast<int>(audioClips.size())
                                      ? audioClips[pageIndex]
                                      : nullptr;
    if (!clip)
        silentUntil_ = platform::Time::time() + ReadingSeconds(pageIndex);
    if (!audioSource)
        return;
    audioSource->clip = clip;
    if (audioSource->clip)
        audioSource->Play();
    else
        audioSource->Stop();
}

// A page without its narration stays as long as its text takes to read, so
// autoplay does not flash through it.
double BookSceneManager::ReadingSeconds(int pageIndex) const {
    std::size_t words = 0;
    if (currentBook && pageIndex >= 0 &&
        pageIndex < static_cast<int>(currentBook->subtitles->size()))
        words = SplitWords((*currentBook->subtitles)[static_cast<std::size_t>(pageIndex)]).size();
    // Ten words give 4 s; two give 0.8 s, which the minimum raises to 1 s, as it does for a page
    // without a subtitle.
    return std::max(MINIMUM_SILENT_PAGE_SECONDS, SECONDS_PER_WORD * static_cast<double>(words));
}

bool BookSceneManager::ReadingSilentPage() const {
    return platform::Time::time() < silentUntil_;
}

platform::Routine BookSceneManager::SwitchNextButton() {
    if (nextButton)
        nextButton->interactable = false;
    if (previousButton)
        previousButton->interactable = false;
    // At canvas scale 1 this is twice the time of a full slide, so the strip rests before the
    // buttons return. currentPage is read after the wait, and on the last page the next button
    // stays off.
    co_await platform::Wait(flipSpeed);
    if (nextButton)
        nextButton->interactable = !(currentBook && currentPage == currentBook->pageCount - 1);
    if (previousButton)
        previousButton->interactable = true;
}

platform::Routine BookSceneManager::SwitchPreviousButton() {
    if (nextButton)
        nextButton->interactable = false;
    if (previousButton)
        previousButton->interactable = false;
    co_await platform::Wait(flipSpeed);
    if (previousButton)
        previousButton->interactable = currentPage != 0;
    if (nextButton)
        nextButton->interactable = true;
}

void BookSceneManager::ToggleSound() {
    speakingWord_ = false;
    isSoundEnabled = !isSoundEnabled;
    if (audioSource)
        audioSource->setVolume(isSoundEnabled ? 1.0f : 0.0f);
    // Only a page that has arrived has a narration to restart.
    if (currentPage < static_cast<int>(audioClips.size()))
        PlaySound(currentPage);
}

void BookSceneManager::ToggleAutoPlay() {
    isAutoPlayEnabled = !isAutoPlayEnabled;
    if (!(audioSource && audioSource->isPlaying()) && !ReadingSilentPage())
        OnNext();
}

void BookSceneManager::ToggleSubtitles() {
    isSubtitlesEnabled = !isSubtitlesEnabled;
    // Needed when turning off too, as ShowSubtitle also hides the text and band. OnPageFliped
    // skips it while subtitles are off, so turning them on brings the text up to currentPage.
    ShowSubtitle();
}

void BookSceneManager::OnPageClicked(platform::Vec2 screenPoint) {
    const int word =
        readAlongText && isSubtitlesEnabled && readAlongText->object().activeInHierarchy()
            ? readAlongText->WordAtPoint(screenPoint)
            : -1;
    if (word >= 0 && isSoundEnabled)
        SpeakWord(word);
    else
        OnMiddleClicked();
}

void BookSceneManager::SpeakWord(int word) {
    // A tap's release may have begun a slide back of the strip: the page
    // stays, and so may its words. A page turning is another matter: the
    // words on show are no longer the page's.
    if (!isSoundEnabled || !audioSource || !currentBook || currentPage < 0 ||
        currentPage >= static_cast<int>(audioClips.size()) ||
        currentPage >= static_cast<int>(currentBook->subtitles->size()))
        return;
    const std::size_t page = static_cast<std::size_t>(currentPage);
    const std::vector<WordTime>& times = wordTimes[page];
    const std::string& subtitle = (*currentBook->subtitles)[page];
    // During a turn the text on show is still the former page's, so the last test refuses the tap.
    // Unequal word counts are refused because the index could point at another word's times.
    if (!audioClips[page] || word < 0 || word >= static_cast<int>(times.size()) ||
        times.size() != SplitWords(subtitle).size() ||
        (subtitleText && subtitleText->text != subtitle))
        return;
    // Noted only for the first word of a run. If the narration stood at 12.4 s and a second word
    // is tapped while the first still sounds, resumeAt_ stays 12.4 instead of a point inside the
    // first word.
    if (!speakingWord_)
        resumeAt_ = audioSource->clip == audioClips[page] && audioSource->isPlaying()
                        ? audioSource->time()
                        : -1;
    audioSource->clip = audioClips[page];
    audioSource->PlayFrom(times[static_cast<std::size_t>(word)].start);
    spokenWordEnd_ = times[static_cast<std::size_t>(word)].end;
    speakingWord_ = true;
}

// With resume false the source is left as it is for the caller. Otherwise it goes back to
// resumeAt_, or stops if no narration was playing at the tap.
void BookSceneManager::EndSpokenWord(bool resume) {
    if (!speakingWord_)
        return;
    speakingWord_ = false;
    if (!resume || !audioSource)
        return;
    if (resumeAt_ >= 0)
        audioSource->PlayFrom(resumeAt_);
    else
        audioSource->Stop();
}

void BookSceneManager::OnMiddleClicked() {
    setIsControlsAvailable(!isControlsAvailable_);
}

void BookSceneManager::SetRecordingOpen(bool open) {
    if (open == recordingOpen_)
        return;
    recordingOpen_ = open;
    // As in OnNext, the word is dropped before the pause, or Update would restart the narration
    // under the open recorder.
    EndSpokenWord(false);
    if (!audioSource)
        return;
    if (open)
        audioSource->Pause();
    else if (audioSource->isPaused())
        audioSource->UnPause();
}

// Shares isExiting with the back handler in Update, so only the first way out counts.
// OpenLibraryScene has no guard of its own: a second call would start a second scene change.
void BookSceneManager::NavigateLibrary() {
    if (isExiting)
        return;
    isExiting = true;
    SoundManager::instance().PlayClickSound();
    OpenLibraryScene();
}

void BookSceneManager::OpenLibraryScene() {
    speakingWord_ = false;
    if (audioSource)
        audioSource->Pause();
    if (barrierAnimator)
        barrierAnimator->SetTrigger("Close");
    platform::startRoutine(object(), StartSceneAfterBreak(Navigator::Scenes::LIBRARY_SCENE));
}

// The name is taken by value because the routine outlives the call that starts it and needs its
// own copy after the wait.
platform::Routine BookSceneManager::StartSceneAfterBreak(std::string scene) {
    co_await platform::Wait(kBookBreakSeconds);
    Navigator::Navigate(scene);
}

}  // namespace pomtik
