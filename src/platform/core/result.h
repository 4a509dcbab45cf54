#pragma once
// Status and Result<T>: the way bad data is reported. A failure carries a
// message meant for a person ("assets/scenes/x.json: /objects/2/name: expected a string").
#include <optional>
#include <string>
#include <utility>

namespace racer {

class Status {
 public:
  Status() = default;
  static Status ok() { return Status(); }
  static Status error(std::string message) {
    Status s;
    s.failed_ = true;
    s.message_ = std::move(message);
    return s;
  }
  bool isOk() const { return !failed_; }
  explicit operator bool() const { return !failed_; }
  const std::string& message() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Status error) : error_(std::move(error)) {}  // NOLINT
  static Result failure(std::string message) { return Result(Status::error(std::move(message))); }

  bool isOk() const { return value_.has_value(); }
  explicit operator bool() const { return isOk(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const std::string& message() const { return error_.message(); }
  Status status() const { return isOk() ? Status::ok() : error_; }

 private:
  std::optional<T> value_;
  Status error_;
};

}  // namespace racer
