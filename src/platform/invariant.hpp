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
