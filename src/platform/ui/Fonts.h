#pragma once
#include <string>

typedef struct _TTF_Font TTF_Font;

namespace platform {

// The packaged fonts, open at the pixel sizes texts ask for. Fonts are named
// by file name without extension ("Quicksand-Bold") and found in the
// packaged fonts folder, else among the system's fonts (a run from the
// source tree, before the build has copied them).
class Fonts {
  public:
    static constexpr const char* kInterface = "Quicksand-Bold";
    static constexpr const char* kReading = "Andika-Regular";

    static void setFontFolder(const std::string& folder);
    static const std::string& fontFolder();
    // The file a font name stands for, or empty when there is none.
    static std::string resolve(const std::string& name);

    // The font at `pixelSize` (its em height in pixels), in bold and/or
    // italic when asked: the family's own bold or italic file when there is
    // one ("Andika-Bold" for "Andika-Regular"), else drawn slanted or heavier.
    // Owned by the cache; null when the font cannot be found.
    static TTF_Font* get(const std::string& name, int pixelSize, bool bold = false,
                         bool italic = false);
    static void clear();
};

}  // namespace platform
