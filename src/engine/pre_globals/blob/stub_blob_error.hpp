// PrecomputedStubsError: why the main stub blob could not be read, with its one-line
// texts; and StubsResult, a value or such an error.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace orvane::engine::pre_globals::blob {

// How a developer rebuilds the blobs from the source tree.
inline constexpr const char* REGENERATE_HINT = "`scripts/run regenerate-stubs`";

class PrecomputedStubsError {
 public:
  enum class Kind : std::uint8_t { NotFound, LfsPointer, VersionMismatch, Corrupt };

  // `absent`: there is no stubs folder, or no blob in it (rather than one that cannot be read).
  static PrecomputedStubsError not_found(std::string message, bool absent);
  static PrecomputedStubsError lfs_pointer(std::string path);
  // The first two 32-bit words of the file, little-endian.
  static PrecomputedStubsError version_mismatch(std::uint32_t magic, std::uint32_t version);
  static PrecomputedStubsError corrupt(std::string message);

  Kind kind() const noexcept { return kind_; }
  // The message of NotFound and Corrupt, the path of LfsPointer.
  const std::string& detail() const noexcept { return detail_; }
  std::uint32_t magic() const noexcept { return magic_; }
  std::uint32_t version() const noexcept { return version_; }
  bool is_absent() const noexcept { return kind_ == Kind::NotFound && absent_; }

  // "precomputed stubs not found: ...", "... is a Git LFS pointer file ...",
  // "precomputed stubs blob version mismatch (...) — run ...", "precomputed stubs blob is corrupt (...) — run ...".
  std::string text() const;

  friend bool operator==(const PrecomputedStubsError&, const PrecomputedStubsError&) = default;

 private:
  PrecomputedStubsError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

  Kind kind_;
  std::string detail_;
  std::uint32_t magic_ = 0;
  std::uint32_t version_ = 0;
  bool absent_ = false;
};

template <class T>
class [[nodiscard]] StubsResult {
 public:
  StubsResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  StubsResult(PrecomputedStubsError error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const noexcept { return state_.index() == 0; }
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  const PrecomputedStubsError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, PrecomputedStubsError> state_;
};

}  // namespace orvane::engine::pre_globals::blob
