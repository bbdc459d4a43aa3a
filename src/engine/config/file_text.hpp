// Reading configuration, TOC and UI XML files as text, and telling a missing
// file apart from one that exists but cannot be read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <variant>

namespace orvane::engine::config {

struct FileReadError {
  std::error_code code;  // empty for the non-I/O kinds below
  std::string message;   // the error's display text
};

// The whole file; folders and other non-regular files are refused with "it is
// not a regular file". UTF-16 with a byte-order mark is decoded, otherwise
// UTF-8 with a leading byte-order mark removed; invalid sequences become U+FFFD.
std::variant<std::string, FileReadError> read_text_file_lossy(const std::filesystem::path& path);

// Like read_text_file_lossy, but UTF-16 and invalid UTF-8 are errors.
std::variant<std::string, FileReadError> read_text_file_strict(const std::filesystem::path& path);

// Nothing when the error means the file does not exist (or its own metadata
// cannot be read either); otherwise the error's text.
std::optional<std::string> describe_io_error_unless_missing(const std::filesystem::path& path,
                                                            const FileReadError& error);

// Replaces every invalid UTF-8 sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

}  // namespace orvane::engine::config
