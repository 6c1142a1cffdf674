#pragma once
#include <cstddef>
#include <utility>
#include <vector>

namespace platform {

// How the time of one reading of a text runs against another reading of the
// same text: spectral features (MFCCs with the loudness beside them) of both,
// silence trimmed from either end, matched by dynamic time warping inside a
// band round the diagonal. A pause, a slower or faster passage and a word
// said twice bend the path; they do not throw it off.
//
// No speech model is involved, so nothing tells whether the two readings are
// of the same text at all. The path's mean distance against the distance of
// frames matched without regard to order says how alike they are; past
// kMostLikeness the alignment is taken for no alignment. That tells a room
// with nobody reading, or speech of another length and make, from a reading
// of the text. Another passage read in the same voice can come about as
// close as the text itself, so the texts a reading could be of instead (the
// rivals: the pages round it, the page in the book's other languages),
// spoken the same way as the reference, are weighed too: a recording as
// like one of them as the text is taken for a reading of that one.
class SpeechAlignment {
  public:
    static constexpr double kFrameSeconds = 0.01;
    // Path distance over the distance of unrelated frames: readings of the
    // same text by different voices lie below 0.6, a quiet room above 0.7.
    static constexpr double kMostLikeness = 0.65;

    // `reference` and `recording` are mono samples at their own rates; the
    // rivals at `rivalRate`.
    static SpeechAlignment Align(const std::vector<float>& reference, int referenceRate,
                                 const std::vector<float>& recording, int recordingRate,
                                 const std::vector<std::vector<float>>& rivals = {},
                                 int rivalRate = 0);

    bool plausible() const { return plausibleAlone() && coarseLikeness_ < closestRival_; }
    double likeness() const { return likeness_; }
    // The likeness to the text and to the closest rival weighed, at the
    // coarse grain rivals are weighed at (0 and 1 when none were).
    double coarseLikeness() const { return coarseLikeness_; }
    double closestRival() const { return closestRival_; }

    // Where a moment of the reference is heard in the recording, in seconds:
    // the first recorded frame matched to it (for an onset) or the last (for
    // an end). Moments in the reference's trimmed silence go to the edges of
    // the recording's speech.
    double RecordingTimeOf(double referenceSeconds, bool last = false) const;

  private:
    bool plausibleAlone() const { return !path_.empty() && likeness_ <= kMostLikeness; }

    // Trimmed spans, in frames of each signal.
    int referenceBegin_ = 0, referenceEnd_ = 0;
    int recordingBegin_ = 0, recordingEnd_ = 0;
    // For each reference frame of the trimmed span: the first and last
    // recording frame (from recordingBegin_) the path matches to it.
    std::vector<std::pair<int, int>> path_;
    double likeness_ = 1;
    double coarseLikeness_ = 0;
    double closestRival_ = 1;
};

}  // namespace platform
