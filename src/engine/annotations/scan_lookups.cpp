// Lookups of the global scan over its maps.
#include "engine/annotations/scan_lookups.hpp"

#include "engine/annotations/call_local_kinds.hpp"
#include "engine/annotations/keyed_fields.hpp"
#include "engine/annotations/table_shapes.hpp"

namespace orvane::engine::annotations {

std::vector<ScannedField> table_local_fields(const ScanMaps& maps, std::string_view name) {
  KeyedFields fields;
  if (const syntax::SyntaxNode* table = find_name(maps.local_table_constructors, name)) {
    fields = KeyedFields(
        scan_table_constructor_fields(table->tree(), table->index(), maps.value_kind_context));
  }
  if (const KeyedFields* assigned = find_name(maps.table_field_assignments, name)) {
    // Its keys are already unique, so onto no constructor fields it is a plain copy.
    if (fields.empty()) return assigned->fields();
    for (const ScannedField& f : assigned->fields()) fields.assign(f.key, f.kind, f.key_range, false);
  }
  return std::move(fields).take();
}

std::optional<AnnotationType> declared_name_type(const ScanMaps& maps, std::string_view name) {
  const ScanContext& scan = maps.value_kind_context.context;
  if (const std::string* cls = find_name(scan.local_classes, name)) return AnnotationType::simple(*cls);
  if (const std::string* type = find_name(scan.local_type_names, name)) return AnnotationType::simple(*type);
  if (const AnnotationType* t = find_name(maps.local_type_annotations, name)) return *t;
  if (const AnnotationType* t = find_name(maps.call_result_types, name)) return *t;
  if (const AnnotationType* t = find_name(maps.local_literal_types, name)) return *t;
  return std::nullopt;
}

namespace {

// `{}`: a constructor without a single field gives no constructor fields.
bool has_no_fields(const syntax::SyntaxNode& table) {
  for (syntax::SyntaxElement e : table.children()) {
    if (e.is_node() && e.kind() == syntax::SyntaxKind::Field) return false;
  }
  return true;
}

// The Table kind of a table local: its fields as key and kind pairs. A local with only field
// assignments (`local T = {}` then `T.k = v`), the common shape, has its pairs copied from the
// assigned list directly, with no field list made between.
FieldValueKind table_local_kind(const ScanMaps& maps, std::string_view name) {
  const syntax::SyntaxNode* table = find_name(maps.local_table_constructors, name);
  const KeyedFields* assigned = find_name(maps.table_field_assignments, name);
  if (assigned && (!table || has_no_fields(*table))) {
    std::vector<TableFieldKind> pairs;
    pairs.reserve(assigned->size());
    for (const ScannedField& f : assigned->fields()) pairs.emplace_back(f.key, f.kind);
    return value_kind::Table{std::move(pairs)};
  }
  return value_kind::Table{shape_pairs(table_local_fields(maps, name))};
}

// The kind a name's local gives: a function, a table, a call's result; none for other names.
std::optional<FieldValueKind> local_name_kind(const ScanMaps& maps, std::string_view name) {
  if (has_name(maps.function_locals, name)) return value_kind::Function{};
  if (has_name(maps.table_locals, name)) {
    if (!maps.table_local_kinds) return table_local_kind(maps, name);
    if (const FieldValueKind* kept = find_name(*maps.table_local_kinds, name)) return *kept;
    FieldValueKind kind = table_local_kind(maps, name);
    // Keyed by the set's own view of the name, which lives as long as the tree's text.
    maps.table_local_kinds->emplace(*maps.table_locals.find(name), kind);
    return kind;
  }
  if (const FieldValueKind* kind = maps.value_kind_context.call_value_kinds.find(name)) return *kind;
  return std::nullopt;
}

}  // namespace

FieldValueKind path_value_kind(const ScanMaps& maps, std::vector<std::string> path) {
  if (path.empty()) return value_kind::Unknown{};
  if (path.size() >= 2) {
    path.front() = canonical_addon_ns_path(maps.value_kind_context.context, path.front());
    return value_kind::FieldRef{std::move(path)};
  }
  if (std::optional<FieldValueKind> kind = local_name_kind(maps, path.front())) return std::move(*kind);
  return value_kind::FieldRef{std::move(path)};
}

FieldValueKind borrowed_path_value_kind(const ScanMaps& maps, const std::vector<std::string>& path) {
  if (path.size() == 1) {
    if (std::optional<FieldValueKind> kind = local_name_kind(maps, path.front())) return std::move(*kind);
    return value_kind::FieldRef{path};
  }
  return path_value_kind(maps, path);
}

const std::string* local_global_copy_at(const NameMap<GlobalCopyEntry>& copies, std::string_view name,
                                        syntax::TextSize position) {
  const GlobalCopyEntry* copy = find_name(copies, name);
  if (!copy || position < copy->offset) return nullptr;
  return &copy->global;
}

namespace {

// In line in both forms: the form with the map is asked of nearly every path the scan reads.
template <class Segment>
[[gnu::always_inline]] inline bool expand_alias(std::vector<Segment>& path, const PathAliasEntry* alias,
                                                syntax::TextSize position) {
  if (path.size() < 2 || !alias || position < alias->offset) return false;
  path.erase(path.begin());
  path.insert(path.begin(), alias->path.begin(), alias->path.end());
  return true;
}

}  // namespace

void expand_alias_prefix(std::vector<std::string>& path, const NameMap<PathAliasEntry>& aliases,
                         syntax::TextSize position) {
  if (path.size() < 2) return;
  expand_alias(path, find_name(aliases, path.front()), position);
}

bool expand_alias_prefix(std::vector<std::string_view>& path, const PathAliasEntry* alias, syntax::TextSize position) {
  return expand_alias(path, alias, position);
}

}  // namespace orvane::engine::annotations
