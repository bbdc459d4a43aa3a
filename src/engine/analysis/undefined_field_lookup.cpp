// Candidate tables, field existence and strictness of a field read's receiver.
#include "engine/analysis/undefined_field_lookup.hpp"

#include <algorithm>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/analysis/type_table_refs.hpp"

namespace orvane::engine::analysis {

using core::TypeKind;
using core::ValueType;

namespace {

// Steps through the views narrowing leaves around a value; `deep` also passes the
// type-narrowing wrappers and an overload's callee.
ExprId through_views(const AnalysisData& data, ExprId e, bool deep) {
  // Wrapper chains never loop, but a bound keeps a malformed table from hanging the walk.
  for (std::size_t step = 0; step <= data.exprs.size() + 64; ++step) {
    const Expr& node = data.expr(e);
    if (const auto* s = node.as<Expr::SameAs>()) e = s->inner;
    else if (const auto* n = node.as<Expr::NonNilView>()) e = n->inner;
    else if (const auto* t = node.as<Expr::TruthyView>()) e = t->inner;
    else if (const auto* f = node.as<Expr::FalsyView>()) e = f->inner;
    else if (const auto* c = node.as<Expr::ClassNarrow>()) e = c->inner;
    else if (!deep) return e;
    else if (const auto* w = node.as<Expr::WidenWith>()) e = w->inner;
    else if (const auto* x = node.as<Expr::NarrowExcludeType>()) e = x->inner;
    else if (const auto* b = node.as<Expr::NarrowByType>()) e = b->inner;
    else if (const auto* o = node.as<Expr::OverloadReturn>()) e = o->callee;
    else return e;
  }
  // Reached when the step bound runs out: the caller then works with whichever view the walk had
  // got to.
  return e;
}

// The first call scans the file's expressions and keeps the callee of each call; later calls are a
// set lookup. The cache is not refreshed, so one `callees` must stay with one `data` whose calls
// do not change in between.
bool is_callee(const AnalysisData& data, ExprId access, CalleeSetCache& callees) {
  if (!callees) {
    callees.emplace();
    for (std::size_t i = 0; i < data.exprs.size(); ++i)
      if (const auto* call = data.exprs[i].as<Expr::Call>()) callees->insert(call->callee);
  }
  return callees->contains(access);
}

// Peels nested aliases one by one. The result refers into `type` itself, so it lives no longer
// than the argument.
const ValueType& through_aliases(const ValueType& type) {
  const ValueType* t = &type;
  while (t->is(TypeKind::OpaqueAlias)) t = &t->inner();
  return *t;
}

// One marked member is enough. The mark is looked up just for global table ids; a file's own table
// does not count even if it carries one.
bool stub_accepts_any_table(const AnalysisData& data, const ValueType& type) {
  for (const ValueType& member : type.members()) {
    const std::optional<TableIndex> id = member.is(TypeKind::Table) ? member.table_index() : std::nullopt;
    if (id && id->is_global() && data.table(*id).stub_mark) return true;
  }
  return false;
}

}  // namespace

// Recurses through intersections and stops at the first member that is not a table with an id; ids
// appended before that stay in `out`. A table with a key type is passed over without failing: for
// `A & B` where B alone has a key type, the result is true and `out` gains A.
bool collect_keyless_table_ids(const AnalysisData& data, const ValueType& type, std::vector<TableIndex>& out) {
  const ValueType& t = through_aliases(type);
  if (t.is(TypeKind::Intersection)) {
    for (const ValueType& member : t.members())
      if (!collect_keyless_table_ids(data, member, out)) return false;
    return true;
  }
  if (!t.is(TypeKind::Table)) return false;
  const std::optional<TableIndex> id = t.table_index();
  if (!id) return false;
  if (!data.table(*id).key_type) out.push_back(*id);
  return true;
}

// Each kind of receiver has its own test of whether its type is precise enough. Field existence
// and strictness are judged afterwards on the ids left in `out`, so a false here means the read
// can't be judged at all.
bool undefined_field_candidates_into(const AnalysisData& data, const ValueType& receiver_type, ExprId receiver,
                                     ExprId access, CalleeSetCache& callees, std::vector<TableIndex>& out) {
  out.clear();
  switch (receiver_type.kind()) {
    case TypeKind::String: {
      // The deep walk looks behind type narrowing and overload returns to where the string came
      // from. A string whose origin is, say, a plain call result ends here with false.
      const Expr& origin = data.expr(through_views(data, receiver, true));
      if (!origin.as<Expr::Constant>() && !origin.as<Expr::SymbolRef>() && !origin.as<Expr::Binary>()) return false;
      // Asked after the origin test because the first question costs a scan of all the file's
      // expressions. A field that is being called, as in `s.foo()`, gives no candidates.
      if (is_callee(data, access, callees)) return false;
      const std::optional<TableIndex> strings = string_methods_table(data, receiver_type);
      if (!strings) return false;
      out.push_back(*strings);
      return true;
    }
    case TypeKind::Table: {
      const std::optional<TableIndex> id = receiver_type.table_index();
      if (!id) return false;
      out.push_back(*id);
      return true;
    }
    case TypeKind::Union: {
      std::vector<TableIndex> scratch;
      for (const ValueType& member : receiver_type.members()) {
        if (member.is(TypeKind::TableShape)) return false;
        // This collection serves as a test: a union is given up when one of its intersections
        // holds something other than tables. The ids in `scratch` are thrown away, and the real
        // ones come from the walk over the whole union below.
        if (member.is(TypeKind::Intersection) && !collect_keyless_table_ids(data, member, scratch)) return false;
      }
      collect_type_table_refs(receiver_type, out);
      // Tested before the string tables are added, so the string methods table added below can't
      // by itself turn a union without table references into a judged one.
      if (out.empty()) return false;
      for (const ValueType& member : receiver_type.members())
        if (member.is(TypeKind::String)) collect_string_methods_tables(data, member, out);
      return true;
    }
    case TypeKind::Intersection: {
      // The shallow walk stops at type-narrowing wrappers, so a symbol seen through one of them
      // does not count as declared with this type. The receiver then needs a member that is a
      // marked global table.
      const Expr& origin = data.expr(through_views(data, receiver, false));
      const auto* ref = origin.as<Expr::SymbolRef>();
      const bool declared = ref && symbol_constant_type_matches(data, ref->symbol, receiver_type);
      if (!declared && !stub_accepts_any_table(data, receiver_type)) return false;
      return collect_keyless_table_ids(data, receiver_type, out);
    }
    default:
      return false;
  }
}

std::optional<std::vector<TableIndex>> undefined_field_candidates(const AnalysisData& data,
                                                                  const ValueType& receiver_type, ExprId receiver,
                                                                  ExprId access, CalleeSetCache& callees) {
  std::vector<TableIndex> out;
  if (!undefined_field_candidates_into(data, receiver_type, receiver, access, callees, out)) return std::nullopt;
  return out;
}

// Wrappers are peeled first, then a union admits the name if one of its members does. With the key
// type `"a" | "b"` the name `b` is admitted and `c` is not; a plain string member would admit
// both, and a number key admits neither.
bool key_type_admits_name(const ValueType& key_type, std::string_view name) {
  const ValueType* t = &key_type;
  while (t->is(TypeKind::OpaqueAlias) || t->is(TypeKind::Secret) || t->is(TypeKind::CaseInsensitive))
    t = &t->inner();
  switch (t->kind()) {
    case TypeKind::Any:
    case TypeKind::TypeVariable:
      return true;
    case TypeKind::String:
      return !t->is_string_literal() || *t->string_text() == name;
    case TypeKind::Union:
      return std::ranges::any_of(t->members(), [&](const ValueType& m) { return key_type_admits_name(m, name); });
    default:
      return false;
  }
}

// One candidate that has the name is enough, even if the others lack it. An empty list gives
// false.
bool field_exists_on_candidates(const AnalysisData& data, const std::vector<TableIndex>& candidates,
                                std::string_view name) {
  bool global_candidate = false;
  for (const TableIndex id : candidates) {
    if (find_field(data, id, name)) return true;
    const TableInfo& table = data.table(id);
    if (table.key_type && key_type_admits_name(*table.key_type, name)) return true;
    for (const TableIndex parent : table.parents)
      if (find_field(data, parent, name)) return true;
    // The global table is recognised by its id or by the name `_G`. It is only noted here, so that
    // the lookup of a global symbol runs once, after every candidate's own fields have failed.
    if (id == data.global_table || table.name == "_G") global_candidate = true;
  }
  return global_candidate && root_symbol_by_name(data, SymbolNameRef::name(name)).has_value();
}

// A name on one candidate decides for the whole list. Otherwise one closed table that has fields
// must be found: an unnamed closed table with field `x` is strict, while the same table without
// fields is not. An empty list is not strict.
bool candidates_are_strict(const AnalysisData& data, const std::vector<TableIndex>& candidates) {
  for (const TableIndex id : candidates)
    if (data.table(id).name) return true;
  for (const TableIndex id : candidates) {
    const TableInfo& table = data.table(id);
    if (table.closed && !table.fields.empty() && !table.key_type && !table.value_type) return true;
  }
  return false;
}

}  // namespace orvane::engine::analysis
