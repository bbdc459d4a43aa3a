// The changed-file filter in front of configuration reloads and workspace rescans.
#include "server/lsp/changed_files.hpp"

#include <fstream>
#include <iterator>

#include "core/sip_hash.hpp"
#include "server/lsp/uri.hpp"
#include "server/lsp/workspace_membership.hpp"

namespace orvane::server::lsp {
namespace {

// Picks from a list of URIs the metadata files whose content differs from the recorded hashes.
// select_changed_metadata_files tests suffix, configuration filters and path conversion first,
// hashes the file last, and returns that hash with the path. The recorded hashes are only read
// here, so updating them is left to the caller.
bool has_metadata_suffix(std::string_view uri) {
  return uri.ends_with(".orvanerc.json") || uri.ends_with(".xml") || uri.ends_with(".toc");
}

}  // namespace

std::uint64_t file_content_hash(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  // The length goes first, as eight little-endian bytes, then the content.
  std::string bytes(8, '\0');
  bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return 0;
  const std::uint64_t length = bytes.size() - 8;
  // A length of 258 fills the reserved bytes with 2, 1 and then six zeros, whatever the machine's
  // byte order.
  for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>(length >> (8 * i));
  const std::uint64_t h = core::hash_bytes_sip13(bytes);
  // A readable file never hashes to the "unreadable" value.
  return h == 0 ? 1 : h;
}

bool is_file_new_or_changed(const KnownFileHashes& known, const std::filesystem::path& path, std::uint64_t hash) {
  if (known.empty()) return true;
  auto it = known.find(path.string());
  // An unreadable file hashes to 0, so one recorded earlier with a real hash counts as changed
  // once it is deleted.
  return it == known.end() || it->second != hash;
}

std::vector<ChangedFile> select_changed_metadata_files(std::span<const std::string> uris, const workspace::ConfigView* config,
                                                       const KnownFileHashes& known) {
  std::vector<ChangedFile> out;
  for (const auto& uri : uris) {
    if (!has_metadata_suffix(uri)) continue;
    if (!uri_passes_config_filters(uri, config)) continue;
    auto text = uri_to_file_path(uri);
    if (!text) continue;
    std::filesystem::path path(*text);
    const std::uint64_t hash = file_content_hash(path);
    if (is_file_new_or_changed(known, path, hash)) out.emplace_back(std::move(path), hash);
  }
  return out;
}

}  // namespace orvane::server::lsp
