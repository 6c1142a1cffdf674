/*
 * Decodes a sound file into one chunk of samples in memory, owned by a shared clip that frees it.
 * load() turns a resource name into a path and logs what went wrong, while loadFile() does the
 * decoding and hands its reason back to the caller. The device must already be open, since its
 * format decides how the decoded bytes convert to seconds.
 */
#include "platform/media/AudioClip.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/io/Resources.h"
#include "platform/media/Audio.h"

namespace platform {

AudioClip::AudioClip(std::string name, Mix_Chunk* chunk, double length)
    : name_(std::move(name)), chunk_(chunk), length_(length) {}

AudioClip::~AudioClip() {
    if (chunk_)
        Mix_FreeChunk(chunk_);
}

AudioClipPtr AudioClip::load(const std::string& resourceName) {
    auto path = Resources::audioPath(resourceName);
    if (!path) {
        logLine(LogLevel::warning, "sound", "no sound named " + resourceName);
        return nullptr;
    }
    std::string error;
    auto clip = loadFile(*path, &error);
    if (!clip)
        logLine(LogLevel::warning, "sound", error);
    return clip;
}

AudioClipPtr AudioClip::loadFile(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> AudioClipPtr {
        if (error)
            *error = why;
        return nullptr;
    };
    if (!Audio::isOpen())
        return fail("cannot decode " + path + ": the sound device is not open");
    // With an error_code a path that can't be examined counts as no such file instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return fail("cannot open " + path + ": no such file");
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return fail("cannot open " + path + ": " + SDL_GetError());
    // Closed here whatever the decoder made of it: not every decoder of every
    // mixer version closes its source on the way out of a failure.
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    if (!chunk)
        return fail("cannot decode " + path + ": " + Mix_GetError());
    Audio::Format f = Audio::format();
    double bytesPerSecond = f.bytesPerSecond();
    // alen counts decoded bytes: at 176400 bytes per second, a chunk of 441000 bytes lasts 2.5 s.
    // A rate of zero gives length 0 rather than a division by zero.
    double length = bytesPerSecond > 0 ? chunk->alen / bytesPerSecond : 0.0;
    std::string name = std::filesystem::path(path).stem().string();
    return AudioClipPtr(new AudioClip(std::move(name), chunk, length));
}

}  // namespace platform
