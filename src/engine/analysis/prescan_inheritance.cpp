// Class merging, imports and inheritance of the annotation prescan.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/annotation_lowering.hpp"
#include "engine/analysis/prescan_steps.hpp"
#include "engine/analysis/table_predicates.hpp"
#include "engine/annotations/generic_parents.hpp"
#include "engine/annotations/type_queries.hpp"

namespace orvane::engine::analysis::detail {

namespace ann = annotations;
using core::TypeKind;
using core::ValueType;

namespace {

std::vector<ann::GenericDecl> unconstrained(const std::vector<std::string>& names) {
  std::vector<ann::GenericDecl> scope;
  scope.reserve(names.size());
  for (const std::string& name : names) scope.push_back({name, std::nullopt});
  return scope;
}

// Copies the field under its name unless the table has one (copying only then); true when it did.
bool copy_field_if_absent(FieldMap& fields, const std::string& name, const FieldInfo& field) {
  if (fields.contains(name)) return false;
  fields.insert_or_assign(name, field);
  return true;
}

// A field whose declared annotation mentions one of the table's own generic parameters.
bool depends_on_generics(const FieldInfo& field, const TableInfo& owner) {
  // A field of type `T` in a class with parameter T depends on that parameter, which has no
  // meaning in a table that does not declare it. Callers therefore refuse to copy such a field as
  // a typed one. A field without an annotation counts as independent.
  return field.annotation && ann::contains_any_of(*field.annotation, owner.generic_params);
}

// A hash set has no fixed iteration order. Sorting gives the fields copied from it the same
// insertion order in each run.
std::vector<std::string> sorted(const std::unordered_set<std::string>& names) {
  std::vector<std::string> out(names.begin(), names.end());
  std::sort(out.begin(), out.end());
  return out;
}

// Typed fields declared by the other declarations of the name, each name taken once.
void share_typed_fields(AnalysisContext& ctx, const PrescanState& state, std::size_t i, const NameGroup& group) {
  const ann::ClassDeclaration& d = state.declaration(i);
  const TableIndex t = state.table_of(i);
  // The insert below overwrites, so without this set a later declaration would replace what an
  // earlier one gave. A name is marked only once it is copied: if declaration 1 has `x` untyped
  // and declaration 2 has it typed, declaration 0 still gets it from 2.
  StringSet taken;
  for (std::size_t other : group.positions) {
    if (other == i) continue;
    const TableIndex u = state.table_of(other);
    for (const std::string& name : sorted(state.declaration(other).declared_field_names)) {
      // A field that this declaration declares itself is never replaced by another declaration's
      // version.
      if (d.declared_field_names.contains(name) || taken.contains(name)) continue;
      const TableInfo& source = ctx.table(u);
      const FieldInfo* field = source.fields.find(name);
      if (!field || !field->ty || depends_on_generics(*field, source)) continue;
      taken.insert(name);
      FieldInfo copy = *field;
      ctx.table_mut(t).fields.insert_or_assign(name, std::move(copy));
      // The field now has a declared type from elsewhere, so it must no longer be treated as one
      // to infer.
      ctx.inferable_class_fields.erase({t, name});
    }
  }
}

// A table without declared fields takes everything another declaration of the name declares.
void adopt_declared_fields(AnalysisContext& ctx, PrescanState& state, std::size_t i, const NameGroup& group) {
  const TableIndex t = state.table_of(i);
  // The flag is tested once, before the loop sets it, so the table takes from every declaring
  // table of the name, not just the first. A table that has adopted becomes a source in turn. If
  // only declaration 1 of three has declared fields, 0 adopts from 1, then 2 adopts from 0 and
  // from 1, recording (0,1), (2,0) and (2,1).
  if (ctx.table(t).has_declared_fields) return;
  for (std::size_t other : group.positions) {
    const TableIndex u = state.table_of(other);
    if (other == i || !ctx.table(u).has_declared_fields) continue;
    const TableInfo& source = ctx.table(u);
    TableInfo& target = ctx.table_mut(t);
    // Only gaps are filled, so the table's own entries and those of earlier sources win.
    for (const auto& [name, field] : source.fields) copy_field_if_absent(target.fields, name, field);
    target.has_declared_fields = true;
    for (const std::string& name : source.declared_name_set) target.declared_name_set.insert(name);
    append_missing(target.parents, source.parents);
    state.adopted.emplace_back(i, other);
  }
}

}  // namespace

void merge_same_name_declarations(AnalysisContext& ctx, PrescanState& state) {
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const NameGroup& group = state.group_of(state.declaration(i).name);
    if (group.positions.size() < 2) continue;
    // Sharing comes first because it overwrites with typed fields. Adoption then fills the
    // remaining gaps, including fields that sharing refuses, such as untyped ones.
    share_typed_fields(ctx, state, i, group);
    adopt_declared_fields(ctx, state, i, group);
  }
}

void attach_call_signatures(AnalysisContext& ctx, const PrescanState& state) {
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.declaration(i);
    if (d.overloads.empty()) continue;
    std::vector<ann::GenericDecl> scope;
    for (const ann::GenericDoc& g : d.generics) scope.push_back({g.name, g.constraint});
    // Names without a documented generic join the scope unconstrained, after the documented ones.
    // Generics {T: string} with names {T, U} give the scope T: string, U.
    for (const std::string& name : d.generic_names) {
      const bool listed = std::any_of(scope.begin(), scope.end(), [&](const ann::GenericDecl& g) { return g.name == name; });
      if (!listed) scope.push_back({name, std::nullopt});
    }
    const ann::OverloadSig& signature = d.overloads.front();
    const ValueType lowered = lower_fun_annotation(ctx, signature.params, signature.returns, signature.is_vararg, scope);
    const std::optional<FunctionIndex> f = lowered.function_index();
    // An overload that does not lower to a function leaves the table's call signature untouched.
    if (lowered.kind() != TypeKind::Function || !f) continue;
    std::vector<std::string> names;
    names.reserve(scope.size());
    Function& function = ctx.function_mut(*f);
    // Whatever generics the lowering left on the function are replaced by the full scope in its
    // order. The constraints are kept as written in generic_constraints_raw, and the entries in
    // `generics` carry none.
    function.generics.clear();
    function.generic_constraints_raw.clear();
    for (const ann::GenericDecl& g : scope) {
      names.push_back(g.name);
      function.generics.push_back({g.name, std::nullopt});
      function.generic_constraints_raw.push_back({g.name, g.constraint});
    }
    // Projections are keyed by return position. If only the second return refers to a utility type
    // over one of these names, the map gets the single key 1.
    for (std::size_t r = 0; r < signature.returns.size(); ++r) {
      if (auto projection = ann::find_utility_reference(signature.returns[r], names)) {
        function.return_projections.insert_or_assign(r, std::move(*projection));
      }
    }
    ctx.table_mut(state.table_of(i)).call_signature = *f;
  }
}

void import_store_fields(AnalysisContext& ctx, const PrescanState& state) {
  const PreResolvedGlobals& store = ctx.store();
  auto store_class = [&](const std::string& name) -> std::optional<TableIndex> {
    auto it = store.classes.find(name);
    if (it == store.classes.end()) return std::nullopt;
    return it->second;
  };
  // Fields and parents of the store's class of the same name.
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.declaration(i);
    // This skips only the gap-filling pass for a class whose file fields take over; the typed pass
    // below still visits it.
    if (!d.declared_field_names.empty() && store.classes_replaced_by_file_fields.contains(d.name)) continue;
    const std::optional<TableIndex> u = store_class(d.name);
    if (!u) continue;
    const TableIndex t = state.table_of(i);
    const TableInfo& source = ctx.table(*u);
    TableInfo& target = ctx.table_mut(t);
    for (const auto& [name, field] : source.fields) {
      // Weak fields are of use only to a class that declares no fields of its own.
      if (target.has_declared_fields && field.weak) continue;
      // With neither type nor annotation, the value expression decides: a bare table constant is
      // left out unless field_declared_elsewhere_only accepts the field.
      if (!field.ty && !field.annotation) {
        const Expr::Constant* value = ctx.expr(field.value_expr).as<Expr::Constant>();
        if (value && value->type.kind() == TypeKind::Table && !field_declared_elsewhere_only(ctx, field)) continue;
      }
      copy_field_if_absent(target.fields, name, field);
    }
    append_missing(target.parents, source.parents);
  }
  // Typed fields the store declares for the class, unless a declaration of the file declares them.
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.declaration(i);
    const std::optional<TableIndex> u = store_class(d.name);
    auto declared = store.declared_class_fields.find(d.name);
    if (!u || declared == store.declared_class_fields.end()) continue;
    const NameGroup& group = state.group_of(d.name);
    const TableIndex t = state.table_of(i);
    const TableInfo& source = ctx.table(*u);
    for (const ann::FieldDoc& member : d.members) {
      // The group holds the field tags of all same-name declarations in the file, so a tag in any
      // of them blocks the store's version, not just one in this declaration.
      if (group.field_names.contains(member.name) || !declared->second.contains(member.name)) continue;
      const FieldInfo* field = source.fields.find(member.name);
      if (!field || !field->ty || depends_on_generics(*field, source)) continue;
      // A store type of `any` or plain table says too little to overwrite what the file already
      // has. Unlike the first pass, the insert below replaces an existing field.
      if (field->ty->kind() == TypeKind::Any || field->ty->is_plain_table()) continue;
      ctx.table_mut(t).fields.insert_or_assign(member.name, *field);
      ctx.inferable_class_fields.erase({t, member.name});
    }
  }
}

void derive_index_types(AnalysisContext& ctx, const PrescanState& state) {
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.declaration(i);
    const TableIndex t = state.table_of(i);
    const std::vector<ann::GenericDecl> scope = unconstrained(d.generic_names);
    for (const std::string& parent : d.parents) {
      // Only a parent with type arguments can supply index types here, so plain names are skipped
      // before parsing.
      if (parent.find('<') == std::string::npos) continue;
      const ann::AnnotationType parsed = ann::parse_annotation_type(parent);
      const auto* head = parsed.as<ann::ty::Parameterized>();
      if (!head) continue;
      std::optional<ValueType> key, value;
      // `table<string, number>` gives key string and value number directly. Any other head,
      // including `table` with a different number of arguments, is tried as a generic class whose
      // instance supplies the pair.
      if (head->name == "table" && head->args.size() == 2) {
        key = annotation_to_value_type(ctx, head->args[0], scope);
        value = annotation_to_value_type(ctx, head->args[1], scope);
      } else if (auto instance = instantiate_generic_class(ctx, head->name, head->args, scope)) {
        key = std::move(instance->key_type);
        value = std::move(instance->value_type);
      }
      // A half-known pair is dropped whole. A complete one overwrites what the table has, so the
      // last such parent in written order wins. The inheritance sweeps leave a table that has a
      // key type alone, so a pair set before them stays.
      if (!key || !value) continue;
      TableInfo& table = ctx.table_mut(t);
      table.key_type = std::move(key);
      table.value_type = std::move(value);
    }
  }
}

namespace {

// One parent edge of the sweeps, with how far the child has already read each of the parent's
// lists. Sweeps only append to these lists, so entries read once never need reading again.
struct ParentEdge {
  TableIndex child;
  TableIndex parent;
  // For fields, visibilities and paths the counter is the next position to read. For names it is
  // only the set's size at the last visit, since a changed size makes inherit_along walk the whole
  // set again.
  std::size_t fields = 0;
  std::size_t visibility = 0;
  std::size_t names = 0;
  std::size_t paths = 0;
};

// The parent edges in sweep order: declarations in file order, parent texts in written order.
std::vector<ParentEdge> parent_edges(const AnalysisContext& ctx, const PrescanState& state) {
  std::vector<ParentEdge> edges;
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.declaration(i);
    for (const std::string& text : d.parents) {
      // Parents are looked up by base name, without their type arguments. A text that does not
      // parse or names no known class gives no edge, so it plays no part in the sweeps.
      std::optional<ann::TypeHead> head = ann::parse_annotation_type_text(text);
      if (!head) continue;
      const TableIndex* parent = ctx.classes.get(head->base);
      // A class that is its own parent gains nothing from itself.
      if (parent && *parent != state.table_of(i)) edges.push_back({state.table_of(i), *parent});
    }
  }
  return edges;
}

// Copies what the child lacks from the parent's entries added since the last visit; the count of copies.
std::uint64_t inherit_along(AnalysisContext& ctx, ParentEdge& edge) {
  const TableInfo& parent = ctx.table(edge.parent);
  TableInfo& child = ctx.table_mut(edge.child);
  std::uint64_t copies = 0;
  // Reading resumes where this edge stopped. If the parent had 3 fields on the first visit and has
  // since inherited a fourth, only index 3 is read. Child and parent are never the same table, so
  // the list does not grow during the loop.
  for (std::size_t k = edge.fields; k < parent.fields.size(); ++k) {
    const auto& [name, field] = parent.fields.begin()[static_cast<std::ptrdiff_t>(k)];
    if (copy_field_if_absent(child.fields, name, field)) ++copies;
  }
  edge.fields = parent.fields.size();
  for (std::size_t k = edge.visibility; k < parent.field_visibility.size(); ++k) {
    const auto& [name, visibility] = parent.field_visibility.begin()[static_cast<std::ptrdiff_t>(k)];
    if (child.field_visibility.try_emplace(name, visibility).second) ++copies;
  }
  edge.visibility = parent.field_visibility.size();
  // Names are only added during the sweeps, so an equal size means nothing new has arrived.
  if (edge.names != parent.declared_name_set.size()) {
    for (const std::string& name : parent.declared_name_set) {
      if (child.declared_name_set.insert(name)) ++copies;
    }
    edge.names = parent.declared_name_set.size();
  }
  for (std::size_t k = edge.paths; k < parent.paths.size(); ++k) {
    if (append_missing(child.paths, {parent.paths[k]})) ++copies;
  }
  edge.paths = parent.paths.size();
  // The pair is taken whole, and only by a child without a key type. Once taken, the test fails
  // for good, so it is counted at most once per child; otherwise the sweeps would not end.
  if (parent.key_type && parent.value_type && !child.key_type) {
    child.key_type = parent.key_type;
    child.value_type = parent.value_type;
    ++copies;
  }
  return copies;
}

}  // namespace

// Each counted copy fills a gap and nothing is removed, so the sweeps end even when classes are
// each other's parents. With edges C to B, then B to A, and one field in A, sweep 1 fills B, sweep
// 2 fills C and sweep 3 finds nothing: 3 sweeps, 2 copies. Without edges the count is still 1. The
// first edge to offer a name settles it, so edge order decides between parents.
InheritanceRun inherit_until_stable(AnalysisContext& ctx, const PrescanState& state) {
  std::vector<ParentEdge> edges = parent_edges(ctx, state);
  InheritanceRun run;
  bool changed = true;
  while (changed) {
    changed = false;
    ++run.sweeps;
    for (ParentEdge& edge : edges) {
      const std::uint64_t copies = inherit_along(ctx, edge);
      run.copies += copies;
      changed = changed || copies != 0;
    }
  }
  return run;
}

}  // namespace orvane::engine::analysis::detail
