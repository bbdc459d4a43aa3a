// Per-entry text steps for the diagnostic rules, type display and completion:
// "more uses" notes, `@return` line positions, table listings, literal types,
// field completion items and field path accesses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis::ir {

// " (and 1 more use below)" for one, " (and N more uses below)" for more, empty for none.
std::string more_uses_suffix(std::uint32_t further_uses);

// Findings folded into an earlier one (merged[i]) are dropped; the others gain the note of
// their further uses. `Finding` has a `message` text; the rest passes through.
template <class Finding>
std::vector<Finding> append_more_uses_suffix(std::vector<Finding> findings, std::span<const bool> merged,
                                             std::span<const std::uint32_t> further_uses) {
  if (findings.size() > merged.size() || findings.size() > further_uses.size()) {
    platform::invariant_stop("more findings than merge records");
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < findings.size(); ++i) {
    if (merged[i]) continue;
    findings[i].message += more_uses_suffix(further_uses[i]);
    if (kept != i) findings[kept] = std::move(findings[i]);
    ++kept;
  }
  findings.erase(findings.begin() + static_cast<std::ptrdiff_t>(kept), findings.end());
  return findings;
}

// "---@return" or "--- @return" followed by a space or a tab.
bool is_return_tag_line(std::string_view text);

// The (start, end) of the comment lines that are `@return` tags, in line order. `Line` has
// `text`, `start` and `end`.
template <class Line>
std::vector<std::pair<std::uint32_t, std::uint32_t>> return_tag_line_positions(std::vector<Line> lines) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
  out.reserve(lines.size());
  for (const auto& line : lines) {
    if (is_return_tag_line(line.text)) out.emplace_back(line.start, line.end);
  }
  return out;
}

struct TableEntry {
  std::string text;
  std::optional<std::string> documentation;
};

// One line per entry; every entry before index `last` ends in ",", documentation after " -- ".
std::vector<std::string> table_entry_lines(std::vector<TableEntry> entries, std::size_t first, std::size_t last);

// Each text as the string type of exactly that literal.
std::vector<core::ValueType> string_literal_types(std::vector<std::string> texts);

struct FieldCompletionEntry {
  std::string name;
  std::string type_text;
};

// A completion item as the engine hands it over; the server makes the protocol item.
struct FieldCompletionItem {
  static constexpr std::uint8_t VARIABLE_KIND = 6;
  std::string label;
  std::string detail;
  std::uint8_t kind = VARIABLE_KIND;
  friend bool operator==(const FieldCompletionItem&, const FieldCompletionItem&) = default;
};

std::vector<FieldCompletionItem> field_completion_items(std::vector<FieldCompletionEntry> entries);

// One access of a table field; `Shared` is the access context all records of a table share.
template <class Shared>
struct FieldPathAccessRecord {
  std::optional<std::uint32_t> number;
  std::string name;
  Shared context;
  std::uint8_t flags = 1;
};

// One record per (name, number) pair, in the caller's (sorted) order, flag byte 1.
template <class Shared>
std::vector<FieldPathAccessRecord<Shared>> field_path_access_records(
    std::vector<std::pair<std::string, std::optional<std::uint32_t>>> fields, const Shared& context) {
  std::vector<FieldPathAccessRecord<Shared>> out;
  out.reserve(fields.size());
  for (auto& [name, number] : fields) out.push_back({number, std::move(name), context, 1});
  return out;
}

}  // namespace orvane::engine::analysis::ir
