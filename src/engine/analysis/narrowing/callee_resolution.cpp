// Which tables an expression can be and which function a call names, read straight
// off the IR built so far (before type resolution has run).
#include <algorithm>

#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/callee_names.hpp"
#include "engine/analysis/narrowing/fact_store.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Deeper than this, an expression chain answers nothing (at most 11 steps along a path).
constexpr std::uint32_t kMaxTableDepth = 10;
constexpr std::uint32_t kCallBudget = 10;
constexpr std::uint32_t kTableBudget = 20;
// Must stay at least as large as kMaxTableDepth: table_set_step subtracts its depth from this
// unsigned value. With depths 0 to 10 the remaining budget runs from 19 down to 9 and cannot wrap
// around.
constexpr std::uint32_t kCalleeBudget = 19;

// Removing duplicates needs the sort first, because std::unique only drops equal neighbours.
void sort_unique(std::vector<TableIndex>& tables) {
  std::sort(tables.begin(), tables.end());
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
}

// Handles one expression and sends each nested one back through expr_table_set with depth + 1, so
// the depth limit is checked at every level. Expression kinds without a branch here give the empty
// set, which callers read as "unknown".
std::vector<TableIndex> table_set_step(const AnalysisData& data, ExprId id, std::uint32_t depth) {
  std::vector<TableIndex> out;
  const Expr& e = data.expr(id);
  if (const auto* constant = e.as<Expr::Constant>()) {
    indexed_tables_of(constant->type, out);
  } else if (const auto* ref = e.as<Expr::SymbolRef>()) {
    // Follows the exact version the reference names, not the latest one. A version without a
    // source expression leaves the set empty.
    const Symbol& symbol = data.symbol(ref->symbol);
    if (ref->version < symbol.versions.size() && symbol.versions[ref->version].source)
      out = expr_table_set(data, *symbol.versions[ref->version].source, depth + 1);
  } else if (const auto* v = e.as<Expr::NonNilView>()) {
    out = expr_table_set(data, v->inner, depth + 1);
  } else if (const auto* v = e.as<Expr::TruthyView>()) {
    out = expr_table_set(data, v->inner, depth + 1);
  } else if (const auto* v = e.as<Expr::ClassNarrow>()) {
    out = expr_table_set(data, v->inner, depth + 1);
  } else if (const auto* v = e.as<Expr::NarrowExcludeType>()) {
    out = expr_table_set(data, v->inner, depth + 1);
  } else if (const auto* v = e.as<Expr::NarrowByType>()) {
    out = expr_table_set(data, v->inner, depth + 1);
  } else if (const auto* call = e.as<Expr::Call>()) {
    // A call is judged by the callee's return annotations alone. The result index picks the
    // annotation, so index 1 reads return_annotations[1], and an index past the annotations gives
    // nothing.
    const ExprId callee = call->callee;
    const std::uint32_t index = call->result_index;
    if (std::optional<FunctionIndex> f = function_of_expr(data, callee, kCalleeBudget - depth)) {
      const Function& function = data.function(*f);
      if (index < function.return_annotations.size()) indexed_tables_of(function.return_annotations[index], out);
    }
  } else if (const auto* ctor = e.as<Expr::TableConstructor>()) {
    out.push_back(ctor->table);
  } else if (const auto* access = e.as<Expr::FieldAccess>()) {
    const std::string name = access->name;
    // Each table the receiver can be contributes on its own, and one that lacks the field is
    // skipped rather than voiding the others. For each field, the tables found through its value
    // win; its declared type is used only when the value gives none.
    for (TableIndex table : expr_table_set(data, access->receiver, depth + 1)) {
      const FieldInfo* field = find_field(data, table, name);
      if (!field) continue;
      std::vector<TableIndex> values = expr_table_set(data, field->value_expr, depth + 1);
      if (!values.empty()) out.insert(out.end(), values.begin(), values.end());
      else if (field->ty) indexed_tables_of(*field->ty, out);
    }
  } else if (const auto* merge = e.as<Expr::BranchMerge>()) {
    const std::vector<ExprId> sources = merge->sources.to_vector();
    for (ExprId member : sources) {
      std::vector<TableIndex> tables = expr_table_set(data, member, depth + 1);
      out.insert(out.end(), tables.begin(), tables.end());
    }
    // Branches often lead to the same table: sources giving {3, 1} and {3} merge to {1, 3}.
    // Callers compare the size of the set with 2, so a repeated table must not count twice.
    sort_unique(out);
  }
  return out;
}

// The namespace step: a member table of the add-on namespace table that holds the
// first name as a table, walked along the rest.
std::optional<FunctionIndex> namespace_function(const AnalysisData& data, const std::vector<std::string>& names) {
  // The local namespace table takes precedence over the one in the store; they are not combined.
  std::optional<TableIndex> ns = data.addon_table;
  if (!ns && data.shared) ns = data.store().addon_table_idx;
  if (!ns) return std::nullopt;
  const std::span<const std::string> rest(names.begin() + 1, names.end());
  // For `Util.Text.trim` this looks for a member table that has a field Util holding a table, then
  // walks Text and trim from there. A member whose walk fails does not end the search; the first
  // one that leads to a function is the answer.
  for (const auto& [member_name, member] : data.table(*ns).fields) {
    std::optional<TableIndex> member_table = literal_table_of(data, member.value_expr);
    if (!member_table) continue;
    const FieldInfo* first = find_field(data, *member_table, names.front());
    if (!first) continue;
    std::optional<TableIndex> start = literal_table_of(data, first->value_expr);
    if (!start) continue;
    if (std::optional<FunctionIndex> f = walk_field_functions(data, *start, rest)) return f;
  }
  return std::nullopt;
}

// The function a one-name callee's root holds.
std::optional<FunctionIndex> root_function(const AnalysisData& data, const RootVersion& root) {
  // Locals and globals keep their value in different places: a local is followed through its
  // source expression, while a global is judged by the resolved type of its version.
  if (!root.version) return std::nullopt;
  if (!root.symbol.is_global()) {
    if (!root.version->source) return std::nullopt;
    return function_of_expr(data, *root.version->source, kCallBudget);
  }
  if (!root.version->resolved || !root.version->resolved->is(core::TypeKind::Function)) return std::nullopt;
  return root.version->resolved->function_index();
}

// The function at the end of a literal table path (no class maps, no namespace).
std::optional<FunctionIndex> literal_path_function(const AnalysisData& data, const RootVersion& root,
                                                   std::span<const std::string> rest) {
  if (!root.version) return std::nullopt;
  std::optional<TableIndex> table;
  if (!root.symbol.is_global()) {
    if (root.version->source) table = expr_table_id(data, *root.version->source, false);
  } else if (root.version->resolved && root.version->resolved->is(core::TypeKind::Table)) {
    table = root.version->resolved->table_index();
  }
  if (!table || rest.empty()) return std::nullopt;
  // Walks all names but the last as literal tables. For `A.B.check`, rest is B, check: the loop
  // steps into B and the lookup after it reads check.
  for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
    const FieldInfo* field = find_field(data, *table, rest[i]);
    if (!field) return std::nullopt;
    table = literal_table_of(data, field->value_expr);
    if (!table) return std::nullopt;
  }
  const FieldInfo* last = find_field(data, *table, rest.back());
  if (!last) return std::nullopt;
  return literal_function_of(data, last->value_expr);
}

// Decides which functions may take part in the search by method name in narrowing_call_target.
bool narrows_classes(const Function& f) {
  return f.type_narrows.has_value() || f.type_narrows_class.has_value() || f.returns_class_name;
}

}  // namespace

std::vector<TableIndex> expr_table_set(const AnalysisData& data, ExprId expr, std::uint32_t depth) {
  // Depths 0 to 10 are evaluated and depth 11 gives the empty set. This also ends chains that lead
  // back to themselves.
  if (depth > kMaxTableDepth) return {};
  return platform::grow_stack([&] { return table_set_step(data, expr, depth); });
}

// Each name before the last must lead to one table, and the last must hold a function directly. An
// empty path has no answer, and neither has a path with a missing field.
std::optional<FunctionIndex> walk_field_functions(const AnalysisData& data, TableIndex table,
                                                  std::span<const std::string> names) {
  if (names.empty()) return std::nullopt;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const FieldInfo* field = find_field(data, table, names[i]);
    if (!field) return std::nullopt;
    const Expr& value = data.expr(field->value_expr);
    // The last name is settled before the table steps below, so its value is read as a function
    // and never as a table to enter.
    if (i + 1 == names.size()) return literal_function_of(data, field->value_expr);
    if (const auto* constant = value.as<Expr::Constant>(); constant && constant->type.is(core::TypeKind::Union)) {
      const std::span<const core::ValueType> members = constant->type.members();
      // A union is rebuilt from its members, and the walk goes on only if the result is one
      // indexed table. With several possible tables the next field would be ambiguous.
      core::ValueType merged = core::ValueType::union_of(std::vector<core::ValueType>(members.begin(), members.end()));
      if (!merged.is(core::TypeKind::Table) || !merged.table_index()) return std::nullopt;
      table = *merged.table_index();
      continue;
    }
    std::optional<TableIndex> next = literal_table_of(data, field->value_expr);
    if (!next) return std::nullopt;
    table = *next;
  }
  return std::nullopt;
}

// A one-name callee is settled by its root alone. A longer path tries three starting points in
// order: the table the root holds, the class of that name, and the namespace members. A start
// whose walk fails falls through to the next. The root name must resolve in the scope even when
// the class map would know it.
std::optional<FunctionIndex> call_target_function(const AnalysisData& data, const SyntaxNode& call,
                                                  ScopeIndex scope) {
  const std::vector<std::string> names = callee_names(call);
  if (names.empty()) return std::nullopt;
  std::optional<RootVersion> root = root_version(data, names.front(), scope);
  if (!root) return std::nullopt;
  if (names.size() == 1) return root_function(data, *root);

  const std::span<const std::string> rest(names.begin() + 1, names.end());
  if (root->version) {
    std::optional<TableIndex> own;
    if (!root->symbol.is_global()) {
      if (root->version->source) own = table_of_expr(data, *root->version->source, kTableBudget);
    } else if (root->version->resolved && root->version->resolved->is(core::TypeKind::Table)) {
      own = root->version->resolved->table_index();
    }
    if (own)
      if (std::optional<FunctionIndex> f = walk_field_functions(data, *own, rest)) return f;
  }
  // The file's class map is layered over the store's: a file entry hides the store's.
  if (const TableIndex* cls = data.classes.get(names.front()))
    if (std::optional<FunctionIndex> f = walk_field_functions(data, *cls, rest)) return f;
  return namespace_function(data, names);
}

// When the normal lookup fails for a method call such as `unit:IsA(...)`, the method name alone
// can identify the function, provided only one narrowing function goes by it. The receiver must be
// a plain name whose symbol has at least one version.
std::optional<FunctionIndex> narrowing_call_target(const AnalysisData& data, const SyntaxNode& call,
                                                   ScopeIndex scope) {
  if (std::optional<FunctionIndex> f = call_target_function(data, call, scope)) return f;
  if (call.kind() != SyntaxKind::MethodCall) return std::nullopt;
  const std::vector<std::string> names = callee_names(call);
  if (names.size() != 2) return std::nullopt;
  std::optional<RootVersion> receiver = root_version(data, names.front(), scope);
  if (!receiver || data.symbol(receiver->symbol).versions.empty()) return std::nullopt;

  const std::string& method = names.back();
  std::optional<FunctionIndex> candidate;
  if (data.shared) {
    const NameAnswer<FunctionIndex> indexed = data.store().narrowing_method(method);
    // Ambiguity in the store is final: a match among the local classes could not settle it.
    if (indexed.ambiguous()) return std::nullopt;
    if (indexed.has_value()) candidate = indexed.value;
  }
  // Local classes must agree with each other and with the store's candidate. If two classes share
  // function 5 under this method name, 5 is the answer; if they hold 5 and 9, there is none.
  // Methods that do not narrow are skipped and cannot cause a conflict.
  for (const auto& [class_name, entry] : data.classes.overlay()) {
    if (!entry) continue;
    const FieldInfo* field = data.table(*entry).fields.find(method);
    if (!field) continue;
    std::optional<FunctionIndex> f = literal_function_of(data, field->value_expr);
    if (!f || !narrows_classes(data.function(*f))) continue;
    if (!candidate) candidate = f;
    else if (*candidate != *f) return std::nullopt;
  }
  return candidate;
}

// Uses the narrower literal lookup, not call_target_function, so a function found only through a
// class map or the namespace supplies no guard. An empty guard is reported as none.
std::optional<core::FlavorSet> callee_flavor_guard(const AnalysisData& data, const SyntaxNode& call,
                                                   ScopeIndex scope) {
  const std::vector<std::string> names = callee_names(call);
  if (names.empty()) return std::nullopt;
  std::optional<RootVersion> root = root_version(data, names.front(), scope);
  if (!root) return std::nullopt;
  std::optional<FunctionIndex> f =
      names.size() == 1 ? root_function(data, *root)
                        : literal_path_function(data, *root, std::span<const std::string>(names).subspan(1));
  if (!f) return std::nullopt;
  const core::FlavorSet guard = data.function(*f).flavor_guard;
  if (guard.empty()) return std::nullopt;
  return guard;
}

// Reads the flag from the symbol for a single name and from the last field for a longer path. Zero
// means no flag, so callers never receive an empty set.
std::optional<core::FlavorSet> path_flavor_flag(const AnalysisData& data, const SyntaxNode& var, ScopeIndex scope) {
  const std::vector<std::string> names = var_names(var);
  if (names.empty()) return std::nullopt;
  std::optional<RootVersion> root = root_version(data, names.front(), scope);
  if (!root) return std::nullopt;
  std::uint8_t flag = 0;
  if (names.size() == 1) {
    flag = data.symbol(root->symbol).flag_a;
  } else {
    if (!root->version) return std::nullopt;
    std::optional<TableIndex> table;
    if (!root->symbol.is_global()) {
      if (root->version->source) table = expr_table_id(data, *root->version->source, false);
    } else if (root->version->resolved && root->version->resolved->is(core::TypeKind::Table)) {
      table = root->version->resolved->table_index();
    }
    // Steps through the middle names only; a missing field or a value that is no literal table
    // clears table, which stops the loop and gives no result.
    for (std::size_t i = 1; table && i + 1 < names.size(); ++i) {
      const FieldInfo* field = find_field(data, *table, names[i]);
      table = field ? literal_table_of(data, field->value_expr) : std::nullopt;
    }
    if (!table) return std::nullopt;
    const FieldInfo* last = find_field(data, *table, names.back());
    if (!last) return std::nullopt;
    flag = last->flag_c;
  }
  if (flag == 0) return std::nullopt;
  return core::FlavorSet(flag);
}

}  // namespace orvane::engine::analysis::narrowing
