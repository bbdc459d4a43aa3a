// Where the game-API stub files are written for the editor, and whether a document is one.
#include "server/lsp/stub_paths.hpp"

#include <cstdlib>

#include "engine/config/path_key.hpp"
#include "server/lsp/uri.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::string_view STUB_VERSION_FOLDER = "49";

std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::filesystem::path stub_files_folder() {
  const char* configured = std::getenv("ORVANE_LS_STUB_DIR");
  std::filesystem::path base;
  if (configured && *configured) {
    base = configured;
  } else {
    std::error_code ec;
    base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    base /= "orvane-ls-stubs";
  }
  return base / STUB_VERSION_FOLDER;
}

bool is_stub_path(std::string_view uri) {
  auto path = uri_to_file_path(uri);
  return path && engine::config::path_contains(stub_files_folder(), *path);
}

bool is_meta_text(std::string_view text) {
  for (int line = 0; line < 5 && !text.empty(); ++line) {
    auto end = text.find('\n');
    std::string_view current = trim(text.substr(0, end));
    if (current == "---@meta" || current.starts_with("---@meta ")) return true;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace orvane::server::lsp
