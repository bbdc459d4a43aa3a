// The sources of a value that may be nil behind a type that does not say so; each
// check walks the view wrappers (same-as, non-nil, truthy, falsy, class narrowing) first.
#include "engine/diagnostics/expr_may_be_nil.hpp"

#include <algorithm>
#include <vector>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/display_memo.hpp"
#include "engine/analysis/type_table_refs.hpp"
#include "engine/diagnostics/type_relations.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::diagnostics {

namespace {

using analysis::Expr;
using analysis::ExprId;
using analysis::FileAnalysis;
using analysis::TableIndex;
using core::TypeKind;
using core::ValueType;

// How far a local reassigned from itself is followed back.
constexpr int kMaxReassignSteps = 16;

// The receiver's display type without Secret, CaseInsensitive and alias wrappers.
std::optional<ValueType> receiver_type(const FileAnalysis& file, ExprId receiver) {
  std::optional<ValueType> type = analysis::queries::expr_display_type(file, receiver);
  // The new value is built before the assignment replaces the old one, so an unwrapped() result
  // that refers into the old value is read in time.
  if (type) type = ValueType(type->unwrapped());
  return type;
}

// Tests only the expression it is given, so callers strip the wrappers first. A receiver without a
// known type answers false rather than guessing.
bool optional_field_read(const FileAnalysis& file, ExprId e) {
  const auto* access = file.expr(e).as<Expr::FieldAccess>();
  if (!access) return false;
  const std::optional<ValueType> type = receiver_type(file, access->receiver);
  return type && analysis::type_field_is_optional(file, access->name, *type);
}

// A local declared `---@type T!`: its type says non-nil only because the author said so.
bool non_nil_assertion(const FileAnalysis& file, ExprId e) {
  // Strips the wrappers itself, so it answers the same for a raw or a stripped id. The set is
  // keyed by symbol alone, so the assertion holds for every version of the local.
  const auto* ref = file.expr(walk_wrappers(file, e)).as<Expr::SymbolRef>();
  return ref && file.ir.non_nil_locals.contains(ref->symbol);
}

bool flagged_version(const FileAnalysis& /*file*/, ExprId /*e*/) {
  // The IR build flags no version.
  return false;
}

// Whether reading `name` on `type` lacks the backing of the table's own typed declaration. A type
// that is neither a union, an intersection, a shape nor a table answers false.
bool field_unreliable_on(const FileAnalysis& file, const ValueType& type, const std::string& name) {
  const ValueType& t = type.unwrapped();
  // One doubtful member is enough: if A declares a typed field of its own and B has other fields
  // but not this one, A answers false, B answers true, and so does the union.
  if (t.is(TypeKind::Union) || t.is(TypeKind::Intersection))
    return std::any_of(t.members().begin(), t.members().end(),
                       [&](const ValueType& m) { return field_unreliable_on(file, m, name); });
  // A field listed in a shape counts as unreliable; a name the shape does not list answers false
  // here.
  if (t.is(TypeKind::TableShape)) {
    const auto& fields = t.table_shape().fields;
    return std::any_of(fields.begin(), fields.end(), [&](const core::TableShapeField& f) { return f.name == name; });
  }
  const std::optional<TableIndex> id = t.table_index();
  if (!id) return false;
  const analysis::TableInfo& table = file.table(*id);
  // A table with no name or no recorded fields has no declaration to rely on, so each name asked
  // of it is unreliable.
  if (!table.name || table.fields.empty()) return true;
  // The lookup covers this table only, so a field declared just on a parent has no entry here and
  // counts as unreliable too.
  const analysis::FieldInfo* own = table.fields.find(name);
  if (!own || !own->ty || own->weak) return true;
  // An own entry can be the parent's declaration seen again: an equal name_range means the same
  // place in the source, so it is treated as inherited. A field declared anew in this table has a
  // range of its own and stays reliable.
  for (const TableIndex parent : table.parents) {
    const analysis::FieldInfo* inherited = analysis::find_field(file, parent, name);
    if (inherited && inherited->ty && inherited->name_range == own->name_range) return true;
  }
  return false;
}

bool unguaranteed_field_read(const FileAnalysis& file, ExprId e) {
  const auto* access = file.expr(e).as<Expr::FieldAccess>();
  if (!access) return false;
  const std::optional<ValueType> type = receiver_type(file, access->receiver);
  return type && field_unreliable_on(file, *type, access->name);
}

// A key that names a declared field is a field read and not a map lookup, so it answers false;
// otherwise the index signature decides. With a signature and a field `hp`, `t["hp"]` gives false
// and `t["mp"]` gives true.
bool map_lookup_may_miss(const FileAnalysis& file, ExprId e) {
  const auto* index = file.expr(e).as<Expr::BracketIndex>();
  if (!index) return false;
  const std::optional<ValueType> type = receiver_type(file, index->receiver);
  if (!type) return false;
  if (const auto it = file.string_values.find(index->key); it != file.string_values.end()) {
    const std::string& key = it->second;
    // A union or intersection is asked as a whole through type_has_field; the next test handles a
    // type that is a single table.
    if ((type->is(TypeKind::Union) || type->is(TypeKind::Intersection)) &&
        analysis::type_has_field(file, key, *type))
      return false;
    if (const std::optional<TableIndex> id = type->table_index(); id && analysis::find_field(file, *id, key))
      return false;
  }
  return type_has_index_signature(file, *type);
}

// Recognises a generic function that takes `T[]` and returns `T`, such as one picking an element
// from a list: its declared result is `T`, yet an empty list has no element to give.
bool generic_array_element(const FileAnalysis& file, ExprId e) {
  const auto* call = file.expr(e).as<Expr::Call>();
  if (!call) return false;
  std::optional<ValueType> callee = analysis::queries::expr_display_type(file, call->callee);
  if (!callee) return false;
  const ValueType& unwrapped = callee->unwrapped();
  const std::optional<analysis::FunctionIndex> id = unwrapped.is(TypeKind::Function) ? unwrapped.function_index()
                                                                                      : std::nullopt;
  if (!id) return false;
  const analysis::Function& function = file.function(*id);
  // result_index counts from 0 and selects which return annotation belongs to this value. With one
  // annotation, the second result has index 1 and is rejected here.
  if (call->result_index >= function.return_annotations_raw.size()) return false;
  const std::string* name = function.return_annotations_raw[call->result_index].simple_text();
  if (!name) return false;
  if (std::none_of(function.generics.begin(), function.generics.end(),
                   [&](const analysis::GenericParam& g) { return g.name == *name; }))
    return false;
  // The array must be the parameter's whole annotation and hold the bare generic name; an array
  // nested in another annotation does not match.
  return std::any_of(function.param_annotations.begin(), function.param_annotations.end(),
                     [&](const annotations::AnnotationType& param) {
                       const auto* array = param.as<annotations::ty::Array>();
                       return array && array->inner->is_simple(*name);
                     });
}

// Finds the function that lists the symbol among its arguments, by a scan over the file's
// functions; the first match decides. Locals that are not parameters fall through to false.
bool unannotated_parameter(const FileAnalysis& file, ExprId e) {
  const auto* ref = file.expr(e).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return false;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const analysis::Function& function = file.functions[i];
    const auto it = std::find(function.args.begin(), function.args.end(), ref->symbol);
    if (it == function.args.end()) continue;
    const auto position = static_cast<std::size_t>(it - function.args.begin());
    // There may be fewer annotations than arguments. For the second of two arguments with one
    // annotation, position 1 is not below size 1, so the parameter counts as unannotated.
    if (position >= function.param_annotations.size()) return true;
    return function.param_annotations[position].is_simple("");
  }
  return false;
}

// A global with a recorded flavor set exists only in those flavors, so it may be nil elsewhere. An
// empty set means no recorded limit and answers false.
bool flavor_limited_global(const FileAnalysis& file, ExprId e) {
  const auto* ref = file.expr(e).as<Expr::SymbolRef>();
  if (!ref || !ref->symbol.is_global()) return false;
  const core::FlavorSet symbol_flavors(file.symbol(ref->symbol).flag_b);
  if (symbol_flavors.empty()) return false;
  // The file's own flavors win over the configured ones. If both are empty the target is unknown,
  // and a limited global is then taken as possibly nil.
  const core::FlavorSet file_flavors = file.file_flavors.empty() ? file.configured_flavors : file.file_flavors;
  return file_flavors.empty() || !symbol_flavors.contains(file_flavors);
}

// Turns the parent links around, since a table records its parents but not its children. Built on
// the first question and kept with the file, so later calls only look it up.
const analysis::DerivedTables& derived_tables(const FileAnalysis& file) {
  return file.derived_tables.get_or_init([&] {
    analysis::DerivedTables derived;
    for (std::size_t i = 0; i < file.tables.size(); ++i)
      for (const TableIndex parent : file.tables[i].parents) derived[parent].push_back(TableIndex(i));
    return derived;
  });
}

// A call through a base type may run a derived table's method, whose result the receiver's type
// does not describe. So a function of the same name anywhere below the receiver's tables makes the
// result doubtful.
bool overridden_method_call(const FileAnalysis& file, ExprId e) {
  const auto* call = file.expr(e).as<Expr::Call>();
  if (!call) return false;
  const auto* method = file.expr(walk_wrappers(file, call->callee)).as<Expr::FieldAccess>();
  if (!method) return false;
  std::optional<ValueType> receiver_fresh;
  // The returned reference may point at receiver_fresh, which therefore has to stay alive as long
  // as `receiver` is used.
  const std::optional<ValueType>& receiver = analysis::queries::expr_display_type_view(file, method->receiver, receiver_fresh);
  if (!receiver) return false;
  std::vector<TableIndex> roots;
  analysis::collect_type_table_refs(*receiver, roots);
  // std::unique removes only neighbouring duplicates, hence the sort; each root is then walked
  // once.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  const analysis::DerivedTables& derived = derived_tables(file);
  for (const TableIndex root : roots) {
    // Starting with the root in the set ends the walk when parent links form a cycle, and a child
    // reached by two paths is searched once.
    analysis::IdSet<TableIndex> visited{root};
    std::vector<TableIndex> stack{root};
    while (!stack.empty()) {
      const TableIndex current = stack.back();
      stack.pop_back();
      const auto it = derived.find(current);
      if (it == derived.end()) continue;
      for (const TableIndex child : it->second) {
        if (!visited.insert(child).second) continue;
        // Only children are tested, so the root's own definition is no override.
        if (const analysis::FieldInfo* field = file.table(child).fields.find(method->name)) {
          if (field->ty && type_contains_function(*field->ty)) return true;
          // A field whose type is absent or shows no function still counts when a function literal
          // was assigned to it.
          if (file.expr(field->value_expr).as<Expr::FunctionLiteral>()) return true;
        }
        stack.push_back(child);
      }
    }
  }
  return false;
}

// A local's value followed back through reassignments from itself, then judged by the
// checks that need no further walk.
bool local_value_may_be_nil(const FileAnalysis& file, ExprId e) {
  const auto* ref = file.expr(e).as<Expr::SymbolRef>();
  if (!ref || ref->symbol.is_global()) return false;
  const auto& versions = file.symbol(ref->symbol).versions;
  // A version with no recorded source gives nothing to follow, so it answers false here.
  if (ref->version >= versions.size() || !versions[ref->version].source) return false;
  ExprId d = *versions[ref->version].source;
  // With version 2 set from version 1 and version 1 set from `t.a`, d moves from the reference to
  // the read of `t.a`, which is then judged. If an earlier version has no source, d stays that
  // reference, which the parameter and assertion checks can still judge.
  for (int step = 0; step < kMaxReassignSteps; ++step) {
    const auto* again = file.expr(d).as<Expr::SymbolRef>();
    if (!again || again->symbol != ref->symbol) break;
    if (flagged_version(file, d)) return true;
    if (again->version >= versions.size() || !versions[again->version].source) break;
    d = *versions[again->version].source;
  }
  d = walk_wrappers(file, d);
  // Neither this function nor logical_may_be_nil is among these checks, so locals assigned from
  // one another cannot cause endless recursion.
  return optional_field_read(file, d) || non_nil_assertion(file, d) || flagged_version(file, d) ||
         unguaranteed_field_read(file, d) || map_lookup_may_miss(file, d) || unannotated_parameter(file, d);
}

bool may_be_nil(MayBeNilMemo& memo, const FileAnalysis& file, ExprId expr);

bool logical_may_be_nil(MayBeNilMemo& memo, const FileAnalysis& file, ExprId e) {
  // Only binary expressions are stored, so a miss says nothing about the kind of `e`.
  if (const auto it = memo.find(e); it != memo.end()) return it->second;
  const auto* binary = file.expr(e).as<Expr::Binary>();
  if (!binary) return false;
  bool answer = false;
  if (binary->op == analysis::OperatorCode::And) {
    // `a and b` yields `a` when that is falsy and `b` otherwise, so nil can come from either side.
    answer = may_be_nil(memo, file, binary->rhs) || may_be_nil(memo, file, binary->lhs);
  } else if (binary->op == analysis::OperatorCode::Or) {
    // The right side is the result whenever the left is falsy, so a doubtful right side settles
    // the answer without looking at the left.
    if (may_be_nil(memo, file, binary->rhs)) {
      answer = true;
    } else if (may_be_nil(memo, file, binary->lhs)) {
      std::optional<ValueType> right_fresh;
      const std::optional<ValueType>& right = analysis::queries::expr_display_type_view(file, binary->rhs, right_fresh);
      // Here the left may be nil and the right then supplies the value. In `t.n or 0` the right is
      // a number, truthy in Lua, so the answer is false; a right side of unknown type leaves it
      // true.
      answer = !(right && right->is_always_truthy());
    }
  }
  memo.emplace(e, answer);
  return answer;
}

// Strips the wrappers once for all the checks, which match on the kind of the expression beneath.
// Nested `and`/`or` recurse through here, so the stack is grown for deep input.
bool may_be_nil(MayBeNilMemo& memo, const FileAnalysis& file, ExprId expr) {
  return platform::grow_stack([&] {
    const ExprId e = walk_wrappers(file, expr);
    return optional_field_read(file, e) || non_nil_assertion(file, e) || unguaranteed_field_read(file, e) ||
           map_lookup_may_miss(file, e) || generic_array_element(file, e) || unannotated_parameter(file, e) ||
           flagged_version(file, e) || local_value_may_be_nil(file, e) || flavor_limited_global(file, e) ||
           overridden_method_call(file, e) || logical_may_be_nil(memo, file, e);
  });
}

}  // namespace

ExprId walk_wrappers(const FileAnalysis& file, ExprId id) {
  // A wrapper cycle cannot come from the lowering; the bound only keeps bad input finite.
  for (std::size_t steps = 0; steps <= file.exprs.size() + 1; ++steps) {
    const Expr& e = file.expr(id);
    if (const auto* same = e.as<Expr::SameAs>()) id = same->inner;
    else if (const auto* non_nil = e.as<Expr::NonNilView>()) id = non_nil->inner;
    else if (const auto* truthy = e.as<Expr::TruthyView>()) id = truthy->inner;
    else if (const auto* falsy = e.as<Expr::FalsyView>()) id = falsy->inner;
    else if (const auto* narrow = e.as<Expr::ClassNarrow>()) id = narrow->inner;
    else return id;
  }
  // Reached only in a wrapper cycle, with an id that is still a wrapper and so matches none of the
  // checks' kinds.
  return id;
}

// The memo is keyed by ExprId alone, so one memo must serve one file, and only while its analysis
// stays unchanged.
bool expr_may_be_nil_cached(MayBeNilMemo& memo, const FileAnalysis& file, ExprId expr) {
  return may_be_nil(memo, file, expr);
}

bool expr_may_be_nil(const FileAnalysis& file, ExprId expr) {
  MayBeNilMemo memo;
  return may_be_nil(memo, file, expr);
}

}  // namespace orvane::engine::diagnostics
