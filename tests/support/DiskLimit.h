#pragma once
#include <sys/resource.h>

#include <cstdint>

namespace pomtik::test {

// While it lives, no file this process writes can grow past `bytes`: a
// write beyond fails the way it fails on a full disk (EFBIG, which the app
// takes as one), for the whole process.
class DiskLimit {
  public:
    explicit DiskLimit(std::uint64_t bytes);
    ~DiskLimit();
    DiskLimit(const DiskLimit&) = delete;
    DiskLimit& operator=(const DiskLimit&) = delete;

  private:
    rlimit before_{};
    void (*signalBefore_)(int) = nullptr;
};

}  // namespace pomtik::test
