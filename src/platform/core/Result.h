#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// What kind of failure an operation on outside input met: the files, the
// archives, the network. Callers decide on the kind, never on the text.
enum class ErrorKind {
    NotFound,      // no such file, folder, entry or page
    NoRoom,        // the disk, the quota or the file size limit is full
    NotPermitted,  // the system refuses access
    Corrupt,       // the data is not what it says (not a zip, a bad CRC, cut short)
    Unsafe,        // refused before anything was written (an entry escaping its folder, a bomb)
    Offline,       // the device had no network, so nothing was tried
    Network,       // no connection, a reset, a stall, a body cut short
    Server,        // the server answered with an error status
    Io,            // any other failure the system reports
    Cancelled,     // the job was called off, or a newer one took its place
};

// A failure as a value: its kind, and a message a person can read (the
// system's own words for a system error).
struct Error {
    ErrorKind kind = ErrorKind::Io;
    std::string message;
};

// The kind a system error is: a full disk, a quota and a file size limit are
// all NoRoom.
ErrorKind errorKindOf(const std::error_code& code);
inline Error systemError(const std::error_code& code) {
    return {errorKindOf(code), code.message()};
}
// From errno, as a failed system call left it.
Error lastSystemError();

template <typename T>
class Result;

// Done, or the Error why not.
template <>
class Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_; }
    explicit operator bool() const { return ok(); }

    const Error& error() const {
        if (ok())
            throw std::logic_error("a result that succeeded has no error");
        return *error_;
    }

  private:
    std::optional<Error> error_;
};

using Status = Result<void>;

// A value, or the Error why there is none. Reads like std::optional (so a
// test asks `EXPECT_EQ(readFile(path), "text")`), and error() says why.
// Asking a failed result for its value is a programmer error: it throws
// std::logic_error.
template <typename T>
class Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U&&, T> &&
                                                      !std::is_same_v<std::decay_t<U>, Error> &&
                                                      !std::is_same_v<std::decay_t<U>, Result>>>
    Result(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    bool has_value() const { return ok(); }
    explicit operator bool() const { return ok(); }

    const T& value() const& {
        check();
        return std::get<0>(state_);
    }
    T& value() & {
        check();
        return std::get<0>(state_);
    }
    T&& value() && {
        check();
        return std::get<0>(std::move(state_));
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    template <typename U>
    T value_or(U&& fallback) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U>
    T value_or(U&& fallback) && {
        return ok() ? std::get<0>(std::move(state_)) : static_cast<T>(std::forward<U>(fallback));
    }

    // Only for a failed result.
    const Error& error() const {
        if (ok())
            throw std::logic_error("a result that succeeded has no error");
        return std::get<1>(state_);
    }

    // Whether it succeeded, the value left out.
    Result<void> status() const { return ok() ? Result<void>() : Result<void>(error()); }

    // The value, or none; for code that only asks whether there is one.
    std::optional<T> toOptional() const& {
        return ok() ? std::optional<T>(std::get<0>(state_)) : std::nullopt;
    }
    // A result about to go hands its value over instead of copying it (a
    // whole file's text, say).
    std::optional<T> toOptional() && {
        return ok() ? std::optional<T>(std::get<0>(std::move(state_))) : std::nullopt;
    }

    template <typename U>
    friend bool operator==(const Result& result, const U& other) {
        return result.ok() && std::get<0>(result.state_) == other;
    }

  private:
    void check() const {
        if (!ok())
            throw std::logic_error("the value of a failed result: " + std::get<1>(state_).message);
    }

    std::variant<T, Error> state_;
};

}  // namespace platform
