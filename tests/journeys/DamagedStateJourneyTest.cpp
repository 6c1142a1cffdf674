// What a device collects over the years, one row each: a preference store in
// a shape the app did not make, a data folder it may not write, a full disk,
// stored values it does not know, books and episodes that are not whole, an
// app killed while it wrote its preferences. After each the app reaches home,
// the child gets from home to every place and back, and every file the row
// is not about is byte for byte as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "platform/io/PreferenceStore.h"

namespace pomtik::test {
namespace {

namespace fs = std::filesystem;

const std::string kDamagedProgram = std::string(POMTIK_BINARY_DIR) + "/pomtik";
const std::string kFixtures = POMTIK_MEDIA_FIXTURES;

// Reads in binary so that bytes compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& path, const std::string& bytes) {
    // Making the parents lets a row create a whole folder with one call, as
    // "preferences.sqlite/inside.txt" does to put a folder where the store belongs.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes can be read as soon as the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Opening creates the database if there is none. A failing ASSERT leaves only this helper, not the
// test that called it, so the test asks HasFatalFailure after the damage is done.
void runSql(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Wraps the text in single quotes, inside which the shell expands nothing. A single quote in the
// text closes the quotes, adds an escaped one and opens them again: it's becomes 'it'\''s'.
std::string quotedForShell(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Stored as the user's favourites by two rows. The read-only row expects this one id to appear in
// the scene as the episode en_rainbow.
constexpr const char* kFavourite =
    R"({"availableColections":[],"favoriteEpisodes":["en-songs-2-01"]})";

// How the program is started for a row.
enum class Start { Plain, ReadOnlyFolder, FullDisk, DefaultFolder };

// The table below fills this struct by position, so a new field belongs at the end with a default
// value, or every row must change.
struct Row {
    const char* name;
    Start start = Start::Plain;
    // Damages the data folder (the store is data/preferences.sqlite).
    std::function<void(const fs::path& data)> damage;
    // Paths below the data folder the row is about, besides the store's own
    // files: the app may change or remove them.
    std::vector<std::string> own;
    // Commands run from home before the walk through every place.
    std::string before;
    // What the row must show afterwards; `dumps` holds the row's dump files.
    std::function<void(const fs::path& data, const fs::path& dumps, const AppRun& run)> check;
    // The store is one of the files that must stay as they were.
    bool storeKept = false;
};

// GoogleTest finds this by argument lookup when it prints a parameter; without it a failing row
// would be shown as raw bytes instead of by its name.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// Home, then every place and back to home again, on a phone-shaped screen.
const char* kEveryPlace = R"(tap Videos
until-scene VideosScene_smartphone 5
wait 0.3
tap Episode_en_rainbow
until-scene VideoPlayer 5
wait 0.3
key back
until-scene VideosScene_smartphone 5
wait 0.3
tap BackButton
until-scene HomeScene_smartphone 5
wait 0.3
tap Library
until-scene LibraryScene 5
wait 0.3
tap Book5
until-scene BookScene 5
wait 0.3
key back
until-scene LibraryScene 5
wait 0.3
key back
until-scene HomeScene_smartphone 5
wait 0.3
tap Puzzle
until-scene PuzzleSelectorScene 5
wait 0.3
tap Picture1
until-scene PuzzleScene 5
wait 0.3
key back
until-scene PuzzleSelectorScene 5
wait 0.3
tap BackButton
until-scene HomeScene_smartphone 5
wait 0.3
tap BeeGame
until-scene HideAndSeekGameScene 5
wait 0.3
key back
until-scene HomeScene_smartphone 5
)";

// What every data folder holds besides the row's damage: a whole book (the
// walk reads it), a downloaded episode and a file of no one's.
void commonFiles(const fs::path& data) {
    // This is the book the walk opens as Book5, so it needs a page and its sound to be taken for a
    // whole one.
    writeAll(data / "opatinhofeioen/opatinhofeio_00.jpg", readAll(kFixtures + "/page.jpg"));
    writeAll(data / "opatinhofeioen/opatinhofeio_00.mp3", readAll(kFixtures + "/tone.mp3"));
    writeAll(data / "en_sun_song_video.m4v", readAll(kFixtures + "/counting.mp4"));
    writeAll(data / "notes.txt", "kept as it is\n");
}

// Matches by prefix, so files SQLite keeps beside the store and the copies set aside as
// "preferences.sqlite.damaged-1" count as the store's too.
bool isStoreFile(const std::string& relative) {
    return relative.rfind("preferences.sqlite", 0) == 0;
}

// Maps each file's path below the data folder to its bytes, leaving out what the row may change.
// It is called with the same row before and after the run, so both maps are filtered alike and can
// be compared.
std::map<std::string, std::string> snapshot(const fs::path& data, const Row& row) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        // Folders themselves are not recorded, so an empty one that disappears goes unnoticed
        // here; the row about an empty book folder checks that itself.
        if (!entry.is_regular_file())
            continue;
        const std::string relative = fs::relative(entry.path(), data).string();
        // The store is left out unless the row sets storeKept, in which case its bytes must
        // survive like any other file's.
        bool owned = !row.storeKept && isStoreFile(relative);
        // These are prefixes as well: "os3porquinhosen" covers the file of that name, anything in
        // a folder of that name, and names that go on after it.
        for (const std::string& own : row.own)
            owned = owned || relative.rfind(own, 0) == 0;
        if (!owned)
            files[relative] = readAll(entry.path());
    }
    return files;
}

// Counts occurrences of the word, not lines, and is case-sensitive: two on one line make 2.
int warnings(const std::string& output) {
    int count = 0;
    for (size_t at = output.find("Warning"); at != std::string::npos;
         at = output.find("Warning", at + 1))
        ++count;
    return count;
}

// The fallback text tells a key that is not there from one stored as an empty string.
std::string storedText(const fs::path& store, const char* key) {
    platform::PreferenceStore prefs(store.string());
    return prefs.getString(key, "(absent)");
}

// Answers true only when the tile is in the dump and its DownloadIcon is active. A missing tile
// and a tile without the icon both give false.
bool bookOffersDownload(const Dump& dump, int tile) {
    const auto book = dump.find("Book" + std::to_string(tile));
    if (!book)
        return false;
    for (const auto& child : (*book)["children"])
        if (child["name"] == "DownloadIcon")
            return child["active"].get<bool>();
    return false;
}

// Leaves a store as a process killed in the middle of its writes leaves it:
// the writer is stopped once it has committed, whatever it is doing then.
void killedWhileWriting(const fs::path& store) {
    // The pipe carries one byte from the writer to the test, sent once there is something
    // committed to be interrupted.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block: the loop has no end, and the SIGKILL below is what stops
    // it. It must not return, or a second copy of the test program would go on running the tests.
    if (child == 0) {
        ::close(ready[0]);
        platform::PreferenceStore prefs(store.string());
        // A value of 1 MiB makes each round's write long, so the kill is likely to fall inside
        // one. The number added to it makes every round's text different.
        const std::string big(1 << 20, 'x');
        for (int n = 0;; ++n) {
            prefs.setString("user_json", kFavourite);
            prefs.setString("scratch", big + std::to_string(n));
            prefs.setInt("bg_music", n % 2);
            // Sent after the fourth round, n counting from 0. The loop goes on writing without
            // waiting for an answer, so the moment of the kill is left to chance.
            if (n == 3)
                (void)!::write(ready[1], "w", 1);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its own writing end by now, so if the child dies early the read
    // returns 0 and the check fails; otherwise it would block for ever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer never committed";
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Proves that the writer was still at work and died of the signal, and did not end by itself.
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Each row damages the folder, may look at one place first, and then checks what is left. Commands
// in `before` start from home and must lead back to it, because the walk through every place
// begins there.
const Row kRows[] = {
    {"a table of other columns",
     Start::Plain,
     [](const fs::path& data) {
         // The file is a sound database with the right table name, so it opens without an error;
         // only its columns are wrong.
         runSql(data / "preferences.sqlite", "CREATE TABLE preferences(a, b, c)");
     },
     {},
     "",
     [](const fs::path& data, const fs::path&, const AppRun&) {
         EXPECT_TRUE(fs::exists(data / "preferences.sqlite.damaged-1"));
         // The system language is en_US, so "en" here shows that a new store was made in the old
         // one's place and written to.
         EXPECT_EQ(storedText(data / "preferences.sqlite", "language"), "en");
     }},
    {"a view in the store's place",
     Start::Plain,
     [](const fs::path& data) {
         // Reading this view would work and give "pt" as the language, but a view cannot be
         // written like a table. The "en" expected below shows that its answer was not carried
         // over.
         runSql(data / "preferences.sqlite",
                "CREATE VIEW preferences AS SELECT 'language' AS key, 'pt' AS value");
     },
     {},
     "",
     [](const fs::path& data, const fs::path&, const AppRun&) {
         EXPECT_TRUE(fs::exists(data / "preferences.sqlite.damaged-1"));
         EXPECT_EQ(storedText(data / "preferences.sqlite", "language"), "en");
     }},
    {"a folder in the store's place",
     Start::Plain,
     [](const fs::path& data) { writeAll(data / "preferences.sqlite/inside.txt", "mine"); },
     {},
     "",
     [](const fs::path& data, const fs::path&, const AppRun&) {
         // The folder is set aside whole, with the file in it unchanged.
         EXPECT_EQ(readAll(data / "preferences.sqlite.damaged-1/inside.txt"), "mine");
         EXPECT_EQ(storedText(data / "preferences.sqlite", "language"), "en");
     }},
    {"a table of other columns in the default folder",
     Start::DefaultFolder,
     [](const fs::path& data) {
         // The damage is the same as in the first row, but the app is started without --data-dir
         // and has to find the folder by itself.
         runSql(data / "preferences.sqlite", "CREATE TABLE preferences(a, b, c)");
     },
     {},
     "",
     [](const fs::path& data, const fs::path&, const AppRun&) {
         EXPECT_TRUE(fs::exists(data / "preferences.sqlite.damaged-1"));
         EXPECT_EQ(storedText(data / "preferences.sqlite", "language"), "en");
     }},
    {"a data folder the app may only read",
     Start::ReadOnlyFolder,
     [](const fs::path& data) {
         // Written before the test takes the write permission away. The store object is gone when
         // this function returns, so the snapshot that follows sees the finished file.
         platform::PreferenceStore prefs((data / "preferences.sqlite").string());
         prefs.setString("language", "en");
         prefs.setString("user_json", kFavourite);
     },
     {},
     "tap Videos\nuntil-scene VideosScene_smartphone 5\nwait 0.8\ntap FavoritesButton\n"
     "until-scene VideosScene_smartphone 5\nwait 1.2\ndump DUMPS/favourites.json\n"
     "tap BackButton\nuntil-scene HomeScene_smartphone 5\nwait 0.3\n",
     [](const fs::path&, const fs::path& dumps, const AppRun& run) {
         // One warning for the whole run, although the walk goes through every place: a store that
         // cannot be written is not reported at each attempt.
         EXPECT_EQ(warnings(run.output), 1) << run.output;
         EXPECT_NE(run.output.find("Warning: preferences cannot be written"), std::string::npos);
         const Dump favourites = Dump::read((dumps / "favourites.json").string());
         EXPECT_EQ(favourites.episodes(), std::vector<std::string>{"en_rainbow"})
             << "the favourites were read";
     },
     true},
    {"a full disk and no store yet",
     Start::FullDisk,
     [](const fs::path&) {},
     {},
     "",
     [](const fs::path&, const fs::path&, const AppRun& run) {
         EXPECT_EQ(warnings(run.output), 1) << run.output;
     }},
    {"a stored language that is a number",
     Start::Plain,
     [](const fs::path& data) {
         // Puts a number under a key that is otherwise stored as text.
         platform::PreferenceStore((data / "preferences.sqlite").string()).setInt("language", 7);
     },
     {},
     "tap Videos\nuntil-scene VideosScene_smartphone 5\nwait 0.8\ndump DUMPS/videos.json\n"
     "tap BackButton\nuntil-scene HomeScene_smartphone 5\nwait 0.3\n",
     [](const fs::path& data, const fs::path& dumps, const AppRun&) {
         const Dump videos = Dump::read((dumps / "videos.json").string());
         // The scene must have episodes and a collection to show, so an unusable language may not
         // leave the child with an empty place.
         EXPECT_FALSE(videos.episodes().empty());
         EXPECT_TRUE(videos.shown("CollectionButton1"));
         EXPECT_EQ(storedText(data / "preferences.sqlite", "language"), "en");
     }},
    {"a stored language the app does not know",
     Start::Plain,
     [](const fs::path& data) {
         // A well-formed text this time, but of a language the app has no content for; the outcome
         // must be the same as for the number.
         platform::PreferenceStore((data / "preferences.sqlite").string())
             .setString("language", "fr");
     },
     {},
     "tap Videos\nuntil-scene VideosScene_smartphone 5\nwait 0.8\ndump DUMPS/videos.json\n"
     "tap BackButton\nuntil-scene HomeScene_smartphone 5\nwait 0.3\n",
     [](const fs::path& data, const fs::path& dumps, const AppRun&) {
         const Dump videos = Dump::read((dumps / "videos.json").string());
         EXPECT_FALSE(videos.episodes().empty());
         EXPECT_TRUE(videos.shown("CollectionButton1"));
         EXPECT_EQ(storedText(data / "preferences.sqlite", "language"), "en");
     }},
    {"a file in a book folder's place and an empty book folder",
     Start::Plain,
     [](const fs::path& data) {
         // Two ways for a book's name to be taken without a book: a plain file where the folder
         // should be, and a folder with nothing in it.
         writeAll(data / "os3porquinhosen", "not a book");
         fs::create_directories(data / "agalinharuivaen");
     },
     {"os3porquinhosen", "agalinharuivaen"},
     "tap Library\nuntil-scene LibraryScene 5\nwait 0.5\ndump DUMPS/library.json\n"
     "key back\nuntil-scene HomeScene_smartphone 5\nwait 0.3\n",
     [](const fs::path& data, const fs::path& dumps, const AppRun&) {
         EXPECT_FALSE(fs::exists(data / "os3porquinhosen"));
         EXPECT_FALSE(fs::exists(data / "agalinharuivaen"));
         const Dump library = Dump::read((dumps / "library.json").string());
         // Tiles 1 and 3 are the damaged books, which can be downloaded again once the remains are
         // gone; tile 5 is the whole book from commonFiles.
         EXPECT_TRUE(bookOffersDownload(library, 1));
         EXPECT_TRUE(bookOffersDownload(library, 3));
         EXPECT_FALSE(bookOffersDownload(library, 5)) << "the whole book stays on the device";
     }},
    {"a downloaded episode that is no video",
     Start::Plain,
     [](const fs::path& data) { writeAll(data / "en_counting_video.m4v", "garbage\n"); },
     {"en_counting_video.m4v"},
     "tap Videos\nuntil-scene VideosScene_smartphone 5\nwait 0.8\ntap Episode_en_counting\n"
     "until-scene VideoPlayer 5\nuntil-scene VideosScene_smartphone 5\nwait 0.8\n"
     "dump DUMPS/videos.json\ntap ServerErrorPanel/Card/CloseButton\nwait 0.3\n"
     "tap BackButton\nuntil-scene HomeScene_smartphone 5\nwait 0.3\n",
     [](const fs::path& data, const fs::path& dumps, const AppRun&) {
         EXPECT_FALSE(fs::exists(data / "en_counting_video.m4v"));
         const Dump videos = Dump::read((dumps / "videos.json").string());
         // The script takes the dump before it taps the panel's CloseButton, so the panel is still
         // in it.
         EXPECT_TRUE(videos.shown("ServerErrorPanel"));
         EXPECT_TRUE(videos.partShown("en_counting", "DownloadIcon"))
             << "the next tap downloads it again";
     }},
    {"an empty downloaded episode",
     Start::Plain,
     [](const fs::path& data) { writeAll(data / "en_counting_video.m4v", ""); },
     {"en_counting_video.m4v"},
     "tap Videos\nuntil-scene VideosScene_smartphone 5\nwait 0.8\ntap Episode_en_counting\n"
     "until-scene VideoPlayer 5\nuntil-scene VideosScene_smartphone 5\nwait 0.8\n"
     "dump DUMPS/videos.json\ntap ServerErrorPanel/Card/CloseButton\nwait 0.3\n"
     "tap BackButton\nuntil-scene HomeScene_smartphone 5\nwait 0.3\n",
     [](const fs::path& data, const fs::path& dumps, const AppRun&) {
         EXPECT_FALSE(fs::exists(data / "en_counting_video.m4v"));
         const Dump videos = Dump::read((dumps / "videos.json").string());
         EXPECT_TRUE(videos.shown("ServerErrorPanel"));
         EXPECT_TRUE(videos.partShown("en_counting", "DownloadIcon"));
     }},
    {"an app killed while it wrote its preferences",
     Start::Plain,
     [](const fs::path& data) { killedWhileWriting(data / "preferences.sqlite"); },
     {},
     "",
     [](const fs::path& data, const fs::path&, const AppRun&) {
         // Every round stores the same favourites, so whichever write the kill cut short, the last
         // committed value is this one.
         EXPECT_EQ(storedText(data / "preferences.sqlite", "user_json"), kFavourite)
             << "the favourites came through whole";
     }},
};

class DamagedStateJourney : public ::testing::TestWithParam<Row> {};

TEST_P(DamagedStateJourney, TheAppReachesHomeEveryPlaceAndBackAndLeavesOtherFilesAlone) {
    const Row& row = GetParam();
    const bool root = ::geteuid() == 0;
    // Root may write in spite of the permission bits, so the row means nothing unless the app runs
    // as another user. The command's status is not zero when setpriv is not found.
    if (row.start == Start::ReadOnlyFolder && root && std::system("command -v setpriv >/dev/null"))
        GTEST_SKIP() << "as root the folder is read-only only to another user, and there is no "
                        "setpriv to become one";
    TempDir temp;
    // Another user must reach the folders to run as one.
    fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec);
    const fs::path home = temp.path() / "home";
    const fs::path data =
        row.start == Start::DefaultFolder ? home / ".local/share/pomtik" : temp.path() / "data";
    const fs::path dumps = temp.path() / "dumps";
    fs::create_directories(data);
    fs::create_directories(dumps);
    // In the read-only row the app may run as another user, who still has to write the dumps here.
    fs::permissions(dumps, fs::perms::all);
    // The order matters: the shared files, then the damage, then the snapshot, which thus records
    // the folder as the app will find it.
    commonFiles(data);
    row.damage(data);
    // An ASSERT that failed in a damage helper ended only the helper; without this the app would
    // run on a folder that was never damaged as intended.
    if (HasFatalFailure())
        return;
    const auto before = snapshot(data, row);

    std::string script =
        "until-scene HomeScene_smartphone 20\nwait 0.3\n" + row.before + kEveryPlace;
    // Each round replaces the first DUMPS that is left. The folder put in its place is called
    // "dumps" in lower case, so it is not found again and the loop ends.
    for (size_t at; (at = script.find("DUMPS")) != std::string::npos;)
        script.replace(at, 5, dumps.string());
    // Kept outside the data folder, so the script is no part of either snapshot.
    const fs::path scriptFile = temp.path() / "script.txt";
    writeAll(scriptFile, script);

    std::string command = quotedForShell(kDamagedProgram) +
                          " --headless --size 1280x720 --system-language en_US --script " +
                          quotedForShell(scriptFile.string());
    // With XDG_DATA_HOME removed and HOME set to the temporary folder, the default place lies
    // inside the test's own directory and not in the real user's data.
    if (row.start == Start::DefaultFolder)
        command = "env -u XDG_DATA_HOME HOME=" + quotedForShell(home.string()) + " " + command;
    else
        command += " --data-dir " + quotedForShell(data.string());
    if (row.start == Start::ReadOnlyFolder) {
        // Done after all files are written and recorded. The execute bits stay because a folder
        // cannot be entered without them.
        fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        if (root)
            command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + command;
    }
    // A file size limit of 0 makes writes that would extend a file fail, much as on a full disk.
    // The signal sent for this is ignored first, and stays ignored across exec, so the app sees a
    // failed write instead of being killed. The command already holds quoted parts and is quoted
    // once more as a whole.
    if (row.start == Start::FullDisk)
        command = "sh -c " + quotedForShell("trap '' XFSZ; ulimit -f 0; exec " + command);

    AppRun run;
    // Standard error joins the same pipe, so warnings are counted wherever the app prints them.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buffer;
    // Reads to the end before closing: the app would stall on a full pipe if nobody emptied it.
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        run.output.append(buffer.data(), n);
    const int raw = pclose(pipe);
    // A run that did not exit normally becomes -1, so it can never pass for the 0 expected below.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Adds the owner's rights back without touching the others, before the checks open the store
    // and the temporary folder is cleared away.
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add);

    EXPECT_EQ(run.status, 0) << run.output;
    const auto after = snapshot(data, row);
    // Goes through the files from before only: one that is missing or changed fails, while new
    // ones, such as a fresh store, are allowed.
    for (const auto& [file, bytes] : before) {
        const auto found = after.find(file);
        EXPECT_TRUE(found != after.end() && found->second == bytes) << file << " is not as it was";
    }
    row.check(data, dumps, run);
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedStateJourney, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // everything else is dropped: "a folder in the store's place" becomes
                             // "afolderinthestoresplace". Row names must still differ after that,
                             // as GoogleTest refuses duplicates.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

}  // namespace
}  // namespace pomtik::test
