// The checks of a TOC manifest against the folder that holds it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/config/toc_file.hpp"
#include "syntax/text_range.hpp"

namespace orvane::server::toc {

enum class TocSeverity : std::uint8_t { Error = 0, Warning = 1, Hint = 2 };

struct TocDiagnostic {
  std::string message;
  std::string_view code;  // one of the six static code strings
  syntax::TextSize start = 0;
  syntax::TextSize end = 0;
  TocSeverity severity = TocSeverity::Warning;
  friend bool operator==(const TocDiagnostic&, const TocDiagnostic&) = default;
};

// By check first, by line second. One metadata query per checked file line; never fails.
std::vector<TocDiagnostic> toc_diagnostics(const engine::config::TocFile& toc, const std::filesystem::path& folder);

// Appends at most one unknown-game-type record for the first unknown name of the list.
void check_game_type_values(std::string_view text, syntax::TextSize start, syntax::TextSize end,
                            std::vector<TocDiagnostic>& out);

// The file a file line's path names: `\` made `/`, joined onto the folder. Nothing for a network
// or device path (two leading separators): the game loads from the add-on folder only, and a
// metadata query on such a path would reach out to the share it names.
std::optional<std::filesystem::path> toc_joined_path(std::string_view path, const std::filesystem::path& folder);

// The file line names a file of its own (no Game, TextLocale or Family variable in it).
bool toc_line_names_plain_file(const engine::config::TocFileLine& line);

// Optional '+', digits, at most 4294967295.
bool parses_as_u32(std::string_view piece);

}  // namespace orvane::server::toc
