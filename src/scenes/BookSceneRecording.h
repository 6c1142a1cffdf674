#pragma once

namespace platform {
class Object;
}

namespace pomtik {
class BookSceneManager;
}

namespace pomtik::scenes {

// The reader's parent control: a microphone button that, past the gate,
// opens the recording mode for the book on its current page.
void buildFamilyRecording(platform::Object* canvas, BookSceneManager* reader);

}  // namespace pomtik::scenes
