// Result<T>: a value or a Failure that describes itself in one line.
#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane::platform {

// The failure side of every Result; message keeps its line breaks, and only describe() flattens
// them.
struct Failure {
  std::string message;

  // The one-line description; line breaks in the message become spaces.
  std::string describe() const {
    std::string out = message;
    for (char& c : out) {
      // Replaced one for one, so "\r\n" becomes two spaces.
      if (c == '\n' || c == '\r') c = ' ';
    }
    return out;
  }
  bool operator==(const Failure&) const = default;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Result {
 public:
  // Failure and Result are excluded so that they reach the constructor below and the copy or move
  // constructors; this forwarding template would otherwise be the better match for a non-const
  // Result.
  template <class U = T,
            std::enable_if_t<std::is_convertible_v<U&&, T> && !std::is_same_v<std::decay_t<U>, Failure> &&
                                 !std::is_same_v<std::decay_t<U>, Result>,
                             int> = 0>
  Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  // Implicit, so a function can simply `return fail(...)`.
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // On a failed Result std::get throws std::bad_variant_access; `->` and `*` go through here too.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Failure& failure() const { return std::get<1>(state_); }

 private:
  // The order matters: ok(), value() and failure() address the alternatives by index, 0 for the
  // value and 1 for the failure.
  std::variant<T, Failure> state_;
};

// A variant cannot hold void, so success is the absence of a failure.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)) {}

  static Result success() { return Result(); }

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  // Call only when ok() is false.
  const Failure& failure() const { return *failure_; }

 private:
  std::optional<Failure> failure_;
};

}  // namespace orvane::platform
