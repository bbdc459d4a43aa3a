// Completion answers as one line per item, for tables of (snippet with cursor, expected lines).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/completion/completion_entry.hpp"
#include "engine/analysis/queries/support/query_snippet.hpp"

namespace orvane::engine::analysis::queries::completion_testing {

// "label kind sort", then what is set of: insert text and format, tags, detail, filter
// text and the data object (s scope, m member, o offset, r replace start, e replace end).
inline std::string item_line(const CompletionItem& item) {
  std::string out = item.label + " " + std::to_string(static_cast<int>(item.kind));
  if (item.sort_text) out += " " + *item.sort_text;
  if (item.insert_text) out += " ins=" + *item.insert_text;
  if (item.insert_text_format) out += " fmt=" + std::to_string(static_cast<int>(*item.insert_text_format));
  if (item.tags) out += " deprecated";
  if (item.detail) out += " detail=" + *item.detail;
  if (item.filter_text) out += " filter=" + *item.filter_text;
  if (item.data) {
    const CompletionData& d = *item.data;
    out += " {";
    if (d.scope) out += "s";
    if (d.member) out += "m";
    if (d.offset) out += " o" + std::to_string(*d.offset);
    if (d.replace_start) out += " r" + std::to_string(*d.replace_start);
    if (d.replace_end) out += " e" + std::to_string(*d.replace_end);
    out += "}";
  }
  return out;
}

// The lines of the answer; none for no list.
inline std::optional<std::vector<std::string>> item_lines(const std::optional<std::vector<CompletionItem>>& items) {
  if (!items) return std::nullopt;
  std::vector<std::string> out;
  for (const CompletionItem& item : *items) out.push_back(item_line(item));
  return out;
}

struct CompletionFlags {
  bool no_snippets = true;
  bool no_call_snippets = true;
};

inline std::optional<std::vector<std::string>> complete_lines(const testing::QuerySnippet& s,
                                                              CompletionFlags flags = {}) {
  return item_lines(complete_at(s.file, *s.tree, s.offset, s.tree->source(), flags.no_snippets, flags.no_call_snippets));
}

using ItemLines = std::optional<std::vector<std::string>>;
inline const ItemLines kNoList = std::nullopt;

struct CompletionCase {
  const char* name;
  const char* snippet;
  ItemLines expected;
  CompletionFlags flags = {};
};

// Runs each case against the store and checks the thread's query record is untouched.
void expect_completion_cases(std::span<const CompletionCase> cases, StoreRef store);

}  // namespace orvane::engine::analysis::queries::completion_testing
