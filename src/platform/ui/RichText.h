#pragma once
#include "platform/ui/Text.h"

namespace platform {

// A text element whose string carries markup: <b>bold</b>, <i>italic</i> and
// <color=#RRGGBB>colour</color> (or #RRGGBBAA), nested freely. Unclosed tags
// run to the end; anything that is not one of these tags shows as written.
// Text outside colour tags takes the element's colour.
class RichText : public ComponentOf<RichText, Text> {
  public:
    std::string shownText() const override;

  protected:
    std::vector<TextRun> runs() const override;
};

// The runs of a marked-up string, each in its look.
std::vector<TextRun> parseMarkup(const std::string& markup, Color baseColor);

}  // namespace platform
