// Symbol facts for display: narrowed type at an offset, parameter facts, file-level
// name types and the class-shaped-table test.
#include "engine/analysis/queries/symbol_facts.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/queries/annotation_names.hpp"
#include "engine/analysis/queries/return_types.hpp"
#include "engine/analysis/scope_locator.hpp"
#include "engine/analysis/table_hierarchy.hpp"
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis::queries {

using annotations::AnnotationType;
namespace ty = annotations::ty;
using core::TypeKind;
using core::ValueType;

namespace {

// A union's members without those the predicate drops: one left is itself, several a
// new union; none left, or no union at all, gives nothing.
template <class Drop>
std::optional<ValueType> union_without(const ValueType& base, Drop&& drop) {
  // Nothing also comes back for a plain type, so the caller must read it as "nothing removed
  // here", not as an empty type.
  if (!base.is(TypeKind::Union)) return std::nullopt;
  std::vector<ValueType> kept;
  // Members keep their order; `string | nil | number` without nil is rebuilt as a union of string
  // and number, while `string | nil` collapses to plain string.
  for (const ValueType& m : base.members())
    if (!drop(m)) kept.push_back(m);
  if (kept.empty()) return std::nullopt;
  if (kept.size() == 1) return std::move(kept.front());
  return ValueType::union_of(std::move(kept));
}

bool facts_is_nil(const ValueType& t) { return t.is(TypeKind::Nil); }
// A boolean of unknown value has no boolean_value, which compares unequal to false, so `boolean |
// nil` loses its nil and keeps the whole boolean.
bool is_nil_or_false(const ValueType& t) {
  return t.is(TypeKind::Nil) || (t.is(TypeKind::Boolean) && t.boolean_value() == false);
}

}  // namespace

// Works in two layers: the first of three recorded type facts that applies replaces the declared
// type, then a truthy, non-nil or falsy fact trims the result. A declared `string | nil` with just
// a non-nil fact comes out as string.
std::optional<ValueType> narrowed_type_at(const AnalysisData& data, const ValueType& declared,
                                          model::SymbolIndex symbol, TextSize offset) {
  const std::optional<ScopeIndex> scope = innermost_scope_at(data, offset);
  if (!scope) return std::nullopt;
  const ScopeFacts& facts = data.facts;
  // This test has to come before the fact lookups: a fact recorded before an assignment describes
  // the old value, and using it would show a type the variable no longer has.
  if (facts.reassigned_since_facts_at(data.scopes, symbol, *scope, offset)) return std::nullopt;

  std::optional<ValueType> narrowed;
  if (const ValueType* t = facts.narrowed_type_at(data.scopes, symbol, *scope, offset)) {
    narrowed = *t;
  } else if (const ValueType* fact = facts.type_fact_at(data.scopes, symbol, *scope, offset)) {
    // The fact replaces the declared type but takes its secrecy from it, unlike the recorded
    // narrowed type above, which is used as it stands.
    narrowed = ValueType::inherit_secrecy(declared, *fact);
  } else if (const ValueType* excluded = facts.alt_type_at(data.scopes, symbol, *scope, offset)) {
    narrowed = declared.exclude_type_checked(*excluded, AnalysisNarrowContext(data));
  }

  // Refers to the local or to the caller's declared type without a copy; `narrowed` must not be
  // changed below while `base` is in use.
  const ValueType& base = narrowed ? *narrowed : declared;
  // Truthy is tested before non-nil because it removes more: `string | false | nil` becomes string
  // here, but `string | false` under the non-nil fact.
  if (facts.truthy_at(data.scopes, symbol, *scope, offset)) {
    if (std::optional<ValueType> kept = union_without(base, is_nil_or_false)) return kept;
    // When the trim gives nothing, an earlier fact still counts; without one this is empty, and
    // the caller learns that no narrowing applies.
    return narrowed;
  }
  if (facts.non_nil_at(data.scopes, symbol, *scope, offset)) {
    if (std::optional<ValueType> kept = union_without(base, facts_is_nil)) return kept;
    return narrowed;
  }
  if (facts.falsy_at(data.scopes, symbol, *scope, offset)) {
    ValueType falsy = base.falsy_part();
    // A falsy part equal to the base says nothing new, so the result falls back to the earlier
    // fact or to none.
    if (falsy != base) return falsy;
  }
  return narrowed;
}

std::optional<ParamPosition> param_position_of_symbol(const AnalysisData& data, model::SymbolIndex symbol) {
  // An index outside the file's own symbols cannot be a parameter of its functions, so the scan
  // over them is spared.
  if (symbol.value() >= data.symbols.size()) return std::nullopt;
  for (std::size_t i = 0; i < data.functions.size(); ++i) {
    const model::Function& f = data.functions[i];
    const auto it = std::find(f.args.begin(), f.args.end(), symbol);
    // The result points into `data.functions` and is valid as long as that list is not changed.
    // The position counts from zero: the second argument gives index 1.
    if (it != f.args.end()) return ParamPosition{&f, static_cast<std::size_t>(it - f.args.begin())};
  }
  return std::nullopt;
}

std::optional<std::string> param_description(const AnalysisData& data, model::SymbolIndex symbol) {
  const std::optional<ParamPosition> at = param_position_of_symbol(data, symbol);
  // The descriptions run parallel to the arguments but may be fewer, so the position is checked
  // against their own length; the annotation lookups below do the same.
  if (!at || at->index >= at->function->param_descriptions.size()) return std::nullopt;
  return at->function->param_descriptions[at->index];
}

const AnnotationType* param_annotation_of_symbol(const AnalysisData& data, model::SymbolIndex symbol) {
  const std::optional<ParamPosition> at = param_position_of_symbol(data, symbol);
  if (!at || at->index >= at->function->param_annotations.size()) return nullptr;
  const AnnotationType& annotation = at->function->param_annotations[at->index];
  return annotation.is_simple("") ? nullptr : &annotation;
}

std::optional<std::string> param_annotation_text_of_symbol(const AnalysisData& data, model::SymbolIndex symbol) {
  const std::optional<ParamPosition> at = param_position_of_symbol(data, symbol);
  if (!at || at->index >= at->function->param_annotations.size()) return std::nullopt;
  const AnnotationType& annotation = at->function->param_annotations[at->index];
  if (annotation.is_simple("")) return std::nullopt;
  // The test covers the whole annotation, with the function's generics at hand, so one unknown
  // name in a union suppresses the text of all its members.
  if (annotation_has_unknown_name(data, annotation, at->function->generics)) return std::nullopt;
  if (const auto* u = annotation.as<ty::Union>()) {
    const bool has_nil =
        std::any_of(u->members.begin(), u->members.end(), [](const AnnotationType& m) { return m.is_simple("nil"); });
    // Nil goes at the top level of the union: `string | nil | number` is written "string |
    // number". A nil deeper inside a member stays in that member's text.
    if (has_nil) {
      std::string text;
      for (const AnnotationType& m : u->members) {
        if (m.is_simple("nil")) continue;
        if (!text.empty()) text += " | ";
        text += m.to_text();
      }
      return text;
    }
  }
  return annotation.to_text();
}

std::optional<ValueType> root_symbol_type(const AnalysisData& data, std::string_view name) {
  if (data.scopes.empty()) return std::nullopt;
  const model::SymbolMap& names = data.scopes[0].symbols;
  const auto it = names.find(model::SymbolNameRef::name(name));
  if (it == names.end()) return std::nullopt;
  const model::Symbol& symbol = data.symbol(it->second);
  if (symbol.versions.empty()) return std::nullopt;
  // The last version is taken whatever the reading position, so a name assigned twice shows the
  // type of its second assignment; a version without a resolved type gives none.
  return symbol.versions.back().resolved;
}

bool returns_class_shaped_table(const AnalysisData& data, const model::Function& function,
                                std::string_view class_name) {
  const TableIndex* class_table = data.classes.get(class_name);
  if (!class_table) return false;
  const std::vector<ValueType> returns = function_return_types(data, function);
  // A function with several return values, or whose single return is a union, does not qualify
  // even if one part would fit the class.
  if (returns.size() != 1 || !returns.front().is(TypeKind::Table)) return false;
  const std::optional<TableIndex> returned = returns.front().table_index();
  if (!returned) return false;
  const model::TableInfo& table = data.table(*returned);
  // The test for empty fields matters: all_of holds for an empty range, so `{}` would otherwise
  // match any class.
  if (table.name || table.key_type || !table.items.empty() || table.fields.empty()) return false;
  const std::vector<std::string> names = class_field_names(data, *class_table);
  // The match goes one way: with class fields x, y and z, a table of x and y qualifies and one of
  // x and w does not. binary_search relies on class_field_names returning sorted names.
  return std::all_of(table.fields.begin(), table.fields.end(), [&](const auto& entry) {
    return std::binary_search(names.begin(), names.end(), entry.first);
  });
}

}  // namespace orvane::engine::analysis::queries
