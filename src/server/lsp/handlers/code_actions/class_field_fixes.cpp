// Declaring a field that code assigns or reads on a class of this file: a `---@field` line
// below the class declaration.
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

// Turns an undefined-field message into a `---@field` line for the class it names.
// parse_field_message splits the message into field and class, and add_field_annotation looks the
// class up among the declarations of the file and builds the edit. inject_field_fix, for a write,
// tries to take the type from the assigned value, while undefined_field_fix, for a read, writes
// `any`. The parsed names are views into the diagnostic's message, so they must not outlive it.
struct FieldAndClass {
  std::string_view field;
  std::string_view class_name;
};

// prefix + field + separator + class + "'", the field cut at the first separator.
std::optional<FieldAndClass> parse_field_message(std::string_view message, std::string_view prefix,
                                                 std::string_view separator) {
  // The prefix test has to run first: both callers pass a non-empty prefix, so a match proves
  // there is a last character for back() to read.
  if (!message.starts_with(prefix) || message.back() != '\'') return std::nullopt;
  const std::size_t sep = message.find(separator, prefix.size());
  // The separator must end before the message does, or the length below would wrap around. With
  // "undefined field 'hp' on class 'Unit'" the prefix has 17 characters, the separator starts at
  // 19 and the class at 31, which leaves 36 - 19 - 12 - 1 = 4 characters for the class.
  if (sep == std::string_view::npos || sep + separator.size() >= message.size()) return std::nullopt;
  FieldAndClass out{message.substr(prefix.size(), sep - prefix.size()),
                    message.substr(sep + separator.size(), message.size() - sep - separator.size() - 1)};
  if (out.field.empty() || out.class_name.empty()) return std::nullopt;
  return out;
}

OptionalAction add_field_annotation(const ActionDocument& doc, const ContextDiagnostic& d, const FieldAndClass& names,
                                    const std::string& type_text) {
  const auto location = doc.file->class_locations.find(std::string(names.class_name));
  if (location == doc.file->class_locations.end()) return std::nullopt;  // declared in another file
  const std::uint32_t line = doc.line_of(location->second.start);
  const std::uint64_t at =
      line + 1 < doc.lines.line_count() ? doc.lines.line_start(line + 1) : static_cast<std::uint64_t>(doc.text.size());
  std::string inserted = "---@field " + std::string(names.field) + " " + type_text + "\n";
  // A declaration on the last line without a line break gets one before the new line.
  if (line + 1 >= doc.lines.line_count()) inserted = "\n" + inserted;
  return quick_fix_action(doc.uri, d,
                          "Add `@field " + std::string(names.field) + "` to `" + std::string(names.class_name) + "`",
                          doc.insert_at(at, std::move(inserted)));
}

}  // namespace

OptionalAction inject_field_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!doc.file) return std::nullopt;
  const auto names = parse_field_message(d.message, "injecting undefined field '", "' into class '");
  if (!names) return std::nullopt;
  std::string type_text = "any";
  const auto& assignments = doc.file->ir.field_assignments;
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    // The diagnostic and the assignment are paired by the start offset of the target; without a
    // match the type stays `any`.
    if (assignments[i].target_start != d.start) continue;
    const auto type = engine::analysis::queries::expr_display_type(*doc.file, assignments[i].value);
    if (type && !type->is(core::TypeKind::Any)) type_text = engine::analysis::queries::type_to_text(*doc.file, *type, 0);
    break;
  }
  return add_field_annotation(doc, d, *names, type_text);
}

OptionalAction undefined_field_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!doc.file) return std::nullopt;
  const auto names = parse_field_message(d.message, "undefined field '", "' on class '");
  if (!names) return std::nullopt;
  // A read has no assigned value to take a type from.
  return add_field_annotation(doc, d, *names, "any");
}

}  // namespace orvane::server::lsp::code_actions
