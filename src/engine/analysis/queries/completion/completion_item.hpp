// The completion item a context offers, and the data it carries for resolve and replacement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "syntax/text_range.hpp"

namespace orvane::engine::analysis::queries {

// The protocol's item kinds, with the protocol's numbers.
enum class CompletionItemKind : std::uint8_t {
  Method = 2,
  Function = 3,
  Field = 5,
  Variable = 6,
  Class = 7,
  Interface = 8,
  Module = 9,
  Keyword = 14,
  Snippet = 15,
  EnumMember = 20,
};

enum class InsertTextFormat : std::uint8_t {
  PlainText = 1,
  Snippet = 2,
};

enum class CompletionItemTag : std::uint8_t {
  Deprecated = 1,
};

// Where an item came from and what it replaces; offsets are bytes of the file's text.
struct CompletionData {
  // A name in scope or a keyword.
  std::optional<bool> scope{};
  // A member after "." or ":".
  std::optional<bool> member{};
  // Where resolve works from: the request offset for names, the member start for members.
  std::optional<syntax::TextSize> offset{};
  // Start of the text the item replaces.
  std::optional<syntax::TextSize> replace_start{};
  // End of the replaced text: string values only (the end of the literal).
  std::optional<syntax::TextSize> replace_end{};
  friend bool operator==(const CompletionData&, const CompletionData&) = default;
};

struct CompletionItem {
  std::string label{};
  CompletionItemKind kind = CompletionItemKind::Variable;
  // A type text: absent on names and members until resolved.
  std::optional<std::string> detail{};
  std::optional<std::string> sort_text{};
  std::optional<std::string> filter_text{};
  std::optional<std::string> insert_text{};
  std::optional<InsertTextFormat> insert_text_format{};
  std::optional<std::vector<CompletionItemTag>> tags{};
  std::optional<CompletionData> data{};
  friend bool operator==(const CompletionItem&, const CompletionItem&) = default;
};

}  // namespace orvane::engine::analysis::queries
