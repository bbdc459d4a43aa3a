// File reading for the configuration, on top of the source-file reader.
#include "engine/config/file_text.hpp"

#include "syntax/unicode.hpp"

namespace orvane::engine::config {
namespace {

std::variant<std::string, FileReadError> unwrap(syntax::SourceText text) {
  if (text.ok()) return std::move(text).value();
  return text.error();
}

}  // namespace

std::variant<std::string, FileReadError> read_text_file_lossy(const std::filesystem::path& path) {
  return unwrap(syntax::read_source_file_lossy(path));
}

std::variant<std::string, FileReadError> read_text_file_strict(const std::filesystem::path& path) {
  return unwrap(syntax::read_source_file(path));
}

std::optional<std::string> unreadable_message(const std::filesystem::path& path,
                                                            const FileReadError& error) {
  auto unreadable = syntax::describe_io_error_unless_missing(path, error);
  if (!unreadable) return std::nullopt;
  return std::move(unreadable->message);
}

bool is_valid_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    auto d = syntax::unicode::decode_utf8_at(bytes, i);
    if (!d.valid) return false;
    i += d.length;
  }
  return true;
}

}  // namespace orvane::engine::config
