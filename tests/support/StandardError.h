#pragma once
#include <string>

namespace pomtik::test {

// What the process writes to standard error while one lives: the stream is
// sent to a file of its own, and back where it was when the object goes.
class StandardError {
  public:
    StandardError();
    ~StandardError();
    StandardError(const StandardError&) = delete;
    StandardError& operator=(const StandardError&) = delete;

    // Everything written so far.
    std::string text() const;

  private:
    int saved_ = -1;
    std::string path_;
};

}  // namespace pomtik::test
