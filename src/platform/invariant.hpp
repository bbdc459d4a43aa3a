// Broken invariants stop the current unit of work with an InvariantError
// instead of corrupting memory; a failure guard turns it into an error result.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace orvane::platform {

class InvariantError : public std::exception {
 public:
  explicit InvariantError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

[[noreturn]] void invariant_stop(std::string message);

// The caller's position, taken by the default arguments of `current()` as
// std::source_location does; built on the compiler builtins, which every supported
// compiler has (not every one can use the standard library's source_location).
class CallSite {
 public:
  static constexpr CallSite current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) noexcept {
    return CallSite(file, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr CallSite(const char* file, unsigned line) noexcept : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

// Stops with `message` unless `condition` holds.
inline void invariant(bool condition, std::string_view message) {
  if (!condition) [[unlikely]] invariant_stop(std::string(message));
}

[[noreturn]] void index_out_of_range(std::string_view what, std::size_t index, std::size_t size);

// Element `index` of a random-access container, or an InvariantError naming `what`.
template <class Container>
decltype(auto) checked_at(Container&& container, std::size_t index, std::string_view what) {
  const std::size_t size = std::size(container);
  if (index >= size) [[unlikely]] index_out_of_range(what, index, size);
  return std::forward<Container>(container)[index];
}

}  // namespace orvane::platform
