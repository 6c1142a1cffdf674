#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// When each picture of a clip is shown, in seconds from the start of the
// clip, in display order, and where the last one stops being shown. Files
// with a variable frame rate space their pictures unevenly, so a picture's
// number and its time are only related through this table, never through
// the frame rate. Copies share the table.
class PictureTimes {
  public:
    PictureTimes() = default;
    // `starts` sorted; `end` no earlier than the last start.
    PictureTimes(std::vector<double> starts, double end);
    // Evenly spaced pictures, for a stream whose timestamps cannot be read
    // ahead of playback.
    static PictureTimes evenlySpaced(std::int64_t count, double rate);

    std::int64_t count() const { return starts_ ? static_cast<std::int64_t>(starts_->size()) : 0; }
    bool empty() const { return count() == 0; }
    // Where the last picture stops being shown: the clip's length.
    double end() const { return end_; }
    // When picture `index` (clamped to the table) starts being shown.
    double startOf(std::int64_t index) const;
    // When it stops: the next picture's start, or the end for the last.
    double endOf(std::int64_t index) const;
    // The picture on screen at `seconds`: the last one starting at or before
    // it (the first one before the clip starts).
    std::int64_t at(double seconds) const;
    // The picture whose start is closest to `seconds`, the earlier of two
    // equally close.
    std::int64_t nearest(double seconds) const;

  private:
    std::shared_ptr<const std::vector<double>> starts_;
    double end_ = 0;
};

}  // namespace platform
