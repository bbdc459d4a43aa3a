// The fix builders of each family, which the code-action entry runs by diagnostic code.
// Every builder answers nothing when its test fails (message shape, range, syntax, analysis).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/lsp/handlers/code_actions/fix_support.hpp"

namespace orvane::server::lsp::code_actions {

using OptionalAction = std::optional<Json>;

// ---- suppression comments
// The code list of a `---@diagnostic <keyword>:` comment in the line; with `whole_line` the
// comment must begin the line.
std::optional<std::string_view> find_diagnostic_directive(std::string_view line_text, std::string_view keyword,
                                                          bool whole_line);
// Appends ", code" at byte `column` of the line, or nothing when the list already names it.
TextEdit append_code_to_directive(const ActionDocument& doc, std::uint32_t line, std::size_t column,
                                  std::string_view code_list, std::string_view code);
TextEdit insert_disable_next_line(const ActionDocument& doc, std::uint32_t line, std::string_view code);
// On this line, for this line (above), for this file.
std::vector<Json> suppression_actions(const ActionDocument& doc, const ContextDiagnostic& d);

// ---- syntax fixes
std::vector<Json> not_precedence_fixes(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction count_down_step_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction prefix_unused_local_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction remove_trailing_space_fix(const ActionDocument& doc, const ContextDiagnostic& d);

// ---- arguments and returned values
OptionalAction add_nil_argument_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction remove_redundant_arguments_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction remove_extra_values_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction remove_redundant_return_fix(const ActionDocument& doc, const ContextDiagnostic& d);

// ---- signature annotations
std::optional<std::string> generic_annotation_line(const engine::analysis::FileAnalysis& file,
                                                   const engine::analysis::Function& function);
OptionalAction generate_missing_annotations_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction generate_annotation_stubs(const ActionDocument& doc, std::uint32_t offset);
// The part of a `---@return` line after the tag, trimmed; none for other lines.
std::optional<std::string_view> return_annotation_rest(std::string_view line);
OptionalAction combine_tuple_return(const ActionDocument& doc, Position position);

// ---- class fields
OptionalAction inject_field_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction undefined_field_fix(const ActionDocument& doc, const ContextDiagnostic& d);

// ---- globals
OptionalAction add_local_for_undefined_global(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction add_local_for_created_global(const ActionDocument& doc, const ContextDiagnostic& d,
                                            std::string_view name);
// `list` is "read" or "write".
OptionalAction add_to_config_globals(const ActionDocument& doc, const ContextDiagnostic& d,
                                     const ConfigFileContext& config, std::string_view name, std::string_view list);
// The byte positions of the `open` and `close` of the container that follows `"key":`, searched
// from `from` on.
std::optional<std::pair<std::size_t, std::size_t>> locate_json_container(std::string_view json_text,
                                                                         std::string_view key, std::size_t from,
                                                                         char open, char close);

// ---- types
OptionalAction cast_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction possibly_nil_fallback_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction fill_missing_fields_fix(const ActionDocument& doc, const ContextDiagnostic& d);
std::string default_value_text(const core::ValueType* type);

// ---- guards
// The indentation one level adds in this text: a tab, or the smallest space indent (4 when none).
std::string indentation_unit(std::string_view text);
// Replaces [first, end) with second.
std::pair<std::uint32_t, std::string> wrap_in_if_guard(std::string_view text, std::uint32_t start, std::uint32_t end,
                                                       std::string_view condition);
OptionalAction flavor_guard_fix(const ActionDocument& doc, const ContextDiagnostic& d);
OptionalAction secret_guard_fix(const ActionDocument& doc, const ContextDiagnostic& d);

// ---- refactorings
std::string_view indent_of_line_at(std::string_view text, std::uint32_t offset);
OptionalAction extract_to_local(const ActionDocument& doc, const Range& range);
OptionalAction extract_to_function(const ActionDocument& doc, const Range& range);

}  // namespace orvane::server::lsp::code_actions
