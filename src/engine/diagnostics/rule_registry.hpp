// Every rule of the three tables, each reached through one accessor that its module defines.
#pragma once

#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/diagnostic_rule.hpp"

namespace orvane::engine::diagnostics {

// File rules, in run order.
const DiagnosticRule& rule_unknown_field_type();
// A file rule is run through `check_file`, once per file. Declaring an accessor here does not make
// it run: it must also be listed in FILE_RULES, whose order this list follows.
const DiagnosticRule& rule_undefined_field();
// Run order can be seen in the results: when two diagnostics share code and range, the earlier one
// is kept, and file rules come before syntax rules and type rules.
const DiagnosticRule& rule_need_check_nil();
const DiagnosticRule& rule_nil_index();
const DiagnosticRule& rule_duplicate_set_field();
const DiagnosticRule& rule_missing_fields();
const DiagnosticRule& rule_generic_constraint_mismatch();
const DiagnosticRule& rule_param_constraint_mismatch();
const DiagnosticRule& rule_argument_count();
const DiagnosticRule& rule_cannot_call();
const DiagnosticRule& rule_invalid_op();
const DiagnosticRule& rule_redundant_logical();
const DiagnosticRule& rule_redundant_condition();
const DiagnosticRule& rule_discard_returns();
const DiagnosticRule& rule_wrong_flavor_api();
const DiagnosticRule& rule_unknown_callback_event();
const DiagnosticRule& rule_unknown_param_type();
const DiagnosticRule& rule_unknown_local_type();
const DiagnosticRule& rule_unknown_return_type();
// For a meta file the runner calls just those file rules whose `is_annotation_rule` is true, and
// skips the syntax and type tables altogether.
const DiagnosticRule& rule_access_modifier();
const DiagnosticRule& rule_undefined_global();
const DiagnosticRule& rule_create_global();
const DiagnosticRule& rule_unused_local();
const DiagnosticRule& rule_grouped_return_mismatch();
const DiagnosticRule& rule_missing_return();
const DiagnosticRule& rule_incomplete_signature_doc();
const DiagnosticRule& rule_missing_annotation();
const DiagnosticRule& rule_redefined_local();
const DiagnosticRule& rule_shadowed_local();
const DiagnosticRule& rule_unknown_diag_code();
// An "undefined-doc-class" diagnostic is provisional, whichever rule adds it:
// `drop_known_doc_name_diagnostics` filters the whole list after the last table has run.
const DiagnosticRule& rule_undefined_doc_class();
const DiagnosticRule& rule_function_annotation_checks();
const DiagnosticRule& rule_doc_type_references();
const DiagnosticRule& rule_unknown_cast_variable();
const DiagnosticRule& rule_duplicate_index();
const DiagnosticRule& rule_malformed_annotation();
const DiagnosticRule& rule_missing_return_value();
const DiagnosticRule& rule_doc_field_no_class();
const DiagnosticRule& rule_doc_func_no_function();
const DiagnosticRule& rule_trailing_space();
const DiagnosticRule& rule_annotation_metadata();
const DiagnosticRule& rule_nil_table_key();
const DiagnosticRule& rule_undefined_field_expression();
const DiagnosticRule& rule_mixed_enum_values();
const DiagnosticRule& rule_destructure_arity();
const DiagnosticRule& rule_class_shadows_builtin();
const DiagnosticRule& rule_secret_values();

// Syntax rules, in run order.
const DiagnosticRule& rule_statement_flow();
// Syntax rules get nodes through `check_node`, limited to the kinds their `node_kinds` names; a
// rule that names none is given every node.
const DiagnosticRule& rule_not_precedence();
const DiagnosticRule& rule_unused_vararg();

// Type rules, in run order.
const DiagnosticRule& rule_return_mismatch();
// Type rules are run through `check_types` and share one list of injection candidates, so what an
// earlier rule adds is visible to the later ones.
const DiagnosticRule& rule_field_type_mismatch();
const DiagnosticRule& rule_assign_type_mismatch();
const DiagnosticRule& rule_type_mismatch();
// Being last, it is called when the four rules before it have added their candidates.
const DiagnosticRule& rule_inject_field();

// Removes the "undefined-doc-name" and "undefined-doc-class" diagnostics whose quoted name
// the file or the shared store knows after all; the rest keep their order.
void drop_known_doc_name_diagnostics(std::vector<Diagnostic>& diagnostics, const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
