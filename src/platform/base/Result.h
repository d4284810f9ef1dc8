// A result that carries its reason: the platform's own tools (device creation, mxbdevice) report
// failures this way instead of logging them and returning a bare false.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace platform {

class [[nodiscard]] Status {
  public:
    Status() = default;
    static Status Error(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return *error_; }

  private:
    explicit Status(std::string message) : error_(std::move(message)) {}
    std::optional<std::string> error_;
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Status error) : error_(std::move(error)) {}

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const std::string& message() const { return error_.message(); }
    const Status& status() const { return error_; }

  private:
    std::optional<T> value_;
    Status error_;
};

}  // namespace platform

// The value of a result; when it failed instead, its failure is returned at once from the
// function it is used in, which gives a Status or a Result itself, so the reason travels with the
// failure without a line of its own: `auto key = MXB_TRY(ParseRegistryPath(text));`.
#define MXB_TRY(expression)            \
    ({                                 \
        auto mxbTried_ = (expression); \
        if (!mxbTried_)                \
            return mxbTried_.status(); \
        std::move(mxbTried_.value());  \
    })
