/*
 * Converts between picture indexes and times in seconds, using a sorted list of start times and
 * one end time for the last picture. at() finds the picture showing at a time by binary search,
 * and nearest() refines that by comparing it with the following start.
 */
#include "platform/media/PictureTimes.h"

#include <algorithm>

namespace platform {
namespace {

// Timestamps of the same picture reached by different arithmetic may differ
// in their last bits; far less than any frame interval.
constexpr double kSlack = 1e-6;

}  // namespace

PictureTimes::PictureTimes(std::vector<double> starts, double end)
    : starts_(std::make_shared<const std::vector<double>>(std::move(starts))),
      end_(starts_->empty() ? end : std::max(end, starts_->back())) {}

PictureTimes PictureTimes::evenlySpaced(std::int64_t count, double rate) {
    if (count <= 0 || rate <= 0)
        return {};
    std::vector<double> starts(static_cast<size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
        starts[static_cast<size_t>(i)] = static_cast<double>(i) / rate;
    return PictureTimes(std::move(starts), static_cast<double>(count) / rate);
}

double PictureTimes::startOf(std::int64_t index) const {
    if (empty())
        return 0;
    return (*starts_)[static_cast<size_t>(std::clamp<std::int64_t>(index, 0, count() - 1))];
}

double PictureTimes::endOf(std::int64_t index) const {
    index = std::max<std::int64_t>(index, 0);
    return index + 1 < count() ? (*starts_)[static_cast<size_t>(index + 1)] : end_;
}

std::int64_t PictureTimes::at(double seconds) const {
    if (empty())
        return 0;
    // With starts 0, 0.5 and 1, a time of 0.7 stops at index 2 and gives 1. Times before the first
    // start give 0.
    auto after = std::upper_bound(starts_->begin(), starts_->end(), seconds + kSlack);
    return std::max<std::int64_t>(0, (after - starts_->begin()) - 1);
}

std::int64_t PictureTimes::nearest(double seconds) const {
    const std::int64_t before = at(seconds);
    if (before + 1 >= count())
        return before;
    const double next = (*starts_)[static_cast<size_t>(before + 1)];
    // A tie goes to the earlier picture.
    return next - seconds < seconds - startOf(before) ? before + 1 : before;
}

}  // namespace platform
