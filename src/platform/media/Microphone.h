#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// What the microphone hears, through SDL's audio capture, as mono samples at
// kRate. Capture runs on SDL's audio thread; poll() hands what arrived to the
// main thread once a frame.
//
// Sound files can stand in for the device (setInputFiles, the --mic-file
// option): it is heard at the pace of the app's clock from the moment
// capture starts, then silence, as a microphone in a quiet room would go on.
// This is how a machine without a microphone, and the tests, record.
class Microphone {
  public:
    static constexpr int kRate = 22050;

    // Each start takes the next file of the list, the last one again once
    // all have been heard; an empty list means the device.
    static void setInputFiles(std::vector<std::string> paths);
    static bool hasInputFiles();

    Microphone() = default;
    ~Microphone();
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;

    // False, with the reason in `error`, when neither the device nor the file opens.
    bool start(std::string* error = nullptr);
    void stop();
    bool isOpen() const { return device_ != 0 || fromFile_; }

    // Appends what was heard since the last call to `out`; returns how many samples.
    std::size_t poll(std::vector<float>& out);
    // Loudness of what the last poll brought, 0 (silence) to 1 (very loud),
    // on a decibel scale as a level meter shows it.
    float level() const { return level_; }

    // A sound file as mono samples at kRate; empty when it cannot be read.
    static std::vector<float> readFile(const std::string& path, std::string* error = nullptr);

  private:
    static void capture(void* self, std::uint8_t* stream, int length);

    std::uint32_t device_ = 0;
    std::mutex lock_;
    std::vector<float> arrived_;  // guarded by lock_

    bool fromFile_ = false;
    std::vector<float> file_;
    double startedAt_ = 0;
    std::size_t fed_ = 0;
    float level_ = 0;
};

}  // namespace platform
