// Field definitions on receiver variables, applied after the iterations: method
// definitions that several variables put on one shared table get a file-local copy
// per variable version, shared-table writes are queued for the split by origin, and
// what read the changed tables or versions is resolved again.
#include <algorithm>
#include <map>
#include <utility>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/names.hpp"
#include "engine/analysis/resolve/closing_steps.hpp"
#include "engine/analysis/resolve/field_definitions.hpp"
#include "engine/analysis/resolve/field_types.hpp"
#include "engine/analysis/resolve/origin_calls.hpp"
#include "engine/analysis/table_hierarchy.hpp"

namespace orvane::engine::analysis::resolve {
namespace {

using core::TypeKind;
using core::ValueType;

using CopyMap = IdPairMap<SymbolIndex, std::uint64_t, TableIndex>;

// Where one definition lands: its receiver symbol, the clamped version and the table.
struct Target {
  // A plain position, not a pointer: the table and the symbol's versions are looked up again
  // through the context when needed.
  SymbolIndex symbol;
  std::uint64_t version = 0;
  std::optional<TableIndex> table;
};

// Gives nothing when the root name is unknown in the definition's scope. A returned target can
// still have no table, so callers test both.
std::optional<Target> definition_target(AnalysisContext& ctx, const PendingRootField& def,
                                        DefinitionTargetRule target_of) {
  const std::optional<SymbolIndex> symbol = lookup_name(ctx, SymbolNameRef::name(def.root), def.scope);
  if (!symbol) return std::nullopt;
  // The recorded version can lie past the symbol's list, so it is cut to the last entry: version 5
  // of a symbol with 3 versions becomes 2. A symbol without versions gives 0.
  const std::size_t count = ctx.symbol(*symbol).versions.size();
  Target t{*symbol, std::min<std::uint64_t>(def.root_version, count == 0 ? 0 : count - 1), std::nullopt};
  t.table = target_of(ctx, t.symbol, t.version, def.field, def.value);
  return t;
}

// A bracket write to such a table counts as an element of the typed container, not as a new field,
// unless the field can already be found on it.
bool has_key_or_value_type(const AnalysisContext& ctx, TableIndex table) {
  const TableInfo& info = ctx.table(table);
  return info.key_type || info.value_type;
}

// The field is in the file's overlay of the table or in the table's own map.
bool has_own_or_overlay_field(const AnalysisContext& ctx, TableIndex table, std::string_view name) {
  return overlay_field(ctx, table, name) || ctx.table(table).fields.contains(name);
}

// A field merged from several places counts as soon as one of its value expressions has a file id,
// even if the first one is shared.
bool defined_in_file(const FieldInfo& field) {
  return !field.value_expr.is_global() ||
         std::any_of(field.other_exprs.begin(), field.other_exprs.end(), [](ExprId e) { return !e.is_global(); });
}

// The first listed file table whose own field this file defines; the scan stops at a shared id.
std::optional<TableIndex> first_override_defining_field(const AnalysisContext& ctx,
                                                        const std::vector<TableIndex>& tables, std::string_view name) {
  for (TableIndex t : tables) {
    // File tables listed after a shared id are not considered; the caller then falls back to the
    // first override.
    if (t.is_global()) return std::nullopt;
    if (const FieldInfo* f = ctx.table(t).fields.find(name); f && defined_in_file(*f)) return t;
  }
  return std::nullopt;
}

// Null means no entry at all; an entry may also hold an empty list, so callers check for both. The
// pointer refers to the list inside the map.
const std::vector<TableIndex>* overrides_of(const AnalysisContext& ctx, TableIndex table) {
  auto it = ctx.resolve.class_overrides.find(table);
  return it == ctx.resolve.class_overrides.end() ? nullptr : &it->second;
}

// The type of a version that now holds its own copy of the shared table.
ValueType retarget_version_type(const std::optional<ValueType>& old, TableIndex shared, TableIndex copy) {
  // With no type, or anything but an intersection, the copy becomes the whole type. In an
  // intersection only the members equal to the shared table change: A & Shared & B becomes A &
  // Copy & B.
  if (!old || !old->is(TypeKind::Intersection)) return ValueType::table(copy);
  std::vector<ValueType> members(old->members().begin(), old->members().end());
  const ValueType shared_type = ValueType::table(shared);
  for (ValueType& m : members)
    if (m.eq(shared_type)) m = ValueType::table(copy);
  return ValueType::intersection(std::move(members));
}

// A new file table standing for the shared one: its name, the shared table and its parents
// as parents, the shared table as origin.
TableIndex new_version_copy(AnalysisContext& ctx, TableIndex shared) {
  const TableInfo& source = ctx.table(shared);
  TableInfo copy;
  copy.name = source.name;
  // The copy starts without fields of its own. The shared table comes first among the parents, so
  // it precedes the parents it had itself.
  copy.parents.push_back(shared);
  copy.parents.insert(copy.parents.end(), source.parents.begin(), source.parents.end());
  // The id is the table count before the push, so with 7 file tables the copy gets id 7. Taking it
  // after the push would name the wrong slot.
  const TableIndex id(ctx.tables.size());
  ctx.tables.push_back(std::move(copy));
  ctx.stub_copy_of.insert_or_assign(id, shared);
  return id;
}

// The link wins over the source; a version with neither gives nothing and cannot be traced to an
// origin call.
std::optional<ExprId> version_value(const SymbolVersion& version) {
  return version.link ? version.link : version.source;
}

// The copy a split version writes its definitions to, made on first need.
std::optional<TableIndex> version_copy(AnalysisContext& ctx, const Target& t, TableIndex& target,
                                       CopyMap& copies) {
  // Copies are kept per symbol and version, so several methods defined on one version share a
  // single copy.
  const VersionKey key{t.symbol, t.version};
  if (auto it = copies.find(key); it != copies.end()) {
    // Once a version is retyped, looking up its table can yield the copy itself. The target is set
    // back to the shared table, so later definitions still reach both the shared table and the
    // copy.
    if (auto origin = ctx.stub_copy_of.find(it->second); origin != ctx.stub_copy_of.end()) target = origin->second;
    return it->second;
  }
  // A target that is already a file table needs no copy; the definition goes straight to it.
  if (!target.is_global()) return std::nullopt;
  std::optional<TableIndex> copy;
  if (!t.symbol.is_global()) {
    if (std::optional<ExprId> value = version_value(ctx.symbol(t.symbol).versions[t.version])) {
      const OriginCall origin = expr_origin_call(ctx, *value);
      // When the version's value comes from a class-creating call, the copy is tied to that call's
      // expression. If this gives no table, the branch below makes a copy for the version alone.
      if (origin.creates_class) copy = local_copy_for_origin(ctx, origin.expr, target);
    }
  }
  if (!copy) {
    copy = new_version_copy(ctx, target);
    // Only this branch changes the version's type here. It is read and replaced in place, so the
    // other members of an intersection survive.
    std::optional<ValueType>& resolved = ctx.symbol_mut(t.symbol).versions[t.version].resolved;
    resolved = retarget_version_type(resolved, target, *copy);
  }
  // The override is noted before the next definition is applied, because the redirect of plain
  // field writes reads the override lists.
  note_class_override(ctx, target, *copy);
  copies.emplace(key, *copy);
  return copy;
}

// Method calls on the changed versions, and the reads whose lookups went through a touched table.
std::vector<ExprId> dependent_exprs(const AnalysisContext& ctx, const VersionSet& changed_versions,
                                    const IdSet<TableIndex>& touched) {
  std::vector<ExprId> out;
  if (!changed_versions.empty()) {
    for (std::size_t i = 0; i < ctx.exprs.size(); ++i) {
      const auto* call = ctx.exprs[i].as<Expr::Call>();
      if (!call || !call->method_call) continue;
      const auto* access = ctx.expr(call->callee).as<Expr::FieldAccess>();
      if (!access) continue;
      const auto* ref = ctx.expr(access->receiver).as<Expr::SymbolRef>();
      // Only calls directly on a variable count, such as x:run(). In a.b:run() the receiver is a
      // field access and this test does not match.
      if (ref && changed_versions.contains({ref->symbol, ref->version})) out.push_back(ExprId(i));
    }
  }
  if (!touched.empty()) {
    for (const auto& [expr, deps] : ctx.resolve_state.field_lookup_deps) {
      // A lookup that started on a child table can have found its field on a parent, so the whole
      // ancestor chain of each recorded table is compared with the touched ones.
      const bool hit = std::any_of(deps.tables.begin(), deps.tables.end(), [&](TableIndex t) {
        const std::vector<TableIndex> chain = ancestor_tables(ctx, t);
        return std::any_of(chain.begin(), chain.end(), [&](TableIndex a) { return touched.contains(a); });
      });
      if (hit) out.push_back(expr);
    }
  }
  // One expression can match both searches. Sorting by id puts repeats side by side for unique and
  // fixes the order of resolving: 9, 4, 9 becomes 4, 9.
  std::sort(out.begin(), out.end(), [](ExprId a, ExprId b) { return a.value() < b.value(); });
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The field name is only viewed, so a key must not outlive the definitions it was taken from.
struct SharedMethodKey {
  TableIndex table;
  std::string_view field;
  bool operator<(const SharedMethodKey& o) const noexcept {
    return table.value() != o.table.value() ? table.value() < o.table.value() : field < o.field;
  }
};

// Versions of different variables that define one method on one shared table.
VersionSet split_versions_of(AnalysisContext& ctx, const model::ChunkedVec<PendingRootField>& defs,
                             DefinitionTargetRule target_of) {
  std::map<SharedMethodKey, std::vector<VersionKey>> groups;
  for (const PendingRootField& def : defs) {
    // Methods on self do not take part in the grouping, so they neither cause a split nor join
    // one.
    if (!def.function_literal || def.root == "self") continue;
    const std::optional<Target> t = definition_target(ctx, def, target_of);
    if (!t || t->symbol.is_global() || !t->table || !t->table->is_global()) continue;
    groups[SharedMethodKey{*t->table, def.field}].emplace_back(t->symbol, t->version);
  }
  VersionSet split;
  for (const auto& [key, pairs] : groups) {
    // Comparing with the first entry is enough to find a second symbol. Versions 0 and 1 of symbol
    // 3 alone do not split; add version 0 of symbol 5 and all three do.
    const bool several = std::any_of(pairs.begin(), pairs.end(), [&, &pairs = pairs](const VersionKey& p) {
      return p.first != pairs.front().first;
    });
    if (!several) continue;
    for (const VersionKey& p : pairs) split.insert(p);
  }
  return split;
}

// Field writes onto shared tables, for the split by write origin.
void queue_shared_writes(AnalysisContext& ctx, const model::ChunkedVec<PendingRootField>& defs,
                         DefinitionTargetRule target_of) {
  for (const PendingRootField& def : defs) {
    // Function definitions are left to the split by version.
    if (def.function_literal) continue;
    const std::optional<Target> t = definition_target(ctx, def, target_of);
    if (!t || t->symbol.is_global() || !t->table || !t->table->is_global()) continue;
    const TableIndex table = *t->table;
    const std::vector<TableIndex>* overrides = overrides_of(ctx, table);
    // Such a write is redirected to an override when the definitions are applied, so it is not
    // queued against the shared table.
    if (overrides && !overrides->empty() && has_own_or_overlay_field(ctx, table, def.field)) continue;
    if (def.bracket_target && has_key_or_value_type(ctx, table) && !find_field(ctx, table, def.field)) continue;
    ctx.ir_state.shared_table_field_writes.push_back(SharedFieldWrite{
        def.field, SymbolWriter{t->symbol, t->version}, def.value, table, TextRange{def.target_start, def.target_end}});
  }
}

}  // namespace

void apply_field_definitions(AnalysisContext& ctx, model::ChunkedVec<PendingRootField> defs,
                             DefinitionTargetRule target_of) {
  // Both passes run before the loop below, which creates copies and retypes versions. Later, the
  // same definitions could resolve to the copies and no longer show which shared table they met
  // on.
  const VersionSet split = split_versions_of(ctx, defs, target_of);
  queue_shared_writes(ctx, defs, target_of);

  CopyMap copies;
  VersionSet changed_versions;
  IdSet<TableIndex> touched;
  for (const PendingRootField& def : defs) {
    const std::optional<Target> t = definition_target(ctx, def, target_of);
    if (!t || !t->table) continue;
    TableIndex target = *t->table;
    // A plain field that the table already has goes to an override instead: the one where this
    // file defines the field, otherwise the first in the list. Function definitions keep their
    // table.
    if (!def.function_literal) {
      const std::vector<TableIndex>* overrides = overrides_of(ctx, target);
      if (overrides && !overrides->empty() && has_own_or_overlay_field(ctx, target, def.field))
        target = first_override_defining_field(ctx, *overrides, def.field).value_or(overrides->front());
    }
    // The bracket rule is checked on the redirected table, which may have other key and value
    // types than the first one.
    if (def.bracket_target && has_key_or_value_type(ctx, target) && !find_field(ctx, target, def.field)) continue;
    std::optional<TableIndex> copy;
    // This call may set the target back to the shared table, so everything that records or writes
    // the target has to follow it.
    if (split.contains({t->symbol, t->version})) copy = version_copy(ctx, *t, target, copies);
    if (def.function_literal && (copy || target.is_global())) changed_versions.insert(VersionKey{t->symbol, t->version});
    touched.insert(target);
    if (copy) touched.insert(*copy);
    // The definition is merged into the target even when a copy exists. The copy then gets its own
    // field, where a later definition of the same name replaces the earlier one.
    merge_field_definition(ctx, def, t->symbol, target);
    ctx.ir.resolved_field_writes.emplace(target, def.field);
    if (copy) ctx.table_mut(*copy).fields.insert_or_assign(def.field, field_from_definition(ctx, def));
  }

  // Resolving waits until all definitions are in, so that no dependent is typed from a
  // half-updated table.
  const std::vector<ExprId> dependents = dependent_exprs(ctx, changed_versions, touched);
  re_resolve_exprs(ctx, dependents);
}

void apply_pending_field_defs(AnalysisContext& ctx) {
  // The queue is emptied before the work starts, so entries added meanwhile land in a fresh queue
  // and do not disturb the loop.
  apply_field_definitions(ctx, std::exchange(ctx.ir_state.pending_root_fields, {}), symbol_version_table);
}

}  // namespace orvane::engine::analysis::resolve
