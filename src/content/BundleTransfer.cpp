#include "content/BundleTransfer.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/io/BackgroundWork.h"
#include "platform/io/Files.h"

namespace pomtik {
namespace {

constexpr std::uint64_t kMostExpansion = 16;
constexpr std::uint64_t kExpansionAllowance = 64 << 20;
// Enough to see what a bundle brought without one line per entry.
constexpr std::size_t kSkippedNamesLogged = 5;

}  // namespace

platform::RetryPolicy BundleRetryPolicy() {
    platform::RetryPolicy policy;
    policy.online = [] {
        return platform::Device::instance().internetReachability() !=
               platform::NetworkReachability::NotReachable;
    };
    return policy;
}

platform::Routine TransferBundle(std::string url, std::string archivePath,
                                 std::function<void(float)> report, UnpackBundle unpack,
                                 std::shared_ptr<BundleOutcome> outcome) {
    // Every local at the top level, and named before the co_await that
    // takes it (see the rules in Routine.h).
    auto fetch =
        std::make_shared<platform::ResumableDownload>(url, archivePath, BundleRetryPolicy());
    // The download moves on, and its bar follows, once a frame; its end and
    // its error come through the completion.
    std::function<void()> moveOn = [fetch, report] {
        fetch->update();
        if (report && !fetch->isDone())
            report(fetch->progress());
    };
    auto fetched = fetch->finished().eachFrame(moveOn);
    // A std::function rather than the lambda's own type: a routine's frame
    // may not hold a type without linkage.
    std::function<platform::DownloadFailure()> unpackJob = [archivePath,
                                                            unpack = std::move(unpack)] {
        // An escaping exception fails the bundle like any bad archive, and
        // the archive goes all the same.
        platform::DownloadFailure failure = platform::DownloadFailure::BadBundle;
        try {
            const platform::Status unpacked = unpack(archivePath);
            if (unpacked)
                failure = platform::DownloadFailure::None;
            else if (unpacked.error().kind == platform::ErrorKind::NoRoom)
                failure = platform::DownloadFailure::Storage;
        } catch (...) {
            platform::deleteFile(archivePath);
        }
        // The record, which said the archive was whole, goes only once the
        // archive has, so a stop before this point unpacks the same archive
        // again rather than fetching it again. Here on the worker, as a
        // process that quits lets this job end.
        platform::ResumableDownload::discard(archivePath);
        return failure;
    };

    if (report && !fetch->isDone())
        report(fetch->progress());
    const platform::Status got = co_await fetched;
    if (!got) {
        platform::logLine(platform::LogLevel::warning, "download",
                          "Download of " + url + " failed: " + got.error().message);
        outcome->failure = fetch->failure();
        outcome->done = true;
        co_return;
    }

    auto unpacking = platform::startInBackground(unpackJob);
    const platform::Result<platform::DownloadFailure> unpacked = co_await unpacking;
    outcome->failure = unpacked.value_or(platform::DownloadFailure::BadBundle);
    outcome->done = true;
}

std::uint64_t UnpackByteLimit(const std::string& archivePath) {
    return platform::fileSize(archivePath).value_or(0) * kMostExpansion + kExpansionAllowance;
}

void LogSkippedEntries(const std::string& bundle, const std::vector<std::string>& skipped) {
    if (skipped.empty())
        return;
    std::string names;
    for (std::size_t i = 0; i < skipped.size() && i < kSkippedNamesLogged; ++i)
        names += (i ? ", " : "") + skipped[i];
    if (skipped.size() > kSkippedNamesLogged)
        names += ", ...";
    platform::logLine(platform::LogLevel::warning, "downloads",
                      "Skipped " + std::to_string(skipped.size()) + " entries of " + bundle +
                          " that are no part of it: " + names);
}

platform::Error UnpackFailure(const platform::Error& error, const std::string& folder,
                              std::uint64_t stillNeeded) {
    if (error.kind == platform::ErrorKind::Unsafe || error.kind == platform::ErrorKind::NoRoom)
        return error;
    // An unpacking that failed some other way on a disk with less room than
    // it still needed was most likely stopped by the lack of room all the same.
    std::error_code ec;
    const auto space = std::filesystem::space(folder, ec);
    if (!ec && space.available < stillNeeded)
        return {platform::ErrorKind::NoRoom, error.message};
    return error;
}

}  // namespace pomtik
