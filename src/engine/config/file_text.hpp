// Reading configuration, TOC and UI XML files as text, and telling a missing
// file apart from one that exists but cannot be read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/utf8.hpp"
#include "syntax/source_text.hpp"

namespace orvane::engine::config {

using FileReadError = syntax::IoError;

// Folders and other non-regular files are refused; UTF-16 with a byte-order
// mark is decoded, invalid UTF-8 becomes U+FFFD, a UTF-8 byte-order mark is
// removed.
std::variant<std::string, FileReadError> read_text_file_lossy(const std::filesystem::path& path);

// Like read_text_file_lossy, but UTF-16 and invalid UTF-8 are errors.
std::variant<std::string, FileReadError> read_text_file_strict(const std::filesystem::path& path);

// Nothing when the error means the file does not exist (or its own metadata
// cannot be read either); otherwise the error's text.
std::optional<std::string> unreadable_message(const std::filesystem::path& path,
                                                            const FileReadError& error);

using platform::is_valid_utf8;

}  // namespace orvane::engine::config
