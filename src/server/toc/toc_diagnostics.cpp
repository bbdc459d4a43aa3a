// The six TOC checks, in their fixed order.
#include "server/toc/toc_diagnostics.hpp"

#include <cstdint>
#include <system_error>
#include <unordered_set>

#include "core/flavor.hpp"
#include "syntax/unicode.hpp"

namespace orvane::server::toc {
namespace {

namespace config = engine::config;

// Checks a parsed TOC manifest and gathers what it finds as records with text ranges. One entry
// point runs the checks in turn over the same lines, each appending to a shared vector, so the
// order of the calls is the order of the output. Only the file check touches the disk; the others
// work on the parsed lines and the known header and game type tables. Header keys are compared
// without ASCII case where this lowering is used, while game type names must match exactly.
std::string ascii_lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Sizes are compared first, so keys of different length cost no lowered copies.
bool ascii_iequals(std::string_view a, std::string_view b) { return a.size() == b.size() && ascii_lowered(a) == ascii_lowered(b); }

std::string_view trim_toc_piece(std::string_view s) { return syntax::unicode::trim_white_space(s); }

std::string game_type_names() {
  std::string out;
  for (const auto& t : config::toc_game_types()) out += (out.empty() ? "" : ", ") + std::string(t.name);
  return out;
}

// Case counts here: a name that differs from the table only in case is unknown.
bool is_known_game_type(std::string_view piece) {
  for (const auto& t : config::toc_game_types()) {
    if (t.name == piece) return true;
  }
  return false;
}

// The key alone decides, in any case; an empty or bad value still counts as present. With no line
// to point at, the record gets the empty range 0 to 0.
void check_missing_interface(const config::TocFile& toc, std::vector<TocDiagnostic>& out) {
  for (const auto& line : toc.lines) {
    const auto* h = std::get_if<config::TocHeader>(&line);
    if (h != nullptr && ascii_iequals(h->key, "interface")) return;
  }
  out.push_back({"Missing required `## Interface:` field.", "toc-missing-interface", 0, 0, TocSeverity::Warning});
}

void check_duplicates(const config::TocFile& toc, std::vector<TocDiagnostic>& out) {
  std::unordered_set<std::string> seen;
  for (const auto& line : toc.lines) {
    const auto* h = std::get_if<config::TocHeader>(&line);
    if (h == nullptr || config::is_repeatable_header(h->key)) continue;
    // insert reports false from the second occurrence on, so a key given three times yields two
    // records, each at the repeated key and not at the first.
    if (!seen.insert(ascii_lowered(h->key)).second) {
      out.push_back({"Duplicate header `## " + h->key + "`.", "toc-duplicate-header", h->key_range.start,
                     h->key_range.end, TocSeverity::Warning});
    }
  }
}

void check_unknown_headers(const config::TocFile& toc, std::vector<TocDiagnostic>& out) {
  for (const auto& line : toc.lines) {
    const auto* h = std::get_if<config::TocHeader>(&line);
    if (h == nullptr) continue;
    // A key is accepted as soon as one of the four tests takes it: custom, localized, known or
    // interface key.
    if (config::is_custom_header_key(h->key) || config::is_localized_header_key(h->key) ||
        config::find_known_header(h->key) != nullptr || core::flavor::is_interface_key(h->key)) {
      continue;
    }
    out.push_back({"Unknown TOC field `" + h->key + "`. Use `X-" + h->key + "` prefix for custom fields.",
                   "toc-unknown-header", h->key_range.start, h->key_range.end, TocSeverity::Hint});
  }
}

// Walks the comma list and reports the first bad piece of each header: `110002, abc, xyz` gives
// one record, for abc, with the range of the whole value. Empty pieces are passed over, so a
// trailing comma is no error.
void check_interface_values(const config::TocFile& toc, std::vector<TocDiagnostic>& out) {
  for (const auto& line : toc.lines) {
    const auto* h = std::get_if<config::TocHeader>(&line);
    if (h == nullptr || h->value.empty() || !core::flavor::is_interface_key(h->key)) continue;
    std::string_view rest = h->value;
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view piece = trim_toc_piece(rest.substr(0, comma));
      // A piece wrapped in @ signs with something between them is taken as a placeholder and not
      // as a number; `@@` alone is too short for that.
      const bool placeholder = piece.size() > 2 && piece.front() == '@' && piece.back() == '@';
      if (!piece.empty() && !placeholder && !parses_as_u32(piece)) {
        out.push_back({"Invalid interface version `" + std::string(piece) + "`. Expected a numeric value (e.g. `110002`).",
                       "toc-invalid-interface", h->value_range.start, h->value_range.end, TocSeverity::Error});
        // Leaves only the piece loop; the headers that follow are still checked.
        break;
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
}

bool has_token_named(const config::TocFileLine& line, std::string_view name) {
  for (const auto& t : line.tokens) {
    if (t.name == name) return true;
  }
  return false;
}

void check_files(const config::TocFile& toc, const std::filesystem::path& folder, std::vector<TocDiagnostic>& out) {
  for (const auto& line : toc.lines) {
    const auto* f = std::get_if<config::TocFileLine>(&line);
    if (f == nullptr || f->path.empty() || !toc_line_names_plain_file(*f)) continue;
    const auto joined = toc_joined_path(f->path, folder);
    std::error_code ec;
    // A path that could not be joined never reaches the disk and counts as not found. The
    // error_code form of exists does not throw, and a failed query counts as not found too.
    const bool found = joined && std::filesystem::exists(*joined, ec) && !ec;
    if (!found) {
      out.push_back({"File `" + f->path + "` does not exist.", "toc-nonexistent-file", f->path_range.start,
                     f->path_range.end, TocSeverity::Warning});
    }
  }
}

// The two names appear as header keys, matched without case, and as file line tokens, matched
// exactly. Both go through the same list check, which marks the whole value or the whole token.
void check_game_types(const config::TocFile& toc, std::vector<TocDiagnostic>& out) {
  for (const auto& line : toc.lines) {
    if (const auto* h = std::get_if<config::TocHeader>(&line)) {
      if (ascii_iequals(h->key, "AllowLoadGameType") || ascii_iequals(h->key, "ExcludeLoadGameType")) {
        check_game_type_values(h->value, h->value_range.start, h->value_range.end, out);
      }
    } else if (const auto* f = std::get_if<config::TocFileLine>(&line)) {
      for (const auto& t : f->tokens) {
        if (t.name == "AllowLoadGameType" || t.name == "ExcludeLoadGameType") {
          check_game_type_values(t.args, t.range.start, t.range.end, out);
        }
      }
    }
  }
}

void check_missing_colons(const config::TocFile& toc, std::vector<TocDiagnostic>& out) {
  for (const auto& line : toc.lines) {
    const auto* h = std::get_if<config::TocHeader>(&line);
    // Only a header with neither value text nor a value range is a candidate.
    if (h == nullptr || !h->value.empty() || !h->value_range.is_empty()) continue;
    // A space in the key suggests that the value ran into it, as in `## Title My Addon`; a known
    // name or interface key standing alone is reported as well. Another single word passes without
    // a record.
    if (h->key.find(' ') != std::string::npos || config::find_known_header(h->key) != nullptr ||
        core::flavor::is_interface_key(h->key)) {
      out.push_back({"Header `## " + h->key + "` is missing a colon separator.", "toc-invalid-value",
                     h->line_range.start, h->line_range.end, TocSeverity::Warning});
    }
  }
}

}  // namespace

// `+5` and `007` pass; `+` alone and the empty string do not.
bool parses_as_u32(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty()) return false;
  std::uint64_t value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the 64-bit value cannot wrap however long the input: before a
    // step it is at most 4294967295, and ten times that plus 9 still fits.
    if (value > 0xFFFFFFFFull) return false;
  }
  return true;
}

// One such token anywhere on the line is enough to exempt it from the disk check.
bool toc_line_names_plain_file(const config::TocFileLine& line) {
  return !has_token_named(line, "Game") && !has_token_named(line, "TextLocale") && !has_token_named(line, "Family");
}

// `Libs\a.lua` becomes `Libs/a.lua` below the folder. The leading pair is tested after the
// replacement, so `\\`, `//` and mixed forms are all caught.
std::optional<std::filesystem::path> toc_joined_path(std::string_view path, const std::filesystem::path& folder) {
  std::string slashed(path);
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  if (slashed.starts_with("//")) return std::nullopt;
  return folder / std::filesystem::path(slashed);
}

void check_game_type_values(std::string_view text, syntax::TextSize start, syntax::TextSize end,
                            std::vector<TocDiagnostic>& out) {
  std::size_t at = 0;
  // at may equal the size after a trailing separator: for `x,` the last round sees an empty piece,
  // finds no further separator and returns. In `a, b` the comma and the space each end a piece,
  // and the empty one between them is skipped.
  while (at <= text.size()) {
    const std::size_t stop = text.find_first_of(", \t", at);
    const std::size_t piece_end = stop == std::string_view::npos ? text.size() : stop;
    const std::string_view piece = trim_toc_piece(text.substr(at, piece_end - at));
    if (!piece.empty() && !is_known_game_type(piece)) {
      out.push_back({"Unknown game type `" + std::string(piece) + "`. Known values: " + game_type_names() + ".",
                     "toc-invalid-value", start, end, TocSeverity::Warning});
      return;
    }
    if (stop == std::string_view::npos) return;
    at = stop + 1;
  }
}

std::vector<TocDiagnostic> toc_diagnostics(const config::TocFile& toc, const std::filesystem::path& folder) {
  std::vector<TocDiagnostic> out;
  check_missing_interface(toc, out);
  check_duplicates(toc, out);
  check_unknown_headers(toc, out);
  check_interface_values(toc, out);
  check_files(toc, folder, out);
  check_game_types(toc, out);
  check_missing_colons(toc, out);
  return out;
}

}  // namespace orvane::server::toc
