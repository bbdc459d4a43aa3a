// Tests that tell whether a file really changed: text hashes and declaration summaries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "syntax/source_text.hpp"

namespace orvane::workspace {

// One entry of a file's declaration summary list.
struct DeclarationSummary {
  using Entry = std::tuple<std::uint8_t, std::string, std::string, std::optional<std::string>>;
  using Member = std::pair<std::string, std::optional<std::string>>;
  std::string first_name;
  std::string second_name;
  std::vector<Entry> entries;
  std::vector<Member> members;

  bool operator==(const DeclarationSummary&) const = default;
};

// Equal for texts that differ only in LF versus CRLF or in one final line ending.
std::uint64_t hash_text_ignoring_line_endings(std::string_view text);
// Element by element, in order.
bool declaration_summaries_equal(const std::vector<DeclarationSummary>& a, const std::vector<DeclarationSummary>& b);
// The text; empty when the read failed or the text is a "#!" script.
std::string source_text_or_empty(syntax::SourceText read);

}  // namespace orvane::workspace
