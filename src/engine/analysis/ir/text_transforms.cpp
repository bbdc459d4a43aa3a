// Per-entry text steps for the diagnostic rules, type display and completion.
#include "engine/analysis/ir/text_transforms.hpp"

namespace orvane::engine::analysis::ir {

std::string more_uses_suffix(std::uint32_t further_uses) {
  if (further_uses == 0) return {};
  if (further_uses == 1) return " (and 1 more use below)";
  return " (and " + std::to_string(further_uses) + " more uses below)";
}

bool is_return_tag_line(std::string_view text) {
  for (std::string_view tag : {std::string_view("---@return"), std::string_view("--- @return")}) {
    if (text.size() > tag.size() && text.starts_with(tag)) {
      const char next = text[tag.size()];
      return next == ' ' || next == '\t';
    }
  }
  return false;
}

std::vector<std::string> table_entry_lines(std::vector<TableEntry> entries, std::size_t first, std::size_t last) {
  std::vector<std::string> out;
  out.reserve(entries.size());
  std::size_t k = first;
  for (auto& entry : entries) {
    std::string line = std::move(entry.text);
    if (k < last) line.push_back(',');
    if (entry.documentation) {
      line += " -- ";
      line += *entry.documentation;
    }
    out.push_back(std::move(line));
    ++k;
  }
  return out;
}

std::vector<core::ValueType> string_literal_types(std::vector<std::string> texts) {
  std::vector<core::ValueType> out;
  out.reserve(texts.size());
  for (auto& text : texts) out.push_back(core::ValueType::string_literal(std::move(text)));
  return out;
}

std::vector<FieldCompletionItem> field_completion_items(std::vector<FieldCompletionEntry> entries) {
  std::vector<FieldCompletionItem> out;
  out.reserve(entries.size());
  for (auto& entry : entries) out.push_back({std::move(entry.name), std::move(entry.type_text)});
  return out;
}

}  // namespace orvane::engine::analysis::ir
