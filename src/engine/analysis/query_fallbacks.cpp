// One-step fallbacks, filters and predicates of single callers.
#include "engine/analysis/query_fallbacks.hpp"

#include <algorithm>

#include "engine/analysis/child_search.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/type_helpers.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

// Supplies the last step of lookups whose main part runs in the caller. Most functions take the
// caller's result and return it unchanged when it is set; otherwise they try one further source,
// such as parent tables, a recorded list or data.services, and return an empty result if that
// fails too. The rest narrow a result that was already found or answer a yes or no question. They
// keep no state of their own; the next_field_missing_from pair stores its position in a cursor
// owned by the caller.
std::optional<std::string> bracket_key_name_or_variable(const AnalysisData& data, std::optional<std::string> name,
                                                        ExprId key) {
  if (name) return name;
  const auto* ref = data.expr(key).as<Expr::SymbolRef>();
  if (!ref) return std::nullopt;
  // The result is the variable's name, not its value: for t[k] it is "k". A symbol name without
  // text gives null and so no result.
  const std::string* text = data.symbol(ref->symbol).name.text();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

// Expects the caller to have searched the table itself, since this goes straight to its parents.
// They are tried in stored order and the first hit wins; null means that none has the field.
const FieldInfo* field_or_parent_field(const AnalysisData& data, const FieldInfo* found, TableIndex table,
                                       std::string_view name) {
  if (found) return found;
  for (TableIndex parent : data.table(table).parents) {
    if (const FieldInfo* f = find_field(data, parent, name)) return f;
  }
  return nullptr;
}

// Differs from field_or_parent_field in reading each parent's own field map directly, so a field
// that a parent merely inherits is not found.
const FieldInfo* field_or_parent_own_field(const AnalysisData& data, const FieldInfo* found, TableIndex table,
                                           std::string_view name) {
  if (found) return found;
  for (TableIndex parent : data.table(table).parents) {
    if (const FieldInfo* f = data.table(parent).fields.find(name)) return f;
  }
  return nullptr;
}

std::optional<annotations::AnnotationType> annotation_or_param_annotation(
    std::optional<annotations::AnnotationType> input, const annotations::AnnotationType* entry) {
  if (input) return input;
  // An unannotated parameter position holds an empty Simple.
  if (!entry || entry->is_simple("")) return std::nullopt;
  return *entry;
}

// A type already found wins even when the key is listed; the list matters just for keys still
// without a type, and then only if enabled.
std::optional<ValueType> any_for_listed_key(std::optional<ValueType> input, bool enabled, ExprId key,
                                            const IdSet<ExprId>& keys) {
  if (input) return input;
  if (enabled && keys.contains(key)) return ValueType::any();
  return std::nullopt;
}

std::optional<ValueType> return_slot_fallback(const AnalysisData& data, std::optional<ValueType> input,
                                              bool use_list, std::span<const ValueType> list, FunctionIndex function,
                                              std::uint64_t slot) {
  if (input) return input;
  // The slot plays no part here: a list {A, B} gives B for slot 0 as well as slot 5. An empty list
  // ends the search without trying the return symbol.
  if (use_list) return list.empty() ? std::nullopt : std::optional<ValueType>(list.back());
  // The return symbol is consulted only when the list is empty; a non-empty list that may not be
  // used still blocks it.
  if (!list.empty()) return std::nullopt;
  const std::optional<SymbolIndex> symbol =
      lookup_name(data, SymbolNameRef::function_ret(function, slot), data.function(function).scope);
  if (!symbol) return std::nullopt;
  // The type comes from version 0 of the return symbol and may itself be unset.
  return data.version(*symbol, 0).resolved;
}

std::optional<BindingMap> call_bindings_of_symbol(const AnalysisData& data, std::optional<BindingMap> input,
                                                  ExprId expr, ExprId callee,
                                                  const IdMap<SymbolIndex, std::vector<SymbolIndex>>* aliases) {
  if (input) return input;
  const auto* ref = data.expr(expr).as<Expr::SymbolRef>();
  if (!ref) return std::nullopt;
  // By default the search covers the referenced symbol alone. The span owns nothing: it points
  // into the expression or, below, into the alias map, so neither may change during the search.
  std::span<const SymbolIndex> symbols(&ref->symbol, 1);
  if (aliases && !ref->symbol.is_global()) {
    // The alias list replaces the symbol instead of adding to it, so it has to contain the symbol
    // itself if that is to be searched; an empty list finds nothing.
    if (auto it = aliases->find(ref->symbol); it != aliases->end()) symbols = it->second;
  }
  // The calls the symbol's versions were assigned from, latest first.
  auto search = [&](bool same_callee, bool& met) -> std::optional<BindingMap> {
    // Latest first holds within one symbol; across aliases the list order decides, so an old
    // version of the first alias comes before the newest of the second.
    for (SymbolIndex s : symbols) {
      const std::vector<SymbolVersion>& versions = data.symbol(s).versions;
      for (auto v = versions.rbegin(); v != versions.rend(); ++v) {
        if (!v->source) continue;
        const auto* call = data.expr(*v->source).as<Expr::Call>();
        if (!call || (same_callee && call->callee != callee)) continue;
        // Set before the bindings are requested, so a matching call counts as met even if it
        // yields none.
        met = true;
        std::optional<BindingMap> bindings = data.services->call_binding_map(data, *v->source);
        if (bindings && !bindings->empty()) return bindings;
      }
    }
    return std::nullopt;
  };
  bool met = false;
  if (std::optional<BindingMap> found = search(true, met)) return found;
  // A call with the wanted callee but no bindings is a final answer. If the newest version comes
  // from g() and an older one from the wanted f(), an empty result for f() ends here and g() is
  // not used in its place.
  if (met) return std::nullopt;
  return search(false, met);
}

std::optional<std::string> value_text_suffix(const AnalysisData& data, std::optional<std::string> input,
                                             SymbolIndex symbol, TextSize offset) {
  if (input) return input;
  const std::optional<std::string> text = data.services->value_text_at_offset(data, symbol, offset);
  if (!text) return std::nullopt;
  return " = " + *text;
}

std::optional<ValueType> type_or_function_list_type(const AnalysisData& data, std::optional<ValueType> input,
                                                    SymbolIndex symbol) {
  if (input) return input;
  const ValueType* found = data.services->symbol_in_function_list(data, symbol);
  return found ? std::optional<ValueType>(*found) : std::nullopt;
}

std::optional<ValueType> type_or_member_owner(const AnalysisData& data, std::optional<ValueType> input,
                                              const syntax::SyntaxNode& node) {
  if (input) return input;
  // The node kind is checked first, so the owner lookup runs for access nodes only.
  if (std::find(ACCESS_NODE_KINDS.begin(), ACCESS_NODE_KINDS.end(), node.kind()) == ACCESS_NODE_KINDS.end())
    return std::nullopt;
  return data.services->member_owner_at(data, node);
}

AccessPathRecord path_or_displayed_table_path(const AnalysisData& data, AccessPathRecord record, ExprId expr) {
  if (record.kind != PATH_NONE) return record;
  VisitedSet visited;
  const std::optional<ValueType> shown = data.services->display_type_of_expr(data, data.expr_type_memo, expr, visited, 0);
  // A displayed type without a table, or a table without a path, leaves the caller's PATH_NONE
  // record as the result.
  const std::optional<TableIndex> table = shown ? first_table_id_of_type(*shown) : std::nullopt;
  if (!table) return record;
  std::optional<AccessPathRecord> path = data.services->access_path_of_expr(data, *table);
  return path ? std::move(*path) : record;
}

// Drops the type as a whole, never a single member: a union with one function-only member is lost
// together with its other members. Only direct members are tested, and a type that is neither a
// plain table, a union nor an intersection passes through.
std::optional<ValueType> drop_unowned_type(std::optional<ValueType> type, bool enabled) {
  if (!type || !enabled) return type;
  if (type->is_plain_table()) return std::nullopt;
  if (type->is(TypeKind::Union) || type->is(TypeKind::Intersection)) {
    if (std::any_of(type->members().begin(), type->members().end(), is_function_only_type)) return std::nullopt;
  }
  return type;
}

std::optional<ValueType> keep_if_table(std::optional<ValueType> type, TableIndex wanted) {
  // A type without a table gives an empty id, which differs from any wanted table, so it is
  // dropped too. Just the first table counts; a match further on does not keep the type.
  if (!type || first_table_id_of_type(*type) != wanted) return std::nullopt;
  return type;
}

bool string_methods_or_flag(const AnalysisData& data, bool flag, const ValueType& type) {
  return flag || type_has_string_methods(data, type);
}

// A set flag skips the owner lookup; a node without an owner answers false.
bool member_owner_string_methods_or_flag(const AnalysisData& data, bool flag, const syntax::SyntaxNode& node) {
  if (flag) return true;
  const std::optional<ValueType> owner = data.services->member_owner_at(data, node);
  return owner && type_has_string_methods(data, *owner);
}

bool table_has_function_literal_field(const AnalysisData& data, TableIndex table) {
  const FieldMap& fields = data.table(table).fields;
  return std::any_of(fields.begin(), fields.end(), [&](const auto& entry) {
    // The entry is a generic lambda parameter, which makes this expression type-dependent, so the
    // compiler needs the template keyword before as.
    return data.expr(entry.second.value_expr).template as<Expr::FunctionLiteral>() != nullptr;
  });
}

namespace {

// The cursor is an index into the table's fields, 0 at the start, and the fields must not change
// between calls. With fields a, b, c and only a present elsewhere, the first call skips a, returns
// b and leaves 2; the next returns c and leaves 3; the third returns nothing.
template <class Lacks>
std::optional<std::string_view> next_missing(const AnalysisData& data, TableIndex table, std::size_t& cursor,
                                             Lacks&& lacks) {
  const FieldMap& fields = data.table(table).fields;
  while (cursor < fields.size()) {
    // Advanced before the test, so the next call resumes after the returned field instead of
    // repeating it.
    auto it = fields.begin() + static_cast<std::ptrdiff_t>(cursor++);
    // The view points at the key inside the field map and is valid only as long as that entry
    // exists.
    if (lacks(it->first)) return std::string_view(it->first);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> next_field_missing_from(const AnalysisData& data, TableIndex table,
                                                        TableIndex other, std::size_t& cursor) {
  // Compares with the other table's own fields; names it would get from its parents count as
  // missing.
  const FieldMap& others = data.table(other).fields;
  return next_missing(data, table, cursor, [&](const std::string& name) { return !others.contains(name); });
}

std::optional<std::string_view> next_field_missing_from(const AnalysisData& data, TableIndex table,
                                                        const StringSet& names, std::size_t& cursor) {
  return next_missing(data, table, cursor, [&](const std::string& name) { return !names.contains(name); });
}

std::optional<std::string> name_if_single_segment(std::optional<std::string> name, const syntax::SyntaxNode& node) {
  // An empty path fails the test just like one of two or more segments, and a bracket key that is
  // not constant rejects the name even when the path has one segment.
  if (!name || node.display_path().size() != 1 || node.has_non_constant_bracket_key()) return std::nullopt;
  return name;
}

// A plain, case-sensitive substring test: the word may stand anywhere in the text, and a longer
// word such as "@diagnostics" matches too.
bool mentions_diagnostic_directive(std::string_view text) { return text.find("@diagnostic") != std::string_view::npos; }

}  // namespace orvane::engine::analysis
