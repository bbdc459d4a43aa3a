// Reads the field table of a wiki structure page: caption, rows of name and type templates.
#include "stub_gen/wiki/structure_page.hpp"

#include "platform/regex.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/secret_stubs/secret_value_rules.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace {

// The caption's name: after the last "|", trimmed, without trailing "}".
std::string_view structure_caption_name(std::string_view caption) {
  // A caption `{{x|Foo}}` leaves `Foo}}` here and `Foo` at the end; without a bar the whole
  // caption is taken.
  if (const std::size_t bar = caption.rfind('|'); bar != std::string_view::npos) caption.remove_prefix(bar + 1);
  caption = syntax::unicode::trim_white_space(caption);
  while (!caption.empty() && caption.back() == '}') caption.remove_suffix(1);
  return caption;
}

// Reads the inside of a type template: the part before the first bar is the type, and of the later
// parts only those starting with `secret=` have an effect. `number[]?` gives a nilable field with
// Type `table` and InnerType `number`.
ApiField structure_row_field(std::string_view name, std::string_view cell) {
  ApiField field;
  field.Name = std::string(name);
  std::size_t end = cell.find('|');
  std::string_view type = syntax::unicode::trim_white_space(cell.substr(0, end));
  // Question marks go first, since `number[]?` would otherwise fail the `[]` test below.
  while (!type.empty() && type.back() == '?') {
    type.remove_suffix(1);
    field.Nilable = true;
  }
  if (type.ends_with("[]")) {
    field.Type = "table";
    field.InnerType = std::string(type.substr(0, type.size() - 2));
  } else {
    field.Type = std::string(type);
  }
  // `end` is still the first bar, or npos when the cell has none, in which case the loop is
  // skipped.
  while (end != std::string_view::npos) {
    const std::size_t start = end + 1;
    end = cell.find('|', start);
    const std::string_view part = syntax::unicode::trim_white_space(
        cell.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (part.starts_with("secret=")) {
      set_secret_flag(field, syntax::unicode::trim_white_space(part.substr(7)));
    }
  }
  return field;
}

}  // namespace

std::optional<ApiStructure> parse_wiki_structure_page(std::string_view structure_name, std::string_view page_text) {
  const platform::Regex name_pattern(R"re(\{\{apiname\|(\w+))re");
  const platform::Regex type_pattern(R"re(\{\{apitype\|([^}]*)\}\})re");
  bool in_table = false;
  std::vector<ApiField> fields;
  for (std::string_view line : split_text_lines(page_text)) {
    line = syntax::unicode::trim_white_space(line);
    // A line this short can be neither a caption, an end nor a row with templates.
    if (line.size() < 2) continue;
    if (line.starts_with("|+")) {
      // Each caption sets the flag anew, so a table captioned with another name switches reading
      // off again.
      in_table = structure_caption_name(line.substr(2)) == structure_name;
      continue;
    }
    if (!in_table) continue;
    // Reached only inside the wanted table; the ends of earlier tables are passed over by the
    // check above.
    if (line.starts_with("|}")) break;
    const std::optional<platform::RegexMatch> name = name_pattern.find(line);
    const std::optional<platform::RegexMatch> type = type_pattern.find(line);
    // Both templates must stand on the same line, so separators and heading rows without them add
    // no field.
    if (!name || !type) continue;
    fields.push_back(structure_row_field(name->group(1).value_or(""), type->group(1).value_or("")));
  }
  if (fields.empty()) return std::nullopt;
  return ApiStructure{std::string(structure_name), std::move(fields)};
}

}  // namespace orvane::stub_gen
