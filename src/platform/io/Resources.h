#pragma once
#include <optional>
#include <string>

namespace platform {

// The resources packaged with the app, under one root folder (`assets/` next
// to the executable unless set otherwise). A resource is named by its path
// under the root without the file extension, as the app's code writes it:
// "ExternalAssets/ondrix_inapps_android" is assets/ExternalAssets/ondrix_inapps_android.json.
//
// Names are app-internal, but they are still checked: a name that is empty,
// absolute or has a ".." part is never looked up, so nothing outside the root
// can be reached through this class.
class Resources {
  public:
    // Which extensions a lookup tries, in this order. The name as given (for
    // a name that already has its extension) is always tried first.
    enum class Kind {
        Any,      // every extension below, text first
        Text,     // .json .txt .csv .xml .bytes
        Picture,  // .png .jpg .jpeg .svg .webp .bmp
        Clip,     // .mp4 .m4v .webm .mov .mkv .ogv
        Audio,    // .mp3 .ogg .wav .flac
    };

    static std::string root();
    static void setRoot(const std::string& folder);

    // The full path of the file, or empty when there is none.
    static std::optional<std::string> find(const std::string& name, Kind kind = Kind::Any);

    static std::optional<std::string> readText(const std::string& name);
    static std::optional<std::string> picturePath(const std::string& name);
    static std::optional<std::string> clipPath(const std::string& name);
    static std::optional<std::string> audioPath(const std::string& name);

    // False for names that could leave the root (see above).
    static bool isSafeName(const std::string& name);
};

}  // namespace platform
