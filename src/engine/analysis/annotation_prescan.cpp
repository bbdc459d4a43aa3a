// The annotation prescan: its steps in order, class registration and parent links.
#include "engine/analysis/annotation_prescan.hpp"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/analysis/lowering_forms.hpp"
#include "engine/analysis/prescan_steps.hpp"
#include "engine/annotations/file_scan.hpp"
#include "engine/annotations/generic_parents.hpp"
#include "engine/annotations/table_members.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::analysis {

namespace ann = annotations;

namespace detail {

const ann::ClassDeclaration& PrescanState::declaration(std::size_t i) const {
  return platform::checked_at(scan.classes, i, "class declaration");
}
// register_classes adds one table per declaration in scan order, so index i means the same
// declaration in scan.classes and class_tables. This lookup is usable only after that step.
TableIndex PrescanState::table_of(std::size_t i) const { return platform::checked_at(class_tables, i, "class table"); }
const NameGroup& PrescanState::group_of(const std::string& name) const {
  auto it = groups.find(name);
  if (it == groups.end()) platform::invariant_stop("no entry found for key");
  return it->second;
}

}  // namespace detail

namespace {

using detail::PrescanState;

// Builds the table from the declaration and fills gaps from the class already known by that name.
// Paths are combined, the name set is taken over only when this declaration lists no constructor
// names, and a description only from an earlier declaration in the file, not from the store.
// Nothing is appended here, so `known` stays usable throughout.
TableInfo class_table(const AnalysisContext& ctx, const ann::ClassDeclaration& d) {
  // Looked up before this declaration binds the name: an earlier one of the file, or the store's.
  const TableIndex* known_id = ctx.classes.get(d.name);
  const TableInfo* known = known_id ? &ctx.table(*known_id) : nullptr;
  TableInfo table;
  table.name = d.name;
  table.generic_params = d.generic_names;
  table.generic_constraints_raw = d.generic_constraints;
  table.decl_strings = d.see_also;
  table.decl_strings_b = d.secret_when_names;
  table.paths = d.correlated;
  if (known) detail::append_missing(table.paths, known->paths);
  table.description = d.description;
  if (!table.description && known && !known_id->is_global()) table.description = known->description;
  for (const std::string& name : d.constructor_names) table.declared_name_set.insert(name);
  if (table.declared_name_set.empty() && known) table.declared_name_set = known->declared_name_set;
  for (const ann::AccessorDoc& accessor : d.accessors) table.field_visibility.insert_or_assign(accessor.name, accessor.visibility);
  if (auto signature = ann::generic_index_signature(d)) table.generic_kv_annotations = std::move(*signature);
  // enum_is_key is tested first, so a declaration with both flags set is a string enum.
  table.kind = d.enum_is_key ? TABLE_STRING_ENUM : d.is_enum ? TABLE_NUMBER_ENUM : TABLE_NOT_ENUM;
  table.key_enum = d.enum_is_key;
  return table;
}

void register_classes(AnalysisContext& ctx, PrescanState& state) {
  state.class_tables.reserve(state.scan.classes.size());
  // Same-named declarations each get a table of their own. For two declarations of A, the second
  // is built while the name still leads to the first one's table, so class_table can take over
  // from it; that is why building comes before the insert.
  for (const ann::ClassDeclaration& d : state.scan.classes) {
    TableInfo table = class_table(ctx, d);
    const TableIndex id(ctx.tables.size());
    ctx.tables.push_back(std::move(table));
    state.class_tables.push_back(id);
    ctx.classes.insert(d.name, id);
    if (d.class_line) {
      // Locations are keyed by name, so a later declaration replaces an earlier one. The offsets
      // are keyed by where the line starts, so each declaration keeps its own entry.
      ctx.class_locations.insert_or_assign(d.name, *d.class_line);
      ctx.class_declaration_offsets.insert_or_assign(d.class_line->start, id);
    }
  }
}

void record_binding_offsets(AnalysisContext& ctx, const PrescanState& state) {
  const std::size_t n = std::min(state.scan.classes.size(), state.class_tables.size());
  for (std::size_t i = 0; i < n; ++i) {
    const ann::ClassDeclaration& d = state.scan.classes[i];
    if (!d.constructor_call || d.constructor_call->arguments.empty()) continue;
    // The key is the start of the constructor call's first argument; a call without arguments
    // gives no entry.
    ctx.class_binding_offsets.insert_or_assign(d.constructor_call->arguments.front().range.start, state.class_tables[i]);
  }
}

void group_by_name(PrescanState& state) {
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.scan.classes[i];
    // Positions are added in scan order, so they ascend: with A declared at 0 and 2 its group
    // holds 0, 2, and field_names is the union of the fields both declare.
    detail::NameGroup& group = state.groups[d.name];
    group.positions.push_back(i);
    group.field_names.insert(d.declared_field_names.begin(), d.declared_field_names.end());
  }
}

void link_parents(AnalysisContext& ctx, const PrescanState& state) {
  const ann::ClassLookup classes = file_class_lookup(ctx);
  const ann::GenericLowering lower_argument = parent_argument_lowering(ctx);
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    const ann::ClassDeclaration& d = state.scan.classes[i];
    if (d.parents.empty()) continue;
    std::vector<TableIndex> ids;
    for (const std::string& parent : d.parents) {
      // Only the head's base name is looked up, so `Base<string>` links to Base. Parents that do
      // not parse or name no known class are skipped.
      std::optional<ann::TypeHead> head = ann::parse_annotation_type_text(parent);
      if (!head) continue;
      if (std::optional<TableIndex> id = classes(head->base)) ids.push_back(*id);
    }
    std::vector<ann::ParentInstantiation> args =
        ann::generic_parent_arguments(d.parents, d.generic_names, classes, lower_argument);
    // Taken only after the parent arguments are worked out, since lowering them may append tables
    // and a reference taken earlier could be left dangling.
    TableInfo& table = ctx.table_mut(state.table_of(i));
    detail::append_missing(table.parents, ids);
    for (ann::ParentInstantiation& entry : args) {
      // The first arguments recorded for a parent stay: if `Base<string>` and then `Base<number>`
      // are listed, the second is ignored.
      const bool listed = std::any_of(table.parent_type_args.begin(), table.parent_type_args.end(),
                                      [&](const ParentTypeArgs& p) { return p.parent == entry.class_id; });
      if (!listed) table.parent_type_args.push_back({entry.class_id, std::move(entry.args)});
    }
  }
  // A declaration that took another's fields takes its parents too, now that they are linked.
  for (const auto& [taker, source] : state.adopted) {
    // A copy, so the source's list is not read while the tables are being changed.
    const std::vector<TableIndex> parents = ctx.table(state.table_of(source)).parents;
    detail::append_missing(ctx.table_mut(state.table_of(taker)).parents, parents);
  }
}

}  // namespace

namespace detail {

InheritanceRun run_annotation_prescan(AnalysisContext& ctx) {
  // Held for the whole pass, so the store outlives every reference taken into it.
  const StoreRef store = ctx.shared;
  if (!store) platform::invariant_stop("analysis has no store");
  PrescanState state;
  if (ctx.tree) {
    // The steps below change their copy; the diagnostics read the scan as made.
    auto scanned = std::make_shared<const ann::FileAnnotationIndex>(
        ann::scan_file_annotation_declarations(*ctx.tree, ctx.tree->root().index()));
    state.scan = *scanned;
    ctx.annotation_declarations = std::move(scanned);
  }
  // Runs before registration because class_table reads these declarations; members added
  // afterwards would be missing from what it builds.
  for (ann::ClassDeclaration& d : state.scan.classes) ann::apply_enum_builder_members(d, store->anchored_paths);
  ctx.is_meta_file = state.scan.is_meta;
  // All classes are registered before any alias or field is handled, so an annotation can name a
  // class declared further down the file.
  register_classes(ctx, state);
  record_binding_offsets(ctx, state);
  detail::register_aliases(ctx, state);
  detail::lower_declared_fields(ctx, state);
  // Set before the merge, import and inheritance steps, so the flag reflects the members in each
  // declaration itself and not fields gained from elsewhere.
  for (std::size_t i = 0; i < state.scan.classes.size(); ++i) {
    if (!state.scan.classes[i].members.empty()) ctx.table_mut(state.table_of(i)).has_declared_fields = true;
  }
  // The groups must exist before the steps that use group_of, which stops the program on a name it
  // does not hold.
  group_by_name(state);
  detail::merge_same_name_declarations(ctx, state);
  detail::attach_call_signatures(ctx, state);
  detail::import_store_fields(ctx, state);
  detail::derive_index_types(ctx, state);
  const detail::InheritanceRun run = detail::inherit_until_stable(ctx, state);
  // Comes last because it reads state.adopted, which has to be complete by then.
  link_parents(ctx, state);
  return run;
}

}  // namespace detail

void prescan_annotations(AnalysisContext& ctx) { detail::run_annotation_prescan(ctx); }

}  // namespace orvane::engine::analysis
