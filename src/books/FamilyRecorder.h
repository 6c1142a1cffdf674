#pragma once
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "books/Book.h"
#include "books/ReadAlong.h"
#include "platform/core/Component.h"
#include "platform/core/FreshOnCopy.h"
#include "platform/core/Ref.h"
#include "platform/media/Microphone.h"

namespace platform {
class AudioSource;
class Image;
class Object;
class RawImage;
class Slider;
class Text;
}  // namespace platform

namespace pomtik {

// The recording mode of the reader, opened by a parent past the gate: one
// page at a time, record (a level meter shows the microphone hears), stop,
// listen back, record again, go on to the next page. A page stops recording
// by itself after kLongestPageSeconds. Each recording is saved when it
// stops; its words are timed in the background and the mode waits for the
// timing still being made when it closes, so the reader that follows finds
// every recorded page timed.
class FamilyRecorder : public platform::ComponentOf<FamilyRecorder> {
  public:
    // --- set up by the scene ---
    platform::Ref<platform::Object> panel;  // active while the mode is open
    platform::Ref<platform::RawImage> pagePicture;
    platform::Ref<platform::Text> pageText;    // the page's subtitle, read aloud
    platform::Ref<platform::Text> pageNumber;  // "3 / 15"
    platform::Ref<platform::Slider> meter;
    platform::Ref<platform::Object> recordButton;  // shown while the page has no recording
    platform::Ref<platform::Object> againButton;   // in its place once it has
    platform::Ref<platform::Object> stopButton;    // shown while recording
    platform::Ref<platform::Object> listenButton;
    platform::Ref<platform::Object> recordedMark;  // the page has a recording
    platform::Ref<platform::AudioSource> listenSource;
    // Who reads: the picker of FamilyRecording::RecorderIcons() (a face per
    // icon, in that order, lit when picked) opens by itself the first time
    // a book is recorded and again from the recorder button, whose picture
    // is the one picked.
    platform::Ref<platform::Object> recorderPicker;
    std::vector<platform::Ref<platform::Image>> recorderFaces;
    platform::Ref<platform::Image> recorderIcon;
    // In the picker: the name typed for who reads, taken from the keyboard
    // while the picker is open, and kept as it changes.
    platform::Ref<platform::Text> recorderName;
    // The reader behind the mode: told when it opens and closes.
    std::function<void(bool open)> onOpenChanged;

    std::shared_ptr<Book> book;
    int page = 0;

    bool isOpen() const { return state_->open; }
    bool isRecording() const { return state_->recording; }

    void Open(std::shared_ptr<Book> openBook, int startPage);
    void Close();
    void OnRecordClicked();
    void OnStopClicked();
    void OnListenClicked();
    void OnNextPageClicked();
    void OnRecorderClicked();
    void OnRecorderPicked(int index);

    void Update() override;
    void OnDestroy() override;

  private:
    struct Timing {
        std::string bundle;
        int page = 0;
        int serial = 0;
        std::future<std::vector<WordTime>> times;
    };
    void StartRecording();
    void StopRecording();
    void ShowPage();
    void ShowRecorder();
    void TakeTyping();
    void ShowPicker(bool shown);
    void SaveFinishedTimings(bool wait);

    struct Session {
        bool open = false;
        bool recording = false;
        platform::Microphone microphone;
        std::vector<float> samples;
        std::vector<Timing> timings;
        int serial = 0;
        std::string name;  // who reads, as typed so far
    };
    platform::FreshOnCopy<Session> state_;
};

}  // namespace pomtik
