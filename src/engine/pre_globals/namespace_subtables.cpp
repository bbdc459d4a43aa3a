// Per-root copies of the tables that add-on namespace fields hold.
#include "engine/pre_globals/namespace_subtables.hpp"

#include <cstdint>
#include <utility>

#include "core/path_key.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals {

namespace {

// Copies below this depth still copy their own table values; deeper ones share them.
constexpr std::size_t kSubtableCopyDepth = 8;

// Builds the key with the same append_segment that insert uses; any other encoding would make
// lookups miss.
std::string subtable_path_key(std::span<const std::string> path) {
  std::string key;
  for (const std::string& segment : path) MemberPathSet::append_segment(key, segment);
  return key;
}

}  // namespace

// Compares whole components, not characters: under root "x/Foo", the file "x/Foo/a.lua" matches
// and "x/FooBar/a.lua" does not. A file with fewer components than the root fails, and a root
// without components contains every file.
bool path_lies_under(std::string_view file, std::string_view root) {
  std::vector<std::string_view> root_parts;
  core::for_each_path_component(root, [&](std::string_view part) { root_parts.push_back(part); });
  std::size_t matched = 0;
  bool differs = false;
  core::for_each_path_component(file, [&](std::string_view part) {
    // The callback ignores the remaining components once the answer is settled, either by a
    // difference or by a full match.
    if (differs || matched == root_parts.size()) return;
    if (part == root_parts[matched]) ++matched;
    else differs = true;
  });
  return !differs && matched == root_parts.size();
}

// A length before each segment keeps "a.b" as one segment apart from "a", "b".
void MemberPathSet::append_segment(std::string& key, std::string_view segment) {
  // The length goes in as four raw bytes: "a.b" gives one 7-byte key, while "a", "b" gives 10
  // bytes. The byte order is the machine's own, so keys are meaningful only in memory.
  const auto size = static_cast<std::uint32_t>(segment.size());
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key.append(segment);
}

void MemberPathSet::insert(std::span<const std::string> path) {
  if (path.empty()) return;
  insert(path.first(path.size() - 1), path.back());
}

// Inserting a, b, c stores three keys: a, then a b, then a b c. That lets `declares` answer with
// one lookup instead of scanning paths.
void MemberPathSet::insert(std::span<const std::string> owner, std::string_view member) {
  std::string key;
  auto add = [&](std::string_view segment) {
    append_segment(key, segment);
    prefixes_.insert(key);
  };
  for (const std::string& segment : owner) add(segment);
  add(member);
}

bool MemberPathSet::declares(std::span<const std::string> path) const {
  // The empty path begins every path, so it is declared as soon as the set holds anything.
  if (path.empty()) return !prefixes_.empty();
  return prefixes_.contains(subtable_path_key(path));
}

bool is_registered_class_value(const model::PreResolvedGlobals& store, ExprId expr, TableIndex table) {
  if (store.expr_writer_records.empty() || store.classes.empty()) return false;
  if (!store.expr_writer_records.contains(expr) || !table.is_global()) return false;
  const model::TableInfo* info = store.tables.find(table.position());
  if (!info || !info->name) return false;
  // The name alone is not enough: a second table of the same name that `classes` does not point to
  // is no registered class value.
  const std::optional<TableIndex> registered = table_named(store.classes, *info->name);
  return registered && *registered == table;
}

void retarget_field_table(model::PreResolvedGlobals& store, model::FieldInfo& field, TableIndex copy,
                          std::string_view root) {
  // A new constant is pushed rather than the old one changed, because other fields may still use
  // the old expression and must keep the source table.
  const ExprId expr = push_constant(store.exprs, core::ValueType::table(copy));
  const ExprId old = field.value_expr;
  if (auto it = store.expr_writer_records.find(old); it != store.expr_writer_records.end()) {
    // Copied into a local first, so that the insertion doesn't read from an entry of the map it is
    // changing.
    std::vector<model::WriterEntry> records = it->second;
    store.expr_writer_records.write().insert_or_assign(expr, std::move(records));
  }
  if (auto it = store.expr_writer_files.find(old); it != store.expr_writer_files.end()) {
    std::vector<std::string> kept;
    for (const std::string& path : it->second)
      if (path_lies_under(path, root)) kept.push_back(path);
    // When no writer file lies under the root, the new expression gets no entry at all rather than
    // an empty list.
    if (kept.empty()) store.expr_writer_files.erase(expr);
    else store.expr_writer_files.insert_or_assign(expr, std::move(kept));
  }
  field.value_expr = expr;
  if (field.ty && field.ty->kind() == core::TypeKind::Table && field.ty->table_index()) field.ty = core::ValueType::table(copy);
}

TableIndex copy_namespace_subtable(model::PreResolvedGlobals& store, TableIndex source,
                                   std::span<const std::string> prefix, std::string_view root,
                                   const MemberPathSet& root_paths, const MemberPathSet& all_paths, std::size_t depth,
                                   TableSubstitution& substitution) {
  // The recursion is bounded by the copy depth, so it needs no stack growth. The copy's fields
  // are rebuilt from the source's in their order: erasing one by one would redo the map each time.
  model::TableInfo copy = table_at(store.tables, source);
  // The fields are held locally because the recursion below appends tables to the store, which
  // could move anything still referenced there.
  const model::FieldMap fields = std::move(copy.fields);
  copy.fields = {};

  std::vector<std::string> path(prefix.begin(), prefix.end());
  // A spare last slot that takes the field's name before each recursive call, so the path is built
  // once for all fields.
  path.emplace_back();
  std::string key = subtable_path_key(prefix);
  const std::size_t prefix_size = key.size();
  for (const auto& [name, field] : fields) {
    // Cuts the key back to the prefix, dropping the previous field's segment.
    key.resize(prefix_size);
    MemberPathSet::append_segment(key, name);
    // If this root declares a.x, another root a.y and nobody a.z, the copy of a keeps x and z and
    // drops y. Only x may get a nested copy; a table held by z stays shared.
    if (root_paths.declares_key(key)) {
      copy.fields.insert_or_assign(name, field);
      if (depth >= kSubtableCopyDepth) continue;
      const ExprId value = field.value_expr;
      const std::optional<TableIndex> held = constant_table(store.exprs, value);
      // A registered class must keep one identity, so the copied field goes on pointing at the
      // shared class table.
      if (!held || !held->is_global() || is_registered_class_value(store, value, *held)) continue;
      path.back() = name;
      const TableIndex nested =
          copy_namespace_subtable(store, *held, path, root, root_paths, all_paths, depth + 1, substitution);
      model::FieldInfo* target = copy.fields.find(name);
      if (!target) platform::invariant_stop("no entry found for key");
      retarget_field_table(store, *target, nested, root);
    } else if (!all_paths.declares_key(key)) {
      copy.fields.insert_or_assign(name, field);
    }
  }

  // Must be read after the loop, since nested copies take ids first: with 50 tables at entry and
  // two nested copies at 50 and 51, this copy becomes 52. The check at push_table guards that
  // prediction.
  const TableIndex id = TableIndex::global(store.tables.len());
  if (const auto* locations = store.field_locations.get(source)) {
    model::StringMap<core::ExternalLocation> kept;
    for (const auto& [name, location] : *locations)
      if (copy.fields.contains(name)) kept.emplace(name, location);
    if (!kept.empty()) store.field_locations.get_mut_copy(id) = std::move(kept);
  }
  if (push_table(store.tables, std::move(copy)) != id) platform::invariant_stop("table id moved during the copy");
  // A source reached along two paths is copied twice, and the copy finished last is the one
  // recorded.
  substitution.insert_or_assign(source, id);
  return id;
}

}  // namespace orvane::engine::pre_globals
