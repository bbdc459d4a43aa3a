// Reading source files into UTF-8 text: byte-order marks, UTF-8 repair, UTF-16 and UTF-32 handling.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "platform/result.hpp"

namespace orvane::syntax {

enum class IoErrorKind : std::uint8_t { NotFound, PermissionDenied, InvalidData, InvalidInput, Other };

// A failed read: its category and its display text.
struct IoError {
  IoErrorKind kind = IoErrorKind::Other;
  int os_code = 0;  // errno, 0 when the error is not from the system
  std::string message;

  const std::string& describe() const { return message; }
  bool operator==(const IoError&) const = default;
};

inline constexpr std::string_view kUtf16TextMessage = "it is saved as UTF-16; save it as UTF-8";
inline constexpr std::string_view kUtf32TextMessage = "it is saved as UTF-32; save it as UTF-8";
inline constexpr std::string_view kNotRegularFileMessage = "it is not a regular file";
inline constexpr std::string_view kTooLargeFileMessage =
    "it is too large: files of 4 GiB or more cannot be analyzed";

// The text, or the error of a failed read.
class SourceText {
 public:
  SourceText(std::string text) : value_(std::move(text)) {}
  SourceText(IoError error) : value_(std::move(error)) {}
  bool ok() const { return value_.index() == 0; }
  explicit operator bool() const { return ok(); }
  const std::string& value() const& { return std::get<0>(value_); }
  std::string&& value() && { return std::get<0>(std::move(value_)); }
  const IoError& error() const { return std::get<1>(value_); }
  platform::Result<std::string> to_result() &&;

 private:
  std::variant<std::string, IoError> value_;
};

struct UnreadableFile {
  std::filesystem::path path;
  std::uint8_t flag = 0;  // always 0 here; callers' reports give it meaning
  std::string message;
};

SourceText read_source_file(const std::filesystem::path& path);
SourceText read_source_file_lossy(const std::filesystem::path& path);
SourceText decode_source_strict(std::string bytes);
std::string decode_source_lossy(std::string bytes);
std::optional<UnreadableFile> describe_io_error_unless_missing(const std::filesystem::path& path,
                                                              const IoError& error);

// The refusal for a file of `size` bytes, when offsets cannot address it.
std::optional<IoError> check_source_size(std::uint64_t size);

// Replaces each maximal invalid UTF-8 subpart with U+FFFD; valid text is returned unchanged.
std::string repair_utf8(std::string bytes);

}  // namespace orvane::syntax
