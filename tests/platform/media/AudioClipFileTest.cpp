#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "MediaTestSupport.h"
#include "platform/media/AudioClip.h"
#include "support/TempDir.h"

namespace {

size_t openFiles() {
    size_t n = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

class AudioClipFileTest : public pomtik::test::HeadlessEngineTest {};

// A narration a child's book keeps asking for, damaged on the disk, must not
// cost a file handle each time until the app can open nothing more.
TEST_F(AudioClipFileTest, AFileThatCannotBeDecodedIsClosedAgain) {
    pomtik::test::TempDir dir;
    std::ofstream(dir.file("page_03.mp3")) << "ID3 but not an mp3 at all";
    std::ofstream(dir.file("page_04.wav")) << "RIFF....WAVEfmt broken";
    // Real files cut after their headers, as an interrupted copy leaves them.
    for (const char* name : {"tone.mp3", "tone.ogg", "tone.wav"}) {
        std::ifstream in(pomtik::test::mediaFixture(name), std::ios::binary);
        std::string head(64, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        std::ofstream(dir.file(std::string("cut_") + name), std::ios::binary) << head;
    }
    const size_t before = openFiles();
    for (int i = 0; i < 20; ++i) {
        for (const char* name :
             {"page_03.mp3", "page_04.wav", "cut_tone.mp3", "cut_tone.ogg", "cut_tone.wav"})
            EXPECT_FALSE(platform::AudioClip::loadFile(dir.file(name))) << name;
    }
    EXPECT_EQ(openFiles(), before);
}

}  // namespace
