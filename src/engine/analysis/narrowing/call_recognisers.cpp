// Recognisers of calls and tests that tell tables apart: class tests of narrowing
// functions, method type splits of names and field paths, and the field-path split.
#include "engine/analysis/expr_queries.hpp"
#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/narrowing/call_facts.hpp"
#include "engine/analysis/narrowing/callee_names.hpp"
#include "engine/analysis/narrowing/syntax_scans.hpp"

namespace orvane::engine::analysis::narrowing {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// A call without an argument list yields an empty vector, so callers only need to check an index
// against its size.
std::vector<AstExpr> call_argument_expressions(const SyntaxNode& call) {
  std::optional<SyntaxNode> args = call.call_arguments();
  return args ? args->child_expressions() : std::vector<AstExpr>{};
}

// The class name an argument spells: a known class's name, or a string's raw text
// without its quotes.
std::optional<std::string> class_name_argument(const AnalysisData& data, const AstExpr& arg) {
  const SyntaxNode node = arg.node();
  if (arg.kind() == AstExpr::Kind::Var) {
    // The static path must be exactly one name: `Frame` can pass, while `ns.Frame` has two
    // segments and a computed key gives an empty path, so both are refused.
    const std::vector<std::string> names = var_names(node);
    if (names.size() != 1) return std::nullopt;
    // The local class map is asked first and the store only when shared data exists. A variable
    // that names no known class is refused rather than taken as a class name.
    const bool known = data.classes.get(names.front()) != nullptr ||
                       (data.shared && data.store().classes.contains(names.front()));
    if (!known) return std::nullopt;
    return names.front();
  }
  if (arg.kind() == AstExpr::Kind::Literal && node.has_child_of_kind(SyntaxKind::String)) {
    std::string_view text = node.text();
    while (!text.empty() && (text.front() == '"' || text.front() == '\'')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    return std::string(text);
  }
  return std::nullopt;
}

// The literal value the method's first declared return has, or none.
std::optional<bool> method_literal_result(const AnalysisData& data, TableIndex table, const std::string& method) {
  // The answer comes from the first return annotation, not from the function's body. The field
  // must hold a function literal; a constant of function type, which literal_function_of accepts,
  // gives no answer here.
  const FieldInfo* field = find_field(data, table, method);
  if (!field) return std::nullopt;
  const auto* literal = data.expr(field->value_expr).as<Expr::FunctionLiteral>();
  if (!literal) return std::nullopt;
  const Function& function = data.function(literal->function);
  if (function.return_annotations.empty()) return std::nullopt;
  const core::ValueType& first = function.return_annotations.front();
  if (!first.is(core::TypeKind::Boolean)) return std::nullopt;
  return first.boolean_value();
}

core::ValueType union_of_tables(const std::vector<TableIndex>& tables) {
  std::vector<core::ValueType> members;
  members.reserve(tables.size());
  for (TableIndex t : tables) members.push_back(core::ValueType::table(t));
  return core::ValueType::union_of(std::move(members));
}

// Sorts each table by the literal its method returns; false when one does not qualify.
bool split_by_method(const AnalysisData& data, const std::vector<TableIndex>& tables, const std::string& method,
                     std::vector<TableIndex>& when_true, std::vector<TableIndex>& when_false) {
  // On false the output vectors may already hold the tables sorted before the failing one, so the
  // caller must discard them.
  for (TableIndex t : tables) {
    std::optional<bool> result = method_literal_result(data, t, method);
    if (!result) return false;
    (*result ? when_true : when_false).push_back(t);
  }
  return true;
}

// Checks the type itself and the direct members of a union; it does not descend into nested
// members.
bool has_nil(const core::ValueType& type) {
  if (type.is(core::TypeKind::Nil)) return true;
  if (!type.is(core::TypeKind::Union)) return false;
  for (const core::ValueType& member : type.members())
    if (member.is(core::TypeKind::Nil)) return true;
  return false;
}

}  // namespace

// Two kinds of narrowing function are handled. One carries a fixed class name in
// type_narrows_class, so only the subject is read from the call. The other gives argument
// positions in type_narrows, and both subject and class are read through them. The fixed name wins
// when both are set.
std::optional<ClassTest> class_test_of_call(const AnalysisData& data, const SyntaxNode& call, ScopeIndex scope) {
  std::optional<FunctionIndex> f = narrowing_call_target(data, call, scope);
  if (!f) return std::nullopt;
  const Function& function = data.function(*f);
  if (function.type_narrows_class) {
    std::string class_name = *function.type_narrows_class;
    std::optional<FactTarget> subject = first_argument_target(data, scope, call);
    if (!subject) return std::nullopt;
    return ClassTest{std::move(*subject), std::move(class_name)};
  }
  if (!function.type_narrows) return std::nullopt;
  const TypeNarrows narrows = *function.type_narrows;
  // Positions count from 1, and 0 means that no argument names the class. This check must come
  // before the subtraction below, which would turn 0 into a huge index.
  if (narrows.class_name == 0) return std::nullopt;
  const std::vector<AstExpr> args = call_argument_expressions(call);
  const bool method_call = call.kind() == SyntaxKind::MethodCall;
  std::uint64_t class_index = narrows.class_name - 1;
  // Subject 0 stands for the receiver. In `x:IsA("Foo")` it lies outside the argument list, so
  // class position 1 reads args[0]; in `T.IsA(x, "Foo")` it is written as the first argument,
  // which moves the same position to args[1].
  if (narrows.subject == 0 && !method_call) ++class_index;
  if (class_index >= args.size()) return std::nullopt;
  std::optional<std::string> class_name = class_name_argument(data, args[class_index]);
  if (!class_name) return std::nullopt;
  // A subject position of 2 reads args[1]; a position past the argument list leaves the subject
  // empty and the test is dropped.
  std::optional<FactTarget> subject;
  if (narrows.subject == 0) subject = first_argument_target(data, scope, call);
  else if (narrows.subject - 1 < args.size()) subject = access_chain_target(data, scope, args[narrows.subject - 1]);
  if (!subject) return std::nullopt;
  return ClassTest{std::move(*subject), std::move(*class_name)};
}

// Narrows the root name by a method test at the end of its path. Each table the root can be is
// walked along the middle names, and the start table, not the one reached, goes to the side its
// method's result picks. For `x.info:IsPet()`, if the method yields true through A and false
// through B, x is A when the call is true and B when it is false.
std::optional<TypeSplit> type_split_of_name(const AnalysisData& data, const SyntaxNode& call, ScopeIndex scope) {
  const std::vector<std::string> names = callee_names(call);
  if (names.size() < 2) return std::nullopt;
  std::optional<RootVersion> root = root_version(data, names.front(), scope);
  if (!root || !root->version || !root->version->source) return std::nullopt;
  const std::vector<TableIndex> tables = expr_table_set(data, *root->version->source, 0);
  if (tables.size() < 2) return std::nullopt;

  std::vector<TableIndex> when_true;
  std::vector<TableIndex> when_false;
  for (TableIndex start : tables) {
    std::optional<TableIndex> table = start;
    // Covers the names between root and method. With two names the loop body never runs, and the
    // method is looked up on the start table itself.
    for (std::size_t i = 1; table && i + 1 < names.size(); ++i) {
      const FieldInfo* field = find_field(data, *table, names[i]);
      table = field ? literal_table_of(data, field->value_expr) : std::nullopt;
    }
    // One candidate that cannot be walked voids the whole split, because its side would be
    // unknown.
    if (!table) return std::nullopt;
    std::optional<bool> result = method_literal_result(data, *table, names.back());
    if (!result) return std::nullopt;
    (*result ? when_true : when_false).push_back(start);
  }
  // If all candidates answer alike, the call tells nothing about the root.
  if (when_true.empty() || when_false.empty()) return std::nullopt;
  return TypeSplit{root->symbol, {}, union_of_tables(when_true), union_of_tables(when_false)};
}

// Narrows a field path instead of the root: the root must be one known table, and the candidates
// come from the declared union type of the last field before the method. For
// `self.owner.unit:IsPet()` the path is owner, unit; owner is walked as a table and the members of
// unit's union are sorted by the result of IsPet.
std::optional<TypeSplit> type_split_of_path(const AnalysisData& data, const SyntaxNode& call, ScopeIndex scope) {
  const std::vector<std::string> names = callee_names(call);
  // Root, one field and the method are the minimum, so path below has at least one entry and
  // path.back() is valid.
  if (names.size() < 3) return std::nullopt;
  std::optional<RootVersion> root = root_version(data, names.front(), scope);
  if (!root) return std::nullopt;
  std::optional<TableIndex> table = name_table_id(data, names.front(), scope);
  if (!table) return std::nullopt;
  const std::vector<std::string> path(names.begin() + 1, names.end() - 1);
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const FieldInfo* field = find_field(data, *table, path[i]);
    if (!field) return std::nullopt;
    std::optional<TableIndex> next = literal_table_of(data, field->value_expr);
    // The declared type is only a fallback for a value that is no literal table, and it must be a
    // single table, since a union would leave the next step open.
    if (!next && field->ty && field->ty->is(core::TypeKind::Table)) next = field->ty->table_index();
    if (!next) return std::nullopt;
    table = next;
  }
  const FieldInfo* last = find_field(data, *table, path.back());
  if (!last || !last->ty || !last->ty->is(core::TypeKind::Union)) return std::nullopt;
  std::vector<TableIndex> members;
  indexed_tables_of(*last->ty, members);
  if (members.size() < 2) return std::nullopt;

  std::vector<TableIndex> when_true;
  std::vector<TableIndex> when_false;
  if (!split_by_method(data, members, names.back(), when_true, when_false)) return std::nullopt;
  if (when_true.empty() || when_false.empty()) return std::nullopt;
  return TypeSplit{root->symbol, path, union_of_tables(when_true), union_of_tables(when_false)};
}

// Narrows the root by whether one of its fields is set, as in a condition on `x.pet`. Only paths
// of exactly two names are split.
std::optional<TypeSplit> field_path_split(const AnalysisData& data, std::span<const std::string> names,
                                          std::size_t count, ScopeIndex scope) {
  if (count != 2 || names.size() < 2) return std::nullopt;
  std::optional<RootVersion> root = root_version(data, names[0], scope);
  if (!root || !root->version || !root->version->source) return std::nullopt;
  const std::vector<TableIndex> tables = expr_table_set(data, *root->version->source, 0);
  if (tables.size() < 2) return std::nullopt;

  std::vector<TableIndex> present;
  std::vector<TableIndex> maybe_nil;
  std::vector<TableIndex> absent;
  // Example: A has the field, B types it as possibly nil and C lacks it. A truthy test leaves A or
  // B, a falsy one B or C, so B belongs to both sides. A field without a type counts as present.
  for (TableIndex t : tables) {
    const FieldInfo* field = find_field(data, t, names[1]);
    if (!field) absent.push_back(t);
    else if (field->ty && has_nil(*field->ty)) maybe_nil.push_back(t);
    else present.push_back(t);
  }
  std::vector<TableIndex> when_true = present;
  when_true.insert(when_true.end(), maybe_nil.begin(), maybe_nil.end());
  std::vector<TableIndex> when_false = maybe_nil;
  when_false.insert(when_false.end(), absent.begin(), absent.end());
  // A split is useful only if both sides are non-empty and differ. When every table is in
  // maybe_nil, both sides would be the same set.
  if (when_true.empty() || when_false.empty() || (present.empty() && absent.empty())) return std::nullopt;
  return TypeSplit{root->symbol, {}, union_of_tables(when_true), union_of_tables(when_false)};
}

}  // namespace orvane::engine::analysis::narrowing
