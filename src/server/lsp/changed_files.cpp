// The changed-file filter in front of configuration reloads and workspace rescans.
#include "server/lsp/changed_files.hpp"

#include <array>
#include <fstream>

#include "server/lsp/uri.hpp"
#include "server/lsp/workspace_membership.hpp"

namespace orvane::server::lsp {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

std::uint64_t fnv_mix(std::uint64_t h, const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * kFnvPrime;
  return h;
}

bool has_metadata_suffix(std::string_view uri) {
  return uri.ends_with(".orvanerc.json") || uri.ends_with(".xml") || uri.ends_with(".toc");
}

}  // namespace

std::uint64_t file_content_hash(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::uint64_t h = kFnvOffset;
  std::uint64_t length = 0;
  std::array<char, 64 * 1024> buffer;
  while (in) {
    in.read(buffer.data(), buffer.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    h = fnv_mix(h, reinterpret_cast<const unsigned char*>(buffer.data()), got);
    length += got;
  }
  if (in.bad()) return 0;
  std::array<unsigned char, 8> len_bytes;
  for (std::size_t i = 0; i < 8; ++i) len_bytes[i] = static_cast<unsigned char>(length >> (8 * i));
  h = fnv_mix(h, len_bytes.data(), len_bytes.size());
  // A readable file never hashes to the "unreadable" value.
  return h == 0 ? 1 : h;
}

bool is_file_new_or_changed(const KnownFileHashes& known, const std::filesystem::path& path, std::uint64_t hash) {
  if (known.empty()) return true;
  auto it = known.find(path.string());
  return it == known.end() || it->second != hash;
}

std::vector<ChangedFile> select_changed_metadata_files(std::span<const std::string> uris, const ConfigView* config,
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
