#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pomtik {

// What the app has put in its data folder for the parent to see and free:
// downloaded episodes (bundle + "_video.m4v"), books (a folder per bundle)
// and a family's recordings of a book (FamilyRecording's folder beside it).
// Packaged episodes live with the app's resources, out of reach.
class LocalContent {
  public:
    enum class Kind { Episode, Book, Recording };
    struct Item {
        Kind kind = Kind::Episode;
        std::string bundle{};
        // The episode's name in the catalog, or the bundle when it has none;
        // a recording by its book's title.
        std::string title{};
        std::uintmax_t bytes = 0;
        // A download that stopped part-way (or is under way): its archive
        // holds `bytes` of the bundle's `totalBytes` (0 when not known) and
        // counts as nothing on the device.
        bool unfinished = false;
        std::uintmax_t totalBytes = 0;
        // A recording's reader, as FamilyRecording::Recorder() gives it.
        std::string recorder{};
        std::string recorderName{};
    };
    enum class Removal { Removed, Busy, Failed };

    // What is on the device: episodes first, then books, then recordings,
    // each by bundle.
    static std::vector<Item> List();
    // The archives of downloads that have not finished, by bundle: an
    // episode the catalog names, a book by its story's title in the book's
    // own language, else by the bundle.
    static std::vector<Item> Unfinished();
    // Refused (Busy) while a download of the bundle waits or runs. An episode
    // that goes is marked as not on the device and the playlists rebuilt; an
    // unfinished download goes with its resume record, so the next request
    // starts from the beginning.
    static Removal Remove(const Item& item);

    // "12.3 MB", "840 KB".
    static std::string FormatSize(std::uintmax_t bytes);
};

}  // namespace pomtik
