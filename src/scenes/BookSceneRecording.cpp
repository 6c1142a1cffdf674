/*
 * Builds the overlay in which a parent records a reading of the book page by page, and wires it to
 * the reader behind it. A tap on the microphone button puts the reader to rest and raises the
 * parental gate; success opens the recorder on the reader's book and page, an error wakes the
 * reader again. The recorder is the shared state: the builder stores the widgets it updates in its
 * fields, and the buttons call back into it. It therefore has to exist before the controls are
 * made.
 */
#include "scenes/BookSceneRecording.h"

#include "books/BookSceneManager.h"
#include "books/FamilyRecorder.h"
#include "books/FamilyRecording.h"
#include "home/ParentalControlManager.h"
#include "platform/core/Bind.h"
#include "platform/core/Object.h"
#include "platform/media/AudioSource.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "scenes/ParentalGate.h"
#include "scenes/prefabs/Controls.h"
#include "scenes/prefabs/Elements.h"
#include "scenes/prefabs/Panel.h"
#include "shell/SoundManager.h"

namespace pomtik::scenes {

using platform::Object;

namespace {

// Pieces below are placed by their centres from this panel's edges, so a new width shifts the
// gaps. At 1200 the picture spans 60 to 560 and the text 620 to 1160.
constexpr platform::Vec2 kPanelSize{1200, 740};

// One of the mode's round controls along the bottom, `x` from the middle.
Object* recordingControl(Object* row, const std::string& name, const std::string& art,
                         const std::string& icon, float x, std::function<void()> onClick) {
    // Hands back the root object instead of the button, so the caller can show or hide the control
    // as a whole.
    return prefabs::roundButton(row, name,
                                {.art = art,
                                 .icon = icon,
                                 .place = {.offset = {x, 0}, .size = {124, 124}},
                                 .onClick = std::move(onClick)})
        .root.get();
}

}  // namespace

void buildFamilyRecording(Object* canvas, BookSceneManager* reader) {
    Object* host = Object::create("FamilyRecorder");
    auto* recorder = host->addComponent<FamilyRecorder>();
    recorder->listenSource = host->addComponent<platform::AudioSource>();
    // Once the gate has been passed, nothing in this builder tells the reader that the mode has
    // closed; that news reaches it through this callback.
    recorder->onOpenChanged = platform::bindWeak(
        reader, [](BookSceneManager& r, bool open) { r.SetRecordingOpen(open); });

    // The parent's way in, beside the home button; only past the gate.
    prefabs::roundButton(
        canvas, "FamilyRecordButton",
        {.art = "button_face",
         .icon = "icon_microphone",
         .place = {.anchor = prefabs::kTopLeft, .offset = {210, -86}, .size = {100, 100}},
         .onClick = [canvas = platform::Ref<Object>(canvas), recorder = platform::Ref(recorder),
                     reader = platform::Ref(reader)] {
             SoundManager::instance().PlayClickSound();
             // The references are checked at the tap because this handler can outlast the objects
             // it names. A tap while the mode is already open ends here, after its click sound.
             if (!canvas || !recorder || !reader || recorder->isOpen())
                 return;
             // The reader rests while the gate asks, so the page the parent
             // asked on is the page the mode opens on.
             reader->SetRecordingOpen(true);
             ParentalControlManager* gate = makeParentalGate(canvas.get());
             // Book and page are read when the gate succeeds, not when the button was tapped, so
             // they match only because the reader was put to rest first.
             gate->onSuccess = [recorder, reader] {
                 if (recorder && reader)
                     recorder->Open(BookSceneManager::currentBook, reader->currentPage);
             };
             // Undoes the SetRecordingOpen(true) above; without it the reader would stay at rest
             // after a failed gate, with no recording mode to close.
             gate->onError = [reader] {
                 if (reader)
                     reader->SetRecordingOpen(false);
             };
         }});

    prefabs::PanelView panel =
        prefabs::panel(canvas, "RecordingMode", {.size = kPanelSize, .titleSize = 38});
    panel.close.root->name = "RecorderCloseButton";
    // The button only asks the recorder to close; it neither hides the panel nor wakes the reader
    // itself.
    panel.close.button->onClick.add([recorder = platform::Ref(recorder)] {
        SoundManager::instance().PlayClickSound();
        if (recorder)
            recorder->Close();
    });
    recorder->panel = panel.root;
    Object* card = panel.card.get();

    // First of a row of pieces centred 64 below the top edge, set close together: the number ends
    // at 250, the check mark spans 262 to 318, the face button 338 to 422, the microphone 438 to
    // 502 and the meter 520 to 1020. Widening one means moving its neighbours.
    recorder->pageNumber = prefabs::label(
        card, "PageNumber",
        {.place = {.anchor = prefabs::kTopLeft, .offset = {160, -64}, .size = {180, 60}},
         .fontSize = 36});
    recorder->recordedMark =
        &prefabs::image(
             card, "RecordedMark",
             {.art = "icon_check",
              .place = {.anchor = prefabs::kTopLeft, .offset = {290, -64}, .size = {56, 56}},
              .catchesPointer = false})
             ->object();
    // Who reads, beside the microphone; tapped, it opens the picker.
    recorder->recorderIcon =
        prefabs::roundButton(
            card, "RecorderButton",
            {.art = "button_face",
             .icon = "icon_family_voice",
             .place = {.anchor = prefabs::kTop, .offset = {-220, -64}, .size = {84, 84}},
             .onClick = platform::bindWeak(recorder, &FamilyRecorder::OnRecorderClicked)})
            .icon;
    prefabs::image(card, "MicrophoneIcon",
                   {.art = "icon_microphone",
                    .place = {.anchor = prefabs::kTop, .offset = {-130, -64}, .size = {64, 64}},
                    .catchesPointer = false});
    prefabs::ProgressBarView meter = prefabs::progressBar(
        card, "LevelMeter",
        {.place = {.anchor = prefabs::kTop, .offset = {170, -64}, .size = {500, 40}},
         .track = "progress_bar_track",
         .fill = "progress_bar_fill"});
    // Only the slider is kept, so the level is shown by setting its value.
    recorder->meter = meter.slider;

    // 500 by 375 keeps the 4:3 shape of a book page, so the picture is not stretched.
    Object* picture = prefabs::element(
        card, "PagePicture", {.anchor = prefabs::kLeft, .offset = {310, 30}, .size = {500, 375}});
    auto* raw = picture->addComponent<platform::RawImage>();
    raw->raycastTarget = false;
    recorder->pagePicture = raw;
    platform::Text* text = prefabs::label(
        card, "PageText",
        {.place = {.anchor = prefabs::kRight, .offset = {-310, 30}, .size = {540, 440}},
         .fontSize = 28,
         .font = platform::Fonts::kReading,
         .align = platform::TextAlign::Left,
         .minSize = 20});
    recorder->pageText = text;

    // The picker of who reads lies over the page until a face is picked.
    platform::Image* sheet = prefabs::image(card, "RecorderPicker",
                                            {.art = "panel",
                                             .place = {.offset = {0, 30}, .size = {1080, 420}},
                                             .preserveAspect = false});
    // Made after the picture and the text, so that it lies over them.
    recorder->recorderPicker = &sheet->object();
    // The position in this list is what identifies a reader below: it is the number given to
    // OnRecorderPicked and the face's place in recorderFaces.
    const auto& icons = FamilyRecording::RecorderIcons();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Centres the row for an odd or even count: four faces stand at -258, -86, 86 and 258. A
        // step of 172 leaves 24 between faces 148 wide. Six faces take 1008 of the sheet's 1080; a
        // seventh would need 1180 and stick out. With an empty list the loop body never runs, so
        // size() - 1 cannot wrap round.
        const float x = (static_cast<float>(i) - (icons.size() - 1) / 2.0f) * 172;
        prefabs::RoundButtonView face = prefabs::roundButton(
            &sheet->object(), "Recorder_" + icons[i],
            {.art = "button_face",
             .icon = FamilyRecording::RecorderArtOf(icons[i]),
             .place = {.offset = {x, 60}, .size = {148, 148}},
             .onClick = [recorder = platform::Ref(recorder), index = static_cast<int>(i)] {
                 // The index was captured by value, so each face keeps its own number after the
                 // loop has moved on.
                 if (recorder)
                     recorder->OnRecorderPicked(index);
             }});
        // Added in list order, so the face at an index is the one whose tap reports that index.
        recorder->recorderFaces.push_back(face.face);
    }
    // Under the faces, the name typed for who reads.
    platform::Image* field = prefabs::image(&sheet->object(), "RecorderNameField",
                                            {.art = "blank",
                                             .place = {.offset = {0, -110}, .size = {620, 76}},
                                             .preserveAspect = false,
                                             .catchesPointer = false,
                                             .color = platform::Color::hex(0xFFFFFF)});
    recorder->recorderName = prefabs::label(&field->object(), "RecorderName",
                                            {.place = {.size = {580, 76}},
                                             .fontSize = 36,
                                             .align = platform::TextAlign::Center,
                                             .minSize = 24});
    // The picker starts closed, and its faces and name field go with it since they are its
    // children.
    sheet->object().setActive(false);

    // Record, record again and stop share the first place: one shows at a time.
    Object* r = prefabs::element(
        card, "Controls", {.anchor = prefabs::kBottom, .offset = {0, 100}, .size = {560, 130}});
    // Nothing here hides the other two controls at -200; the recorder holds all three and chooses
    // between them. Recording and recording again run the same handler, so the difference is only
    // in which button is on show.
    recorder->recordButton =
        recordingControl(r, "RecordButton", "button_face", "icon_microphone", -200,
                         platform::bindWeak(recorder, &FamilyRecorder::OnRecordClicked));
    recorder->againButton =
        recordingControl(r, "AgainButton", "button_restart", "", -200,
                         platform::bindWeak(recorder, &FamilyRecorder::OnRecordClicked));
    recorder->stopButton =
        recordingControl(r, "StopButton", "button_face", "icon_stop", -200,
                         platform::bindWeak(recorder, &FamilyRecorder::OnStopClicked));
    recorder->listenButton =
        recordingControl(r, "ListenButton", "button_play", "", 0,
                         platform::bindWeak(recorder, &FamilyRecorder::OnListenClicked));
    // The returned object is dropped because the recorder keeps no handle to this button.
    recordingControl(r, "NextPageButton", "button_next", "", 200,
                     platform::bindWeak(recorder, &FamilyRecorder::OnNextPageClicked));
}

}  // namespace pomtik::scenes
