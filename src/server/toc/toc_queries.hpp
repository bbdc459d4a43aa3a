// Hover, completion and definition in TOC documents, on byte offsets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/config/toc_file.hpp"
#include "syntax/text_range.hpp"

namespace orvane::server::toc {

struct TocHoverText {
  std::string content;
  std::optional<std::string> description;
  friend bool operator==(const TocHoverText&, const TocHoverText&) = default;
};

struct TocCompletionItem {
  std::string label;
  std::optional<std::string> detail;
  std::optional<std::string> insert_text;
  std::optional<std::pair<syntax::TextSize, syntax::TextSize>> replace_range;
  friend bool operator==(const TocCompletionItem&, const TocCompletionItem&) = default;
};

std::optional<TocHoverText> toc_hover(const engine::config::TocFile& toc, syntax::TextSize offset);
std::optional<TocHoverText> toc_key_hover(std::string_view key);
// "`{piece}` — {release}", "`{piece}`", or nothing for a piece that is no version.
std::optional<std::string> describe_interface_version(std::string_view piece);
std::optional<std::string_view> interface_release_name(std::uint32_t version);
std::optional<std::string> describe_game_type(std::string_view name);

// `folder` is the TOC file's folder; without one no file paths are offered.
std::vector<TocCompletionItem> toc_completion(const engine::config::TocFile& toc, std::string_view text,
                                              syntax::TextSize offset,
                                              const std::optional<std::filesystem::path>& folder);
// File and folder names for the text from `start` to `cursor`; one listing.
std::vector<TocCompletionItem> complete_toc_file_path(std::string_view text, syntax::TextSize start,
                                                      syntax::TextSize cursor, const std::filesystem::path& folder,
                                                      char default_separator);
// '/' when strictly more file-line paths contain '/' than '\'; '\' otherwise.
char preferred_path_separator(const engine::config::TocFile& toc);

// The existing file or folder the file line under the offset names.
std::optional<std::filesystem::path> toc_definition(const engine::config::TocFile& toc, syntax::TextSize offset,
                                                    const std::filesystem::path& folder);

}  // namespace orvane::server::toc
