// File reading for the configuration, on top of the source-file reader.
#include "engine/config/file_text.hpp"

namespace orvane::engine::config {
namespace {

// The reader's result is taken by value so its text can be moved out instead of copied. value() is
// reached only after ok() held.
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
  // An empty description stands for a missing file and is passed on as nullopt, so a caller must
  // not read nullopt as "the file was read".
  auto unreadable = syntax::describe_io_error_unless_missing(path, error);
  if (!unreadable) return std::nullopt;
  return std::move(unreadable->message);
}

}  // namespace orvane::engine::config
