// Writing the generated stub files and rewriting stub files in place, always whole,
// so a stop midway never leaves half a file; and reading a stub file as text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace orvane::stub_gen {

// Replaces `path` with `text` (a temporary file renamed over it).
platform::Result<void> replace_text_file(const std::filesystem::path& path, std::string_view text);

// Writes `generated_dir / name`; a failure is an internal error.
void write_generated_stub(const std::filesystem::path& generated_dir, std::string_view name, std::string_view text);

// Creates `generated_dir` with its parents; a failure is an internal error.
void create_generated_dir(const std::filesystem::path& generated_dir);

// The whole file when it can be read and is UTF-8; nothing otherwise.
std::optional<std::string> read_utf8_file(const std::filesystem::path& path);

}  // namespace orvane::stub_gen
