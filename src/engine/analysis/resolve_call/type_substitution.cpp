// Type-variable substitution: a type instantiated with a call's bindings; generic
// function and table records are copied into new, instantiated own records.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve_call/call_resolution.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::resolve_call {

namespace {

using core::TypeKind;

// Functions and tables share the in-progress list: the low bit tells them apart.
std::uint64_t function_key(FunctionIndex id) { return id.value() << 1; }
// Function 3 gets key 6 and table 3 gets key 7, so equal indexes of the two kinds never clash.
std::uint64_t table_key(TableIndex id) { return (id.value() << 1) | 1u; }

// Pushes `key` unless it is already being instantiated; pops on scope exit.
class InProgressEntry {
 public:
  InProgressEntry(std::vector<std::uint64_t>& list, std::uint64_t key) : list_(list) {
    // A key already in the list belongs to an instantiation further up the call chain. The caller
    // sees entered() == false and hands back the type as it is, which ends the recursion on
    // self-referring records.
    if (std::find(list.begin(), list.end(), key) != list.end()) return;
    list.push_back(key);
    entered_ = true;
  }
  ~InProgressEntry() {
    // Popping the last key is right because entries are nested scopes and leave in reverse order.
    // An entry that did not enter must not pop, or it would remove the key of an outer one.
    if (entered_) list_.pop_back();
  }
  InProgressEntry(const InProgressEntry&) = delete;
  InProgressEntry& operator=(const InProgressEntry&) = delete;
  bool entered() const { return entered_; }

 private:
  // One list is shared by the whole recursion and must outlive each entry.
  std::vector<std::uint64_t>& list_;
  bool entered_ = false;
};

bool mentions_type_variable(const std::optional<ValueType>& type) { return type && type->contains_type_variable(); }

// A table that carries nothing of its own: intersections keep at most one.
bool is_plain_table(const AnalysisContext& ctx, TableIndex id) {
  const TableInfo& t = ctx.table(id);
  return !t.name && t.fields.empty() && !t.key_type && !t.value_type && t.parents.empty() && t.items.empty() &&
         !t.call_signature && !t.builder && !t.base && !t.extends && t.kind == model::TABLE_NOT_ENUM;
}

// Holds copies, so the parameters stay usable while new symbols are appended.
struct ParamEntry {
  SymbolName name;
  std::optional<ValueType> type;
};

// Name and type of each parameter: the k-th occurrence of a symbol reads its k-th version.
std::vector<ParamEntry> parameter_list(const AnalysisContext& ctx, const std::vector<SymbolIndex>& args) {
  std::vector<ParamEntry> out;
  out.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    // For parameters (s, t, s) the last entry finds one earlier s and reads version 1 of it, while
    // the first reads version 0. A symbol with too few versions leaves the type unset.
    const auto k = static_cast<std::size_t>(std::count(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i),
                                                       args[i]));
    const Symbol& symbol = ctx.symbol(args[i]);
    std::optional<ValueType> type;
    if (k < symbol.versions.size()) type = symbol.versions[k].resolved;
    out.push_back({symbol.name, std::move(type)});
  }
  return out;
}

SymbolIndex append_symbol(AnalysisContext& ctx, SymbolName name, ScopeIndex scope, const DefNode& def,
                          std::optional<ValueType> type) {
  SymbolVersion version;
  version.def = def;
  version.resolved = std::move(type);
  version.scope = scope;
  version.order = ctx.next_version_order++;
  // The size before the append is the index the new symbol gets, so this line must stay ahead of
  // emplace_back.
  const SymbolIndex id(ctx.symbols.size());
  Symbol& symbol = ctx.symbols.emplace_back();
  symbol.name = std::move(name);
  symbol.scope = scope;
  symbol.versions.push_back(std::move(version));
  return id;
}

bool needs_function_instance(const AnalysisContext& ctx, const Function& f) {
  for (SymbolIndex arg : f.args) {
    // All versions are checked, not just the first, because a symbol that occurs twice among the
    // parameters takes its types from different versions.
    for (const SymbolVersion& v : ctx.symbol(arg).versions) {
      if (mentions_type_variable(v.resolved)) return true;
    }
  }
  for (const ValueType& r : f.return_annotations) {
    if (r.contains_type_variable()) return true;
  }
  // A projection calls for a new record even when no type mentions a variable, because the
  // parameters or returns themselves depend on what the generic is bound to.
  return !f.return_projections.empty() || f.vararg_projection.has_value();
}

// The function bound to a projection's generic name, when it is a function record.
std::optional<FunctionIndex> projected_function(const BindingMap& bindings, const std::string& name) {
  if (bindings.empty()) return std::nullopt;
  auto it = bindings.find(name);
  if (it == bindings.end()) return std::nullopt;
  // A generic bound to anything but a function with a record gives none, and the projection is
  // then not expanded.
  return it->second.is(TypeKind::Function) ? it->second.function_index() : std::nullopt;
}

// The returns of a `returns<F>` projection: F's declared returns, else its first
// inferred return slot (Any while that slot has no type yet).
void append_projected_returns(AnalysisContext& ctx, FunctionIndex h, std::vector<ValueType>& out) {
  const Function& projected = ctx.function(h);
  if (!projected.return_annotations.empty()) {
    const std::vector<ValueType> copies = projected.return_annotations;
    out.insert(out.end(), copies.begin(), copies.end());
    return;
  }
  // Without declared returns only slot 0 is consulted, so an inferred function contributes exactly
  // one return.
  const std::optional<SymbolIndex> slot = lookup_name(ctx, SymbolNameRef::function_ret(h, 0), projected.scope);
  if (!slot) {
    out.push_back(ValueType::any());
    return;
  }
  const Symbol& symbol = ctx.symbol(*slot);
  if (!symbol.versions.empty() && symbol.versions.front().resolved) {
    out.push_back(*symbol.versions.front().resolved);
    return;
  }
  out.push_back(ValueType::any());
  // Set only when the slot exists but has no type yet; a missing slot gives Any without marking
  // anything as pending.
  ctx.call_state.return_projection_pending = true;
}

ValueType instantiate_function(AnalysisContext& ctx, const ValueType& ty, FunctionIndex id, const BindingMap& bindings,
                               std::vector<std::uint64_t>& in_progress) {
  // A function with nothing to substitute keeps its record and identity, so no copy is appended
  // for it.
  if (!needs_function_instance(ctx, ctx.function(id))) return ty;
  InProgressEntry entry(in_progress, function_key(id));
  if (!entry.entered()) return ty;

  // Substitution appends records: copy what is read of F before it runs.
  const Function& source = ctx.function(id);
  const DefNode def = source.def_node;
  const std::vector<ParamEntry> params = parameter_list(ctx, source.args);
  const std::vector<AnnotationType> param_annotations = source.param_annotations;
  const std::vector<bool> param_optional = source.param_optional;
  const std::vector<ValueType> return_annotations = source.return_annotations;
  const auto return_projections = source.return_projections;
  const std::optional<model::ProjectionKind> vararg_projection = source.vararg_projection;

  Function out;
  out.def_node = def;
  // These fields are still read through `source`, so they come before the scope is opened and
  // before any substitution appends records.
  out.return_annotations_raw = source.return_annotations_raw;
  out.return_labels = source.return_labels;
  out.is_vararg = source.is_vararg;
  out.explicit_void_return = source.explicit_void_return;
  out.implicit_nil_return = source.implicit_nil_return;
  out.has_vararg_return = source.has_vararg_return;
  out.scope = ctx.open_scope(std::nullopt);

  for (std::size_t i = 0; i < params.size(); ++i) {
    std::optional<ValueType> type;
    if (params[i].type) type = substitute_type_vars(ctx, *params[i].type, bindings, in_progress);
    out.args.push_back(append_symbol(ctx, params[i].name, out.scope, def, std::move(type)));
    if (i < param_annotations.size()) out.param_annotations.push_back(param_annotations[i]);
    // The optional flags are padded with false to match the parameters one to one, while the
    // annotations may stay shorter than the list.
    out.param_optional.push_back(i < param_optional.size() && param_optional[i]);
  }

  // A params projection puts the bound function's parameters after the function's own: own (a) and
  // bound (x, y) give (a, x, y). Their types are taken as they stand, without substitution.
  if (vararg_projection) {
    if (const auto* params_of = std::get_if<annotations::UtilityParams>(&*vararg_projection)) {
      if (std::optional<FunctionIndex> g = projected_function(bindings, params_of->generic)) {
        const Function& projected = ctx.function(*g);
        const std::vector<ParamEntry> extra = parameter_list(ctx, projected.args);
        const std::vector<AnnotationType> extra_annotations = projected.param_annotations;
        const std::vector<bool> extra_optional = projected.param_optional;
        for (std::size_t j = 0; j < extra.size(); ++j) {
          out.args.push_back(append_symbol(ctx, extra[j].name, out.scope, def, extra[j].type));
          if (j < extra_annotations.size()) out.param_annotations.push_back(extra_annotations[j]);
          out.param_optional.push_back(j < extra_optional.size() && extra_optional[j]);
        }
        // The real parameters now take the place of the vararg. If the generic is not bound to a
        // function record, the flag copied from the source remains.
        out.is_vararg = false;
      }
    }
  }

  // Projections are keyed by the position in the source's returns, not in the output. One
  // projected position may grow into several: [returns<F>, T] with F returning (A, B) becomes (A,
  // B, T), so the two lists need not line up.
  for (std::size_t i = 0; i < return_annotations.size(); ++i) {
    if (!return_projections.empty()) {
      auto p = return_projections.find(i);
      if (p != return_projections.end()) {
        if (const auto* returns_of = std::get_if<annotations::UtilityReturns>(&p->second)) {
          if (std::optional<FunctionIndex> h = projected_function(bindings, returns_of->generic)) {
            append_projected_returns(ctx, *h, out.return_annotations);
            continue;
          }
        }
      }
    }
    // Reached also by a projection whose generic has no function bound; its annotation is then
    // substituted like an ordinary one.
    out.return_annotations.push_back(substitute_type_vars(ctx, return_annotations[i], bindings, in_progress));
  }

  // The id is taken only now, because the substitutions above may have appended functions of their
  // own. Nothing may add a function between here and the push_back: the return symbols carry this
  // id in their names.
  const FunctionIndex new_id(ctx.functions.size());
  for (std::size_t i = 0; i < out.return_annotations.size(); ++i) {
    out.rets.push_back(append_symbol(ctx, SymbolName::function_ret(new_id, i), out.scope, def,
                                     out.return_annotations[i]));
  }
  ctx.functions.push_back(std::move(out));
  ++ctx.calls.instantiated_records;
  return ValueType::function(new_id);
}

ValueType instantiate_table(AnalysisContext& ctx, const ValueType& ty, TableIndex id, const BindingMap& bindings,
                            std::vector<std::uint64_t>& in_progress) {
  {
    const TableInfo& t = ctx.table(id);
    bool needed = mentions_type_variable(t.value_type) || mentions_type_variable(t.key_type);
    // Only key, value and field types decide whether a copy is needed, and the search stops at the
    // first that mentions a variable.
    for (auto it = t.fields.begin(); !needed && it != t.fields.end(); ++it) needed = mentions_type_variable(it->second.ty);
    if (!needed) return ty;
  }
  InProgressEntry entry(in_progress, table_key(id));
  if (!entry.entered()) return ty;

  // The whole record is copied, because the substitutions may append tables while its fields are
  // still being walked.
  const TableInfo source = ctx.table(id);
  TableInfo out;
  if (source.key_type) out.key_type = substitute_type_vars(ctx, *source.key_type, bindings, in_progress);
  if (source.value_type) out.value_type = substitute_type_vars(ctx, *source.value_type, bindings, in_progress);
  for (const auto& [name, field] : source.fields) {
    FieldInfo copy = field;
    if (copy.ty) copy.ty = substitute_type_vars(ctx, *copy.ty, bindings, in_progress);
    // The substituted type is settled: the field no longer yields to a class's own.
    copy.weak = false;
    out.fields.try_emplace(name, std::move(copy));
  }
  // The rest is carried over without substitution. Keeping name and parents leaves the instance
  // recognisable as the same class, which the merging of named tables in intersections depends on.
  out.call_signature = source.call_signature;
  out.base = source.base;
  out.generic_params = source.generic_params;
  out.parents = source.parents;
  out.name = source.name;
  out.field_visibility = source.field_visibility;
  out.call_via_metamethod = source.call_via_metamethod;
  out.items = source.items;

  // As with functions, the index is read after the nested substitutions, which may have appended
  // tables.
  const TableIndex new_id(ctx.tables.size());
  ctx.tables.push_back(std::move(out));
  ++ctx.calls.instantiated_records;
  return ValueType::table(new_id);
}

ValueType substitute_intersection(AnalysisContext& ctx, const ValueType& ty, const BindingMap& bindings,
                                  std::vector<std::uint64_t>& in_progress) {
  std::vector<ValueType> substituted;
  for (const ValueType& member : ty.members()) {
    // An unbound variable adds nothing to an intersection and is dropped: T & A with T unbound
    // becomes A. In other positions an unbound variable stays in place.
    if (member.is(TypeKind::TypeVariable) && (bindings.empty() || !bindings.contains(member.text()))) continue;
    substituted.push_back(substitute_type_vars(ctx, member, bindings, in_progress));
  }
  const bool some_not_nil =
      std::any_of(substituted.begin(), substituted.end(), [](const ValueType& m) { return !m.is(TypeKind::Nil); });
  // Nil goes only when something else is left; an intersection of nothing but nil keeps it.
  if (some_not_nil) std::erase_if(substituted, [](const ValueType& m) { return m.is(TypeKind::Nil); });

  std::vector<ValueType> flat;
  flat.reserve(substituted.size());
  for (ValueType& m : substituted) {
    // A variable may be bound to an intersection, so its members are lifted into this one: T & C
    // with T = A & B becomes A, B, C before duplicates are removed.
    if (m.is(TypeKind::Intersection)) {
      for (const ValueType& inner : m.members()) flat.push_back(inner);
    } else {
      flat.push_back(std::move(m));
    }
  }

  std::vector<ValueType> kept;
  // These point into the table records, which is fine because the loop below appends no tables.
  std::vector<const std::string*> kept_names;
  bool kept_plain = false;
  for (ValueType& m : flat) {
    if (const std::optional<TableIndex> t = m.is(TypeKind::Table) ? m.table_index() : std::nullopt) {
      const TableInfo& info = ctx.table(*t);
      if (info.name) {
        // Classes are compared by name, not by index, since an instantiated copy has a new index
        // but the old name. The first one wins.
        const bool seen = std::any_of(kept_names.begin(), kept_names.end(),
                                      [&](const std::string* n) { return *n == *info.name; });
        if (seen) continue;
        kept_names.push_back(&*info.name);
      } else if (is_plain_table(ctx, *t)) {
        // Only tables that carry nothing are merged; unnamed tables with content of their own are
        // all kept.
        if (kept_plain) continue;
        kept_plain = true;
      }
    }
    kept.push_back(std::move(m));
  }
  // Reached when no member survives, as for T & U with both unbound; the result is then a table
  // type without a record.
  if (kept.empty()) return ValueType::table();
  if (kept.size() == 1) return std::move(kept.front());
  return ValueType::intersection(std::move(kept));
}

// A shape holds its types inline, so it is rebuilt as a value and needs no in-progress key of its
// own; names, optional flags and the vararg flag are kept.
ValueType substitute_shape(AnalysisContext& ctx, const core::FunctionShape& shape, const BindingMap& bindings,
                           std::vector<std::uint64_t>& in_progress) {
  core::FunctionShape out;
  out.is_vararg = shape.is_vararg;
  out.params.reserve(shape.params.size());
  for (const core::ShapeParam& p : shape.params) {
    out.params.push_back({p.name, substitute_type_vars(ctx, p.ty, bindings, in_progress), p.optional});
  }
  out.returns.reserve(shape.returns.size());
  for (const ValueType& r : shape.returns) out.returns.push_back(substitute_type_vars(ctx, r, bindings, in_progress));
  return ValueType::function_sig(std::move(out));
}

ValueType substitute_step(AnalysisContext& ctx, const ValueType& ty, const BindingMap& bindings,
                          std::vector<std::uint64_t>& in_progress) {
  switch (ty.kind()) {
    case TypeKind::TypeVariable: {
      if (bindings.empty()) return ty;
      auto it = bindings.find(ty.text());
      // The bound type is returned as it is and not substituted again, so binding T to a type that
      // mentions T does not loop.
      return it == bindings.end() ? ty : it->second;
    }
    case TypeKind::Union: {
      std::vector<ValueType> members;
      members.reserve(ty.members().size());
      for (const ValueType& m : ty.members()) members.push_back(substitute_type_vars(ctx, m, bindings, in_progress));
      return ValueType::union_of(std::move(members));
    }
    case TypeKind::Intersection:
      return substitute_intersection(ctx, ty, bindings, in_progress);
    case TypeKind::OpaqueAlias:
      return ValueType::opaque_alias(ty.text(), substitute_type_vars(ctx, ty.inner(), bindings, in_progress));
    case TypeKind::Secret:
      // The mark is put back after the inner type is substituted: a secret T with T = string
      // becomes a secret string.
      return substitute_type_vars(ctx, ty.inner(), bindings, in_progress).make_secret();
    case TypeKind::FunctionSig:
      return substitute_shape(ctx, ty.function_shape(), bindings, in_progress);
    case TypeKind::Function:
      if (const std::optional<FunctionIndex> f = ty.function_index()) {
        return instantiate_function(ctx, ty, *f, bindings, in_progress);
      }
      return ty;
    case TypeKind::Table:
      if (const std::optional<TableIndex> t = ty.table_index()) {
        return instantiate_table(ctx, ty, *t, bindings, in_progress);
      }
      return ty;
    default:
      return ty;
  }
}

}  // namespace

// The nested steps come back through here, so that deep types get more stack. They must pass on
// the same list, or a self-referring record would be instantiated without end.
ValueType substitute_type_vars(AnalysisContext& ctx, const ValueType& type, const BindingMap& bindings,
                               std::vector<std::uint64_t>& in_progress) {
  return platform::grow_stack([&] { return substitute_step(ctx, type, bindings, in_progress); });
}

// For the outermost call only: it starts with an empty in-progress list.
ValueType substitute_type_vars_fresh(AnalysisContext& ctx, const ValueType& type, const BindingMap& bindings) {
  std::vector<std::uint64_t> in_progress;
  return substitute_type_vars(ctx, type, bindings, in_progress);
}

std::optional<ValueType> collect_call_signatures(AnalysisContext& ctx, const ValueType& type, const CallInputs& call,
                                                 std::vector<FunctionIndex>& signatures) {
  BindingMap bindings;
  // When a name is bound twice, the later binding wins.
  for (const GenericBinding& b : call.bindings) bindings.insert_or_assign(b.name, b.type);
  const std::size_t before = ctx.functions.size();
  ValueType out = substitute_type_vars_fresh(ctx, type, bindings);
  // Functions are only appended, so those made by this substitution are the indexes from the old
  // size on: 10 before and 12 after gives 10 and 11. Nested functions are included, not just the
  // outermost one.
  for (std::size_t i = before; i < ctx.functions.size(); ++i) signatures.emplace_back(i);
  return out;
}

}  // namespace orvane::engine::analysis::resolve_call
