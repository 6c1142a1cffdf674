#pragma once
#include <string>
#include <vector>

#include "content/Download.h"

namespace pomtik::test {

// What one receiver of a download (a tile) was told. Its events go into a
// list it shares with the other receivers, so a test sees their order; a run
// of progress reports counts as one event.
struct DownloadReceiver {
    std::string name;
    std::vector<std::string>* events;
    std::vector<float> progress;
    int finished = 0;
    int errors = 0;

    ProgressCallback onProgress() {
        return [this](float value) {
            progress.push_back(value);
            if (events->empty() || events->back() != "progress " + name)
                events->push_back("progress " + name);
        };
    }
    DownloadCallback onFinish() {
        return [this] {
            ++finished;
            events->push_back("finish " + name);
        };
    }
    DownloadCallback onError() {
        return [this] {
            ++errors;
            events->push_back("error " + name);
        };
    }
    int callbacks() const { return finished + errors; }
};

}  // namespace pomtik::test
