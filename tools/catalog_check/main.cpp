// pomtik-catalog: reads the packaged video catalog the way the app does and
// says, per collection, which episodes are packaged, which are on the device
// and where the others download from. A quick check of a catalog edit or of
// a data folder, without opening the app.
#include <SDL.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "content/InAppsFactory.h"
#include "content/VideoValidatorFactory.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"

namespace {

const char* kUsage =
    "usage: pomtik-catalog [--assets DIR] [--data-dir DIR] [--language pt|es|en]\n"
    "  --assets DIR     the packaged resources (default assets/ next to the program)\n"
    "  --data-dir DIR   the data folder to check for downloaded episodes\n"
    "  --language CODE  only the collections of one language\n";

std::string besideProgram(const char* name) {
    char* base = SDL_GetBasePath();
    std::string folder = base ? base : "./";
    SDL_free(base);
    return (std::filesystem::path(folder) / name).string();
}

}  // namespace

int main(int argc, char** argv) {
    // The app's own data folder unless told otherwise.
    platform::setDataFolderName(POMTIK_DATA_FOLDER_NAME);
    std::string assets = besideProgram("assets"), language;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--assets" || a == "--data-dir" || a == "--language") && i + 1 < argc) {
            std::string value = argv[++i];
            if (a == "--assets")
                assets = value;
            else if (a == "--data-dir")
                platform::setDataFolder(value);
            else
                language = value;
        } else {
            std::fputs(kUsage, a == "--help" || a == "-h" ? stdout : stderr);
            return a == "--help" || a == "-h" ? 0 : 2;
        }
    }
    platform::Resources::setRoot(assets);

    auto& provider = pomtik::InAppsFactory::GetInappsProvider();
    auto collections = provider.collectionsList();
    if (!collections || collections->empty()) {
        std::fprintf(stderr, "pomtik-catalog: no collections in the catalog under %s\n",
                     assets.c_str());
        return 1;
    }
    // What the app's first catalog read does, short of registering the
    // playlist (which needs the app's preferences).
    pomtik::VideoValidatorFactory::GetVideoValidator().ValidateCollections(*collections);
    std::printf("catalog in %s, data folder %s\n", assets.c_str(), platform::dataFolder().c_str());
    int episodes = 0, onDevice = 0;
    for (const auto& c : *collections) {
        if (!language.empty() && c->language != language)
            continue;
        std::printf("\n%s %s %d \"%s\" (%s), %zu episodes from %s/android/\n", c->language.c_str(),
                    c->group.c_str(), c->order, c->name.c_str(), c->id.c_str(), c->items.size(),
                    c->urlPrefix.c_str());
        for (const auto& v : c->items) {
            ++episodes;
            onDevice += v->isDownloaded ? 1 : 0;
            const char* where = v->isEmbedded     ? "packaged"
                                : v->isDownloaded ? "on the device"
                                                  : "to download";
            std::printf("  %2d %-22s %-14s \"%s\"\n", v->order, v->bundle.c_str(), where,
                        v->name.c_str());
        }
    }
    std::printf("\n%d episodes, %d on the device\n", episodes, onDevice);
    return 0;
}
