/*
 * Records mono float samples from SDL's capture device or, when a list of sound files is set, from
 * those files played against the clock. start() drops any earlier recording and picks the source;
 * from then on poll() must be called regularly to collect samples and refresh the level. Device
 * samples cross from SDL's audio thread through arrived_ under lock_, while file samples are
 * decoded whole in start() and never touch that buffer. The file list and its position are shared
 * by all Microphone objects.
 */
#include "platform/media/Microphone.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Services.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

struct InputFiles {
    std::vector<std::string> paths;
    std::size_t next = 0;
};

InputFiles& inputFiles() {
    static InputFiles files;
    return files;
}
const ResetStep noInputFiles([] { inputFiles() = {}; });

// A level meter's scale: -50 dB and below is empty, 0 dB full.
float meterLevel(const float* samples, std::size_t count) {
    if (count == 0)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    const double db = 10 * std::log10(sum / static_cast<double>(count) + 1e-12);
    return static_cast<float>(std::clamp((db + 50) / 50, 0.0, 1.0));
}

}  // namespace

void Microphone::setInputFiles(std::vector<std::string> paths) {
    inputFiles() = {std::move(paths), 0};
}

bool Microphone::hasInputFiles() {
    return !inputFiles().paths.empty();
}

Microphone::~Microphone() {
    stop();
}

std::vector<float> Microphone::readFile(const std::string& path, std::string* error) {
    SDL_AudioSpec heard;
    std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    if (!SDL_LoadWAV(path.c_str(), &heard, &bytes, &length)) {
        if (error)
            *error = SDL_GetError();
        return {};
    }
    SDL_AudioCVT convert;
    std::vector<float> out;
    if (SDL_BuildAudioCVT(&convert, heard.format, heard.channels, heard.freq, AUDIO_F32SYS, 1,
                          kRate) < 0) {
        if (error)
            *error = SDL_GetError();
        SDL_FreeWAV(bytes);
        return {};
    }
    // SDL converts in place, and the data may grow on the way, so the buffer has len_mult times
    // the file's length.
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(length) *
                                     static_cast<std::size_t>(std::max(1, convert.len_mult)));
    std::memcpy(buffer.data(), bytes, length);
    SDL_FreeWAV(bytes);
    convert.buf = buffer.data();
    convert.len = static_cast<int>(length);
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) {
        if (error)
            *error = SDL_GetError();
        return {};
    }
    // len_cvt holds a result only after a conversion has run; a file already in the right format
    // keeps its loaded length.
    const int size = convert.needed ? convert.len_cvt : convert.len;
    out.resize(static_cast<std::size_t>(size) / sizeof(float));
    std::memcpy(out.data(), buffer.data(), out.size() * sizeof(float));
    return out;
}

bool Microphone::start(std::string* error) {
    stop();
    level_ = 0;
    if (hasInputFiles()) {
        InputFiles& files = inputFiles();
        // With two files, successive starts take indexes 0, 1, 1. The position moves on even if
        // the file then fails to load.
        const std::string& path = files.paths[std::min(files.next, files.paths.size() - 1)];
        ++files.next;
        file_ = readFile(path, error);
        if (file_.empty())
            return false;
        fromFile_ = true;
        fed_ = 0;
        startedAt_ = Time::time();
        return true;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Microphone::capture;
    want.userdata = this;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &got, 0);
    if (device_ == 0) {
        if (error)
            *error = SDL_GetError();
        return false;
    }
    // SDL opens a device paused; no samples arrive until this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void Microphone::stop() {
    // Closing waits for a running capture() to finish, so it must happen before lock_ is taken:
    // holding the lock here could deadlock with the callback.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    fromFile_ = false;
    file_.clear();
    std::lock_guard<std::mutex> hold(lock_);
    arrived_.clear();
}

void Microphone::capture(void* self, std::uint8_t* stream, int length) {
    auto* mic = static_cast<Microphone*>(self);
    const auto* samples = reinterpret_cast<const float*>(stream);
    std::lock_guard<std::mutex> hold(mic->lock_);
    mic->arrived_.insert(mic->arrived_.end(), samples,
                         samples + static_cast<std::size_t>(length) / sizeof(float));
}

std::size_t Microphone::poll(std::vector<float>& out) {
    const std::size_t before = out.size();
    if (fromFile_) {
        // The total owed since the start, not since the last poll, so rounding never adds up:
        // after 0.5 s it is 11025, less the fed_ already given.
        const auto due =
            static_cast<std::size_t>(std::max(0.0, (Time::time() - startedAt_) * kRate));
        for (; fed_ < due; ++fed_)
            out.push_back(fed_ < file_.size() ? file_[fed_] : 0.0f);
    } else if (device_ != 0) {
        std::lock_guard<std::mutex> hold(lock_);
        out.insert(out.end(), arrived_.begin(), arrived_.end());
        arrived_.clear();
    }
    const std::size_t count = out.size() - before;
    // An open source that brought nothing this time keeps its last level, so the meter doesn't
    // drop between captured blocks.
    if (count > 0)
        level_ = meterLevel(out.data() + before, count);
    else if (!isOpen())
        level_ = 0;
    return count;
}

}  // namespace platform
