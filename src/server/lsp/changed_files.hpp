// Which saved or watched files need a reload outside the Lua analysis: configuration, XML
// and TOC files whose content differs from what the server last saw.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::workspace {
class ConfigView;
}  // namespace orvane::workspace

namespace orvane::server::lsp {

// Path (as text) to the content hash recorded after the last reload or rescan.
using KnownFileHashes = std::map<std::string, std::uint64_t>;

using ChangedFile = std::pair<std::filesystem::path, std::uint64_t>;

// 64-bit hash of the file's length and bytes; 0 when it cannot be read.
std::uint64_t file_content_hash(const std::filesystem::path& path);

// True when nothing is recorded at all, nothing for the path, or a different hash.
bool is_file_new_or_changed(const KnownFileHashes& known, const std::filesystem::path& path, std::uint64_t hash);

// For each URI in order: ends in ".orvanerc.json", ".xml" or ".toc" (case-sensitive), passes
// the configuration filters, converts to a path, and its content is new or changed. Files are
// read only for URIs that pass the cheaper tests; duplicates are kept.
std::vector<ChangedFile> select_changed_metadata_files(std::span<const std::string> uris, const workspace::ConfigView* config,
                                                       const KnownFileHashes& known);

}  // namespace orvane::server::lsp
