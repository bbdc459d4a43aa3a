// The doc comments above the function definitions of stub folders, keyed by the
// function's name with ':' read as '.', for the writer of inferred returns.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvane::stub_gen {

struct StubDocEntry {
  // The first doc block with a tagged line, trimmed lines in source order.
  std::vector<std::string> doc_lines;
  // Some definition's doc block declares a return.
  bool has_return = false;
};

using StubDocIndex = std::unordered_map<std::string, StubDocEntry>;

// Folders in the order given, each one's files sorted by path; unreadable and non-UTF-8
// files are passed over.
StubDocIndex build_stub_doc_index(const std::vector<std::filesystem::path>& folders);

// `name` with every ':' replaced by '.'.
std::string stub_doc_key(std::string_view name);

// The words of a doc line: its tag (after "---@" or "--- @", blanks after the "@"
// skipped) first, then the further words; empty for a line without a tag.
std::vector<std::string_view> doc_tag_words(std::string_view line);

// `text` without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace orvane::stub_gen
