// Call arguments checked against the types of their parameters, after the flow facts at
// the argument have narrowed the argument's type; a value that fits once nil is removed
// is reported as a possibly-nil argument instead.
#include "engine/diagnostics/type_mismatch.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/analysis/compatibility_checks.hpp"
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/ir/narrow_kind.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/type_helpers.hpp"
#include "engine/analysis/type_relation.hpp"
#include "engine/analysis/union_shaping.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/scope_at.hpp"
#include "engine/diagnostics/type_relations.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::ArgumentCheck;
using analysis::ExprId;
using analysis::FieldMismatch;
using analysis::FileAnalysis;
using analysis::FunctionIndex;
using analysis::ResolvedCall;
using analysis::TableIndex;
using core::TypeKind;
using core::ValueType;

bool is_nil(const ValueType& t) { return t.is(TypeKind::Nil); }

bool union_has_nil(const ValueType& t) {
  if (!t.is(TypeKind::Union)) return false;
  const auto members = t.members();
  return std::any_of(members.begin(), members.end(), is_nil);
}

bool nil_or_nilable(const ValueType& t) { return is_nil(t) || union_has_nil(t); }

// A string literal type anywhere in the type: members, aliases and wrappers.
bool contains_string_literal(const ValueType& t) {
  switch (t.kind()) {
    case TypeKind::String:
      return t.is_string_literal();
    case TypeKind::Union:
    case TypeKind::Intersection: {
      const auto members = t.members();
      return std::any_of(members.begin(), members.end(), contains_string_literal);
    }
    case TypeKind::OpaqueAlias:
    case TypeKind::Secret:
    case TypeKind::CaseInsensitive:
      return contains_string_literal(t.inner());
    default:
      return false;
  }
}

bool any_or_variable(const ValueType& t) { return t.is(TypeKind::Any) || t.is(TypeKind::TypeVariable); }

const std::string* class_name_of(const FileAnalysis& file, const ValueType& t) {
  const std::optional<TableIndex> id = t.table_index();
  if (!id) return nullptr;
  const auto& name = file.table(*id).name;
  return name ? &*name : nullptr;
}

// A class table handed where a function is expected: the function's result makes the
// class (a constructor-like callback), so the class stands for what the function returns.
bool accepted_as_class(const FileAnalysis& file, const ValueType& actual, const ValueType& expected) {
  const std::optional<FunctionIndex> function = expected.function_index();
  if (!function) return false;
  if (actual.is(TypeKind::Union)) {
    for (const ValueType& member : actual.members())
      if (!member.is_assignable_to(expected) && !accepted_as_class(file, member, expected)) return false;
    return true;
  }
  if (!class_name_of(file, actual)) return false;
  const TableIndex klass = *actual.table_index();
  const auto& returns = file.function(*function).return_annotations;
  if (returns.empty()) return true;
  const ValueType& first = returns.front();
  if (any_or_variable(first)) return true;
  if (!first.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> result = first.table_index();
  return !result || *result == klass || analysis::is_subclass_of(file, klass, *result);
}

std::string class_text(const FileAnalysis& file, TableIndex table, const std::vector<ValueType>& args) {
  std::string text = file.table(table).name.value_or("");
  text += '<';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) text += ", ";
    text += analysis::queries::type_to_text(file, args[i], 1);
  }
  text += '>';
  return text;
}

std::vector<RelatedInfo> parameter_declared_here(const FileAnalysis& file, std::optional<FunctionIndex> callee) {
  if (!callee || callee->is_global()) return {};
  const analysis::DefNode& def = file.function(*callee).def_node;
  if (!def.node_id) return {};
  return {RelatedInfo{"Parameter declared here", std::nullopt, def.start, def.end}};
}

// The symbols some flow fact of the file is about, as the symbol itself or a path's root:
// the facts at any other symbol's argument leave its type as shown, so their walks up the
// scope chain are not run.
analysis::IdSet<analysis::SymbolIndex> flow_fact_roots(const analysis::ScopeFacts& facts) {
  analysis::IdSet<analysis::SymbolIndex> roots;
  const auto add_targets = [&](const auto& per_scope) {
    for (const auto& [scope, targets] : per_scope) {
      for (const auto& item : targets.plain()) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, analysis::FactTarget>)
          roots.insert(item.root());
        else
          roots.insert(item.first.root());
      }
    }
  };
  add_targets(facts.non_nil);
  add_targets(facts.truthy);
  add_targets(facts.narrowed_types);
  add_targets(facts.excluded_types);
  for (const auto& [scope, types] : facts.type_facts)
    for (const auto& [symbol, type] : types.plain()) roots.insert(symbol);
  return roots;
}

struct ArgumentTypeChecker {
  const FileAnalysis& file;
  std::vector<InjectionCandidate>& candidates;
  std::vector<Diagnostic>& out;
  const analysis::IdSet<TableIndex>& argument_tables;
  analysis::ResolvedTypes resolved;
  const ScopeAt& scope_at;
  // Listed at the first argument that is a symbol path: many files pass none.
  mutable std::optional<analysis::IdSet<analysis::SymbolIndex>> fact_roots;

  bool fits(const ValueType& a, const ValueType& e) const {
    return a.is_assignable_to(e) || analysis::is_subtype(file, resolved, a, e);
  }

  // The argument's type as the flow facts at the argument leave it; none: skip.
  std::optional<ValueType> refined(ValueType actual, const ArgumentCheck& check) const {
    // Only a symbol path can be narrowed, and only when some fact is about its root. Once the
    // roots are listed, a file without facts passes every argument by before its path test.
    if (!fact_roots) {
      if (!analysis::expr_is_symbol_path(file, check.argument)) return actual;
      fact_roots = flow_fact_roots(file.facts);
      if (fact_roots->empty()) return actual;
    } else if (fact_roots->empty() || !analysis::expr_is_symbol_path(file, check.argument)) {
      return actual;
    }
    // Read once: the nil check state below asks for the same path.
    const std::optional<analysis::SymbolPath> path = analysis::expr_symbol_path(file, check.argument);
    if (!path || !fact_roots->contains(path->root)) return actual;
    const std::optional<analysis::ScopeIndex> scope = scope_at.innermost(check.argument_range.start);
    if (!scope) return actual;
    const analysis::TextSize at = check.argument_range.start;
    const analysis::ScopeFacts& facts = file.facts;
    if (!path->names.empty()) {
      if (const ValueType* narrowed = facts.path_narrowed_type_at(file.scopes, path->root, path->names, *scope, at))
        actual = *narrowed;
    } else if (!facts.non_nil_at(file.scopes, path->root, *scope, at) &&
               !facts.truthy_at(file.scopes, path->root, *scope, at)) {
      if (const ValueType* narrowed = facts.narrowed_type_at(file.scopes, path->root, *scope, at))
        if (!actual.is_assignable_to(*narrowed)) actual = *narrowed;
      if (const ValueType* fact = facts.type_fact_at(file.scopes, path->root, *scope, at))
        actual = ValueType::inherit_secrecy(std::move(actual), *fact);
      if (const ValueType* excluded = facts.alt_type_at(file.scopes, path->root, *scope, at)) {
        std::optional<ValueType> rest =
            actual.exclude_type_checked(*excluded, analysis::AnalysisNarrowContext(file));
        if (!rest) return std::nullopt;
        actual = std::move(*rest);
      }
    }
    return analysis::ir::apply_narrow_kind(analysis::nil_check_state(file, path, *scope, at), std::move(actual));
  }

  // The generic arguments of an accepted class instance against the instantiations the
  // parameter accepts; reports at the first argument type that fits none.
  void check_generic_arguments(const ResolvedCall& call, const ArgumentCheck& check, const ValueType& actual) {
    const std::size_t n = check.argument_type_args.size();
    if (n == 0 || check.expected_class_args.empty() || !class_name_of(file, actual)) return;
    const TableIndex own = *actual.table_index();
    if (file.table(own).generic_params.size() != n) return;
    for (const auto& [table, expected_args] : check.expected_class_args) {
      const analysis::TableInfo& info = file.table(table);
      analysis::IdSet<TableIndex> visited;
      if (!info.name || info.generic_params.size() != n || expected_args.size() != n ||
          !analysis::table_inherits_from(file, own, table, visited))
        continue;
      for (std::size_t j = 0; j < n; ++j) {
        const ValueType& given = check.argument_type_args[j];
        const ValueType& wanted = expected_args[j];
        if (any_or_variable(given) || any_or_variable(wanted)) continue;
        const std::span<const ValueType> members =
            given.is(TypeKind::Union) ? given.members() : std::span<const ValueType>(&given, 1);
        for (const ValueType& member : members) {
          if (fits(member, wanted)) continue;
          push_diagnostic_with_related(codes::TYPE_MISMATCH, out,
                                       "expected `" + class_text(file, table, expected_args) + "` for parameter '" +
                                           check.param_name + "', got `" +
                                           class_text(file, own, check.argument_type_args) + "`",
                                       check.argument_range.start, check.argument_range.end,
                                       parameter_declared_here(file, call.function));
          return;
        }
      }
    }
  }

  void check_argument(const ResolvedCall& call, const ArgumentCheck& check) {
    if (!check.expected) return;
    const ValueType& expected = *check.expected;
    std::optional<ValueType> shown = analysis::queries::expr_display_type(file, check.argument);
    if (!shown) return;
    std::optional<ValueType> actual = refined(std::move(*shown), check);
    if (!actual) return;
    if (actual->is_plain_string() && contains_string_literal(expected)) {
      if (const auto known = file.string_values.find(check.argument); known != file.string_values.end())
        actual = ValueType::string_literal(known->second);
    }
    if (actual->contains_type_variable() || (is_nil(*actual) && check.optional)) return;
    if (accepted_as_class(file, *actual, expected)) return;

    std::optional<std::vector<FieldMismatch>> differences;
    if (const std::optional<TableIndex> literal = actual->table_index();
        literal && argument_tables.contains(*literal)) {
      const analysis::TableInfo& info = file.table(*literal);
      if (!info.fields.empty() && !info.name) {
        differences = analysis::compare_table_shapes(file, resolved, *actual, expected);
        if (differences && std::all_of(differences->begin(), differences->end(), [](const FieldMismatch& m) {
              return m.kind == FieldMismatch::Kind::Missing;
            }))
          return;
      }
    }

    bool ok = actual->is_assignable_to(expected);
    if (!ok && analysis::is_subtype(file, resolved, *actual, expected)) {
      analysis::check_value_against_type(file, candidates, *actual, expected, check.argument_range.start,
                                         check.argument_range.end);
      ok = true;
    }
    if (ok && analysis::function_signature_compatible(file, *actual, expected)) {
      check_generic_arguments(call, check, *actual);
      return;
    }

    const std::string expected_text = analysis::queries::type_to_text(file, expected, 1);
    const std::string actual_text = analysis::queries::type_to_text(file, *actual, 1);
    if (union_has_nil(*actual)) {
      std::vector<ValueType> rest;
      for (const ValueType& member : actual->members())
        if (!is_nil(member)) rest.push_back(member);
      const ValueType without_nil = ValueType::union_of(std::move(rest));
      if (fits(without_nil, expected) && analysis::function_signature_compatible(file, without_nil, expected)) {
        if (check.optional || (check.declared && nil_or_nilable(*check.declared))) return;
        push_diagnostic(codes::NEED_CHECK_NIL, out,
                        "possibly-nil value passed to parameter '" + check.param_name + "': expected `" +
                            expected_text + "`, got `" + actual_text + "`",
                        check.argument_range.start, check.argument_range.end);
        return;
      }
    }
    std::string message =
        "expected `" + expected_text + "` for parameter '" + check.param_name + "', got `" + actual_text + "`";
    if (differences)
      append_field_differences(message, file, *differences);
    else
      append_mismatch_explanation(message, file, *actual, expected);
    push_diagnostic_with_related(codes::TYPE_MISMATCH, out, std::move(message), check.argument_range.start,
                                 check.argument_range.end, parameter_declared_here(file, call.function));
  }
};

}  // namespace

void TypeMismatch::check_types(const FileAnalysis& file, const syntax::SyntaxTree& /*tree*/,
                               std::vector<InjectionCandidate>& candidates, std::vector<Diagnostic>& out) const {
  analysis::IdSet<TableIndex> argument_tables;
  for (const auto& [argument, table] : file.calls.argument_table_literals) argument_tables.insert(table);
  // Calls in expression-id order: which of two equal reports the runner keeps must not
  // depend on hashing.
  std::vector<const std::pair<const ExprId, ResolvedCall>*> calls;
  calls.reserve(file.calls.resolved_calls.size());
  for (const auto& entry : file.calls.resolved_calls) calls.push_back(&entry);
  std::sort(calls.begin(), calls.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  const ScopeAt scope_at(file);
  ArgumentTypeChecker checker{file, candidates, out, argument_tables, file.expr_type_memo, scope_at, std::nullopt};
  for (const auto* entry : calls)
    for (const ArgumentCheck& check : entry->second.checks) checker.check_argument(entry->second, check);
}

const DiagnosticRule& rule_type_mismatch() {
  static const TypeMismatch rule;
  return rule;
}

}  // namespace orvane::engine::diagnostics
