/*
 * Lets a family record its own narration for a book, page by page, from a panel over the reader.
 * Update gathers microphone samples while a recording runs; StopRecording saves them and starts a
 * background task that times the words, and SaveFinishedTimings later writes the result from the
 * calling thread. The state is shared through state_, and `page` decides where a recording is
 * stored, so a recording has to be stopped before the page changes. ShowPage and ShowRecorder
 * redraw the panel after each change.
 */
#include "books/FamilyRecorder.h"

#include <chrono>
#include <utility>

#include "books/BookProvider.h"
#include "books/FamilyRecording.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/media/AudioClip.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "shell/Navigator.h"
#include "shell/SoundManager.h"

namespace pomtik {
namespace {

void show(const platform::Ref<platform::Object>& o, bool shown) {
    if (o)
        o->setActive(shown);
}

}  // namespace

void FamilyRecorder::Open(std::shared_ptr<Book> openBook, int startPage) {
    book = std::move(openBook);
    if (!book)
        return;
    // Kept within the book: with 18 pages, 25 becomes 17 and -3 becomes 0. A page count of 0 also
    // gives 0, because the lower bound is applied last.
    page = std::max(0, std::min(startPage, book->pageCount - 1));
    state_->open = true;
    show(panel, true);
    // Read before ShowPicker, which draws the name through ShowRecorder. The picker opens by
    // itself when no reader has been chosen for this book.
    state_->name = FamilyRecording::RecorderName(book->bundle);
    ShowPicker(FamilyRecording::Recorder(book->bundle).empty());
    ShowRecorder();
    ShowPage();
    if (onOpenChanged)
        onOpenChanged(true);
}

void FamilyRecorder::Close() {
    if (!state_->open)
        return;
    // Stopping may queue one more timing, so it comes before SaveFinishedTimings(true), which
    // waits for all of them. By the time onOpenChanged(false) runs, the recording work is
    // finished.
    StopRecording();
    if (listenSource)
        listenSource->Stop();
    SaveFinishedTimings(true);
    ShowPicker(false);
    state_->open = false;
    show(panel, false);
    if (onOpenChanged)
        onOpenChanged(false);
}

void FamilyRecorder::OnRecordClicked() {
    SoundManager::instance().PlayClickSound();
    if (!state_->recording)
        StartRecording();
}

void FamilyRecorder::OnStopClicked() {
    SoundManager::instance().PlayClickSound();
    StopRecording();
    ShowPage();
}

void FamilyRecorder::OnListenClicked() {
    SoundManager::instance().PlayClickSound();
    if (!book || state_->recording || !listenSource ||
        !FamilyRecording::HasRecording(book->bundle, page))
        return;
    listenSource->clip =
        platform::AudioClip::loadFile(FamilyRecording::RecordingPath(book->bundle, page));
    if (listenSource->clip)
        listenSource->Play();
}

void FamilyRecorder::OnNextPageClicked() {
    SoundManager::instance().PlayClickSound();
    // Comes before ++page because the samples are saved under the current `page`. On the last page
    // the recording still stops, but the page stays.
    StopRecording();
    if (listenSource)
        listenSource->Stop();
    if (book && page + 1 < book->pageCount)
        ++page;
    ShowPage();
}

void FamilyRecorder::OnRecorderClicked() {
    SoundManager::instance().PlayClickSound();
    ShowPicker(!(recorderPicker && recorderPicker->activeSelf()));
}

void FamilyRecorder::ShowPicker(bool shown) {
    // The picker changes before ShowRecorder runs, since the caret depends on whether it is
    // active. Text input is asked for only when a picker exists to take it.
    show(recorderPicker, shown);
    platform::Input::wantText(shown && recorderPicker);
    ShowRecorder();
}

void FamilyRecorder::TakeTyping() {
    if (!book || !recorderPicker || !recorderPicker->activeInHierarchy())
        return;
    const std::string& typed = platform::Input::typedText();
    int erases = platform::Input::erasesPressed();
    if (typed.empty() && erases == 0)
        return;
    // Typed text is added before the erases are applied: "Ann" with "e" and two erases in one
    // frame becomes "Anne", then "An".
    std::string name = FamilyRecording::CleanRecorderName(state_->name + typed);
    // Each erase takes the last character, whatever its length in bytes.
    while (erases-- > 0 && !name.empty()) {
        std::size_t last = name.size() - 1;
        // UTF-8 continuation bytes start with the bits 10. For "é", bytes C3 A9, the loop steps
        // back from A9 to C3 and both are erased, so no half character is left.
        while (last > 0 && (static_cast<unsigned char>(name[last]) & 0xC0) == 0x80)
            --last;
        name.erase(last);
    }
    if (name == state_->name)
        return;
    state_->name = name;
    if (!FamilyRecording::SetRecorderName(book->bundle, name))
        platform::logLine(platform::LogLevel::warning, "recording",
                          "family recording: cannot keep who reads");
    ShowRecorder();
}

void FamilyRecorder::OnRecorderPicked(int index) {
    SoundManager::instance().PlayClickSound();
    const auto& icons = FamilyRecording::RecorderIcons();
    if (!book || index < 0 || index >= static_cast<int>(icons.size()))
        return;
    if (!FamilyRecording::SetRecorder(book->bundle, icons[static_cast<std::size_t>(index)]))
        platform::logLine(platform::LogLevel::warning, "recording",
                          "family recording: cannot keep who reads");
    ShowPicker(false);
}

void FamilyRecorder::ShowRecorder() {
    if (!book)
        return;
    // Read back from storage rather than taken from the click, so the icon and the active face
    // show what is actually kept.
    const std::string picked = FamilyRecording::Recorder(book->bundle);
    if (recorderIcon)
        recorderIcon->setArt(FamilyRecording::RecorderArtOf(picked));
    const auto& icons = FamilyRecording::RecorderIcons();
    for (std::size_t i = 0; i < recorderFaces.size() && i < icons.size(); ++i)
        if (recorderFaces[i])
            recorderFaces[i]->setArt(icons[i] == picked ? "button_face_active" : "button_face");
    // The caret says the keyboard goes here.
    if (recorderName)
        recorderName->text =
            state_->name +
            (recorderPicker && recorderPicker->activeSelf() ? std::string("|") : std::string());
}

void FamilyRecorder::StartRecording() {
    if (!book)
        return;
    if (listenSource)
        listenSource->Stop();
    std::string error;
    if (!state_->microphone.start(&error)) {
        platform::logLine(platform::LogLevel::warning, "recording", "microphone: " + error);
        return;
    }
    // A recording that could not be saved leaves its samples behind; without the clear they would
    // be put in front of the new one.
    state_->samples.clear();
    state_->recording = true;
    ShowPage();
}

void FamilyRecorder::StopRecording() {
    if (!state_->recording)
        return;
    // One last poll before the stop collects what came in since the last Update. Clearing the flag
    // makes further calls do nothing, so callers need not check it.
    state_->microphone.poll(state_->samples);
    state_->microphone.stop();
    state_->recording = false;
    if (meter)
        meter->setValue(0);
    if (state_->samples.empty() || !book)
        return;
    const std::string bundle = book->bundle;
    if (!FamilyRecording::SaveRecording(bundle, page, state_->samples,
                                        platform::Microphone::kRate)) {
        platform::logLine(platform::LogLevel::warning, "recording",
                          "family recording: cannot save page " + std::to_string(page));
        return;
    }
    const std::string subtitle = page < static_cast<int>(book->subtitles->size())
                                     ? (*book->subtitles)[static_cast<std::size_t>(page)]
                                     : std::string();
    // The task owns all it uses: the samples are moved in, and the language and rivals are worked
    // out here, before it starts. It therefore touches no member while the panel changes page or
    // book.
    state_->timings.push_back(
        {bundle, page, ++state_->serial,
         std::async(std::launch::async, [subtitle, language = FamilyRecording::LanguageOf(bundle),
                                         rivals = FamilyRecording::RivalsOf(bundle, page),
                                         samples = std::move(state_->samples)] {
             return FamilyRecording::TimeWords(subtitle, language, samples,
                                               platform::Microphone::kRate, rivals);
         })});
    // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
    state_->samples.clear();
}

// With wait false, unfinished tasks are skipped, which lets Update call this each frame without
// stalling. With wait true, get() blocks until each task is done.
void FamilyRecorder::SaveFinishedTimings(bool wait) {
    for (auto it = state_->timings.begin(); it != state_->timings.end();) {
        if (!wait && it->times.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        std::vector<WordTime> times = it->times.get();
        // Only the page's latest recording gets its timing written.
        bool latest = true;
        for (const Timing& other : state_->timings)
            if (other.bundle == it->bundle && other.page == it->page && other.serial > it->serial)
                latest = false;
        if (latest)
            FamilyRecording::SaveTiming(it->bundle, it->page, times);
        it = state_->timings.erase(it);
    }
}

void FamilyRecorder::ShowPage() {
    if (!book)
        return;
    const bool recorded = FamilyRecording::HasRecording(book->bundle, page);
    if (pagePicture)
        pagePicture->texture = BookProvider::GetPageImage(book->bundle, page);
    if (pageText)
        pageText->text = page < static_cast<int>(book->subtitles->size())
                             ? (*book->subtitles)[static_cast<std::size_t>(page)]
                             : std::string();
    if (pageNumber)
        pageNumber->text = std::to_string(page + 1) + " / " + std::to_string(book->pageCount);
    // While recording only Stop is offered; otherwise a page without a recording offers Record,
    // and one with a recording offers Again and Listen.
    show(stopButton, state_->recording);
    show(recordButton, !state_->recording && !recorded);
    show(againButton, !state_->recording && recorded);
    show(listenButton, !state_->recording && recorded);
    show(recordedMark, recorded);
}

void FamilyRecorder::Update() {
    if (!state_->open)
        return;
    Navigator::HandleBack([this] { Close(); });
    // The back handler may have closed the panel within the call above, so the flag is tested
    // again.
    if (!state_->open)
        return;
    SaveFinishedTimings(false);
    TakeTyping();
    if (!state_->recording)
        return;
    state_->microphone.poll(state_->samples);
    if (meter)
        meter->setValue(state_->microphone.level());
    const auto longest = static_cast<std::size_t>(FamilyRecording::kLongestPageSeconds *
                                                  platform::Microphone::kRate);
    // At the longest allowed length the recording ends as if Stop had been pressed, and is saved
    // in the same way.
    if (state_->samples.size() >= longest) {
        state_->samples.resize(longest);
        StopRecording();
        ShowPage();
    }
}

// Destruction can come while the panel is open: text input is released, a running recording is
// still saved, and the timing tasks are waited for so that their results get written.
void FamilyRecorder::OnDestroy() {
    if (state_->open)
        platform::Input::wantText(false);
    StopRecording();
    SaveFinishedTimings(true);
}

}  // namespace pomtik
