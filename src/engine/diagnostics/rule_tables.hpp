// The three rule tables in run order: rules are stateless statics reached through their
// accessors, so the tables are constant arrays built at compile time.
#pragma once

#include <array>

#include "engine/diagnostics/rule_registry.hpp"

namespace orvane::engine::diagnostics {

using RuleAccessor = const DiagnosticRule& (*)();

// The size must equal the number of entries. Too many entries fail to compile, but too few leave
// null pointers at the end, which the runner would call. Adding a rule therefore means raising 47
// along with the new line.
inline constexpr std::array<RuleAccessor, 47> FILE_RULES = {
    &rule_unknown_field_type,
    &rule_undefined_field,
    &rule_need_check_nil,
    &rule_nil_index,
    &rule_duplicate_set_field,
    &rule_missing_fields,
    &rule_generic_constraint_mismatch,
    &rule_param_constraint_mismatch,
    &rule_argument_count,
    &rule_cannot_call,
    &rule_invalid_op,
    &rule_redundant_logical,
    &rule_redundant_condition,
    &rule_discard_returns,
    &rule_wrong_flavor_api,
    &rule_unknown_callback_event,
    &rule_unknown_param_type,
    &rule_unknown_local_type,
    &rule_unknown_return_type,
    &rule_access_modifier,
    &rule_undefined_global,
    &rule_create_global,
    &rule_unused_local,
    &rule_grouped_return_mismatch,
    &rule_missing_return,
    &rule_incomplete_signature_doc,
    &rule_missing_annotation,
    &rule_redefined_local,
    &rule_shadowed_local,
    &rule_unknown_diag_code,
    &rule_undefined_doc_class,
    &rule_function_annotation_checks,
    &rule_doc_type_references,
    &rule_unknown_cast_variable,
    &rule_duplicate_index,
    &rule_malformed_annotation,
    &rule_missing_return_value,
    &rule_doc_field_no_class,
    &rule_doc_func_no_function,
    &rule_trailing_space,
    &rule_annotation_metadata,
    &rule_nil_table_key,
    &rule_undefined_field_expression,
    &rule_mixed_enum_values,
    &rule_destructure_arity,
    &rule_class_shadows_builtin,
    &rule_secret_values,
};

// The order here holds per node, not per tree: each node goes to its interested rules in this
// order before the next node is visited, so the diagnostics of different rules can interleave.
inline constexpr std::array<RuleAccessor, 3> SYNTAX_RULES = {
    &rule_statement_flow,
    &rule_not_precedence,
    &rule_unused_vararg,
};

// Each rule finishes the whole file before the next starts. The order matters beyond the output,
// since the candidate list is filled along the way: moving a rule changes which candidates it
// finds there.
inline constexpr std::array<RuleAccessor, 5> TYPE_RULES = {
    &rule_return_mismatch,
    &rule_field_type_mismatch,
    &rule_assign_type_mismatch,
    &rule_type_mismatch,
    &rule_inject_field,
};

}  // namespace orvane::engine::diagnostics
