// Canonical paths: a path that passes through a shared table with a recorded path is moved
// onto that path, so two files naming one table differently agree.
#include "engine/analysis/queries/access_paths/access_paths.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// Looks at the table's own field map alone; parents and the extended table are not searched.
// child_path depends on this to tell which table declares a name.
bool own_field_has(const FileAnalysis& analysis, TableIndex table, std::string_view name) {
  return analysis.table(table).fields.contains(name);
}

// The start table of a path's root, when it is a shared table.
std::optional<TableIndex> root_table(const FileAnalysis& analysis, const PathRoot& root) {
  const model::PreResolvedGlobals& store = analysis.store();
  switch (root.kind) {
    case PathRoot::Kind::Namespace:
      // The file's own table wins over the store's. It need not be a store table, so
      // canonical_shared_path tests is_global() before walking down from it.
      return analysis.addon_table ? analysis.addon_table : store.addon_table_idx;
    case PathRoot::Kind::Global: {
      const std::optional<SymbolIndex> symbol = store_global(store, root.name);
      if (!symbol) return std::nullopt;
      // The table held by the symbol's newest version is taken if it lives in the store. Otherwise
      // the id recorded for the symbol in symbol_name_ids answers, and with neither the root has
      // no start table.
      const std::optional<TableIndex> t = newest_version_table(store.symbols.get(symbol->position()));
      if (t && t->is_global()) return t;
      const auto it = store.symbol_name_ids.find(*symbol);
      if (it == store.symbol_name_ids.end()) return std::nullopt;
      return it->second;
    }
    case PathRoot::Kind::NamedTable: {
      const auto it = store.classes.find(root.name);
      // A class entry that is not a store table counts as no start table, the same as an unknown
      // name.
      if (it == store.classes.end() || !it->second.is_global()) return std::nullopt;
      return it->second;
    }
  }
  return std::nullopt;
}

// A path rooted at `_G` with segments continues at the global its first segment names.
void drop_g_root(AccessPath& path) {
  // With no segments a bare `_G` stays as it is, since there is no first segment to become the new
  // root. child_path handles that case before calling here.
  if (path.root.kind != PathRoot::Kind::Global || path.root.name != "_G" || path.segments.empty()) return;
  // The root is set before the erase, because the erase removes the segment that names it: `_G`
  // with [Foo, Bar] becomes root Foo with [Bar].
  path.root = PathRoot::global(path.segments.front());
  path.segments.erase(path.segments.begin());
}

// Recurses through composite types: an intersection counts as built in when one member does, a
// union when every member other than nil does. A function or string member therefore makes a union
// fail.
bool is_builtin_named_table(const FileAnalysis& analysis, const core::ValueType& type) {
  switch (type.kind()) {
    case core::TypeKind::Intersection:
      for (const core::ValueType& m : type.members()) {
        if (is_builtin_named_table(analysis, m)) return true;
      }
      return false;
    case core::TypeKind::Union:
      for (const core::ValueType& m : type.members()) {
        if (m.kind() != core::TypeKind::Nil && !is_builtin_named_table(analysis, m)) return false;
      }
      return true;
    case core::TypeKind::Table: {
      if (!type.table_index()) return false;
      const std::optional<std::string>& name = analysis.table(*type.table_index()).name;
      // A table name for which root_for_table_name gives no root marks a built-in table. An
      // unnamed table does not count, which leaves no_path_reason to sort it by where it lives.
      return name && !root_for_table_name(analysis.store(), *name);
    }
    default:
      return false;
  }
}

}  // namespace

// Follows the segments through store tables and remembers the deepest one with a recorded path.
// For A.B.C where the table at A.B is recorded as X.Y, the anchor covers one segment and the
// result is X.Y.C. The second value is the table the whole path reaches, empty when a segment
// could not be followed; callers may then use the path but not look up fields on it.
std::pair<AccessPath, std::optional<TableIndex>> canonical_shared_path(const FileAnalysis& analysis, AccessPath path,
                                                                       const TablePathMap& store_map) {
  const std::optional<TableIndex> start = root_table(analysis, path.root);
  if (!start) return {std::move(path), std::nullopt};
  std::optional<TableIndex> anchor;
  // Number of leading segments the anchor's recorded path replaces. It stays 0 when the start
  // table itself is the anchor, so every segment is appended again.
  std::size_t anchored = 0;
  if (store_map.contains(*start)) anchor = start;
  TableIndex table = *start;
  std::size_t walked = 0;
  // A namespace root of the file's own is not a store table: nothing below it is shared.
  if (table.is_global()) {
    for (; walked < path.segments.size(); ++walked) {
      const std::optional<TableIndex> next = shared_field_table_id(analysis.store(), table, path.segments[walked]);
      // The first segment that leads to no shared table ends the walk, but an anchor found earlier
      // still applies to the part already covered.
      if (!next) break;
      table = *next;
      if (store_map.contains(table)) {
        // A later match overwrites an earlier one, so the longest replaceable prefix wins.
        anchor = table;
        anchored = walked + 1;
      }
    }
  }
  // Must be computed before path is replaced below, because walked counts segments of the path as
  // it came in and the moved path can have another length.
  const bool complete = table.is_global() && walked == path.segments.size();
  if (anchor) {
    // Copies the recorded path, as the map is shared and must not gain the extra segments.
    AccessPath moved = store_map.at(*anchor);
    for (std::size_t i = anchored; i < path.segments.size(); ++i) moved.segments.push_back(path.segments[i]);
    path = std::move(moved);
  }
  return {std::move(path), complete ? std::optional<TableIndex>(table) : std::nullopt};
}

// Appends name to the receiver, but places an inherited member on the table that declares it. If
// Child at path C has parent Base at path B, and just Base has `run`, the result for C plus `run`
// is B.run.
PathOutcome child_path(const FileAnalysis& analysis, AccessPath receiver, std::string_view name,
                       const PathMaps& maps) {
  // A member of bare `_G` is itself a global, so it becomes a root and not a segment. drop_g_root
  // leaves a path without segments alone and would not cover this.
  if (receiver.root.kind == PathRoot::Kind::Global && receiver.root.name == "_G" && receiver.segments.empty()) {
    return PathOutcome::of(AccessPath{PathRoot::global(std::string(name)), {}});
  }
  drop_g_root(receiver);
  auto [canonical, table] = canonical_shared_path(analysis, std::move(receiver), maps.store());
  // Without a table there is nothing to search; an element segment names no field, and an own
  // field needs no move. In these cases the name goes straight onto the canonical receiver.
  if (!table || name == model::ELEMENT_SEGMENT || own_field_has(analysis, *table, name)) {
    return PathOutcome::of(path_with_segment(std::move(canonical), name));
  }
  const TableInfo& info = analysis.table(*table);
  std::optional<TableIndex> declaring;
  // Parents are tried in their stored order and the first with the field wins. The extended table
  // is a fallback after them, and none of these tables' own parents are searched.
  for (const TableIndex parent : info.parents) {
    if (own_field_has(analysis, parent, name)) {
      declaring = parent;
      break;
    }
  }
  if (!declaring && info.extends && own_field_has(analysis, *info.extends, name)) declaring = info.extends;
  if (!declaring) return PathOutcome::of(path_with_segment(std::move(canonical), name));
  if (std::optional<AccessPath> declared = table_path(analysis, *declaring, maps)) {
    return PathOutcome::of(path_with_segment(std::move(*declared), name));
  }
  // table_path failed here. An unnamed declaring table merely has no recorded path, so the
  // receiver's path is kept; a named one fails because its name has no root, which means it is
  // built in.
  if (!analysis.table(*declaring).name) return PathOutcome::of(path_with_segment(std::move(canonical), name));
  return PathOutcome::none(NoPathReason::BuiltIn);
}

PathOutcome drop_builtin_global_root(const FileAnalysis& analysis, PathOutcome outcome) {
  if (!outcome.path || outcome.path->root.kind != PathRoot::Kind::Global) return outcome;
  const model::PreResolvedGlobals& store = analysis.store();
  const std::string& name = outcome.path->root.name;
  if (const std::optional<SymbolIndex> symbol = store_global(store, name)) {
    // Symbols positioned below stub_symbols_end come from the stubs, so their globals count as
    // built in. With an end of 100, position 99 is dropped and position 100 is kept.
    if (symbol->position() < store.stub_symbols_end) return PathOutcome::none(NoPathReason::BuiltIn);
    // A store symbol beyond the stubs settles the question, so the name set below is consulted
    // just for globals the store has no symbol for.
    return outcome;
  }
  if (store.framexml_scope0_symbols.contains(model::SymbolNameRef::name(name))) {
    return PathOutcome::none(NoPathReason::BuiltIn);
  }
  return outcome;
}

// Explains a missing path from the type. The order matters: types that say nothing are answered
// first, then built-in tables, and what remains is sorted by kind.
NoPathReason no_path_reason(const FileAnalysis& analysis, const std::optional<core::ValueType>& type) {
  using core::TypeKind;
  if (!type || type->kind() == TypeKind::Any) return NoPathReason::Untyped;
  core::ValueType rest = *type;
  if (type->kind() == TypeKind::Union) {
    bool has_any = false;
    bool other = false;
    std::vector<core::ValueType> kept;
    for (const core::ValueType& m : type->members()) {
      if (m.kind() == TypeKind::Any) has_any = true;
      if (m.kind() != TypeKind::Any && m.kind() != TypeKind::Nil) other = true;
      if (m.kind() != TypeKind::Nil) kept.push_back(m);
    }
    // `any` alone or with nil tells nothing about the value. `any | string` has another member, so
    // it goes on with both members kept.
    if (has_any && !other) return NoPathReason::Untyped;
    rest = core::ValueType::union_of(std::move(kept));
  } else if (type->kind() == TypeKind::Nil) {
    // Plain nil becomes the empty union, so it shares the exit below with a union that had nothing
    // but nil in it.
    rest = core::ValueType::union_of({});
  }
  if (rest.is_empty_union()) return NoPathReason::Untyped;
  if (rest.kind() == TypeKind::Table && !rest.table_index()) return NoPathReason::Untyped;
  // Has to run before the switch, which would report a built-in named table as Unnamed or
  // FileLocal by its index alone.
  if (is_builtin_named_table(analysis, rest)) return NoPathReason::BuiltIn;
  switch (rest.kind()) {
    case TypeKind::Union:
    case TypeKind::Intersection:
    case TypeKind::TypeVariable:
    case TypeKind::OpaqueAlias:
    case TypeKind::TableShape:
      return NoPathReason::Unnamed;
    case TypeKind::Table:
      return rest.table_index()->is_global() ? NoPathReason::Unnamed : NoPathReason::FileLocal;
    default:
      return NoPathReason::BuiltIn;
  }
}

}  // namespace orvane::engine::analysis::queries
