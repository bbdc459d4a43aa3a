// The add-on namespace split by add-on root.
#include "engine/pre_globals/addon_namespace_split.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/pre_globals/addon_namespace.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/namespace_subtables.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals {

namespace {

constexpr std::string_view kSplitNamespaceName = "__addon_ns__";

// One add-on root and what its files declare.
struct SplitRoot {
  std::string path;
  std::vector<std::string> parts;
  model::StringSet names;
  model::StringMap<core::ValueType> types;
  model::StringMap<core::ExternalLocation> locations;
  MemberPathSet paths;
  // Its namespace classes in byte order; none when the root has no entry.
  std::optional<std::vector<std::string>> classes;
};

// A function or value stored below the add-on namespace by a known file.
struct SplitMember {
  const annotations::ExternalGlobal* global = nullptr;
  std::vector<std::string> full_path;  // member path, then the member
  bool direct = false;
  bool value = false;
  std::vector<std::size_t> roots;  // indices of the roots its file lies under
};

std::vector<std::string> split_path_parts(std::string_view path) {
  std::vector<std::string> parts;
  core::for_each_path_component(path, [&](std::string_view part) { parts.emplace_back(part); });
  return parts;
}

std::vector<SplitRoot> split_roots(const FileAddonRoots& file_addon_roots, const AddonRootClasses& addon_root_classes) {
  core::PathSet seen;
  std::vector<SplitRoot> roots;
  auto add = [&](const std::string& path) {
    if (!seen.insert(path).second) return;
    SplitRoot root;
    root.path = path;
    root.parts = split_path_parts(path);
    roots.push_back(std::move(root));
  };
  for (const auto& [file, root] : file_addon_roots) add(root);
  for (const auto& [root, classes] : addon_root_classes) add(root);
  std::sort(roots.begin(), roots.end(), [](const SplitRoot& a, const SplitRoot& b) { return a.parts < b.parts; });
  for (SplitRoot& root : roots) {
    auto it = addon_root_classes.find(root.path);
    if (it == addon_root_classes.end()) continue;
    root.classes.emplace(it->second.begin(), it->second.end());
    std::sort(root.classes->begin(), root.classes->end());
  }
  return roots;
}

bool split_parts_under(const std::vector<std::string>& file, const std::vector<std::string>& root) {
  return root.size() <= file.size() && std::equal(root.begin(), root.end(), file.begin());
}

std::vector<SplitMember> split_members(std::span<const annotations::ExternalGlobal> globals,
                                       const std::vector<SplitRoot>& roots) {
  using annotations::GlobalKindIndex;
  core::PathMap<std::vector<std::size_t>> roots_of_file;
  std::vector<SplitMember> members;
  for (const annotations::ExternalGlobal& g : globals) {
    if (g.name != kSplitNamespaceName || !g.source_path) continue;
    SplitMember m;
    m.global = &g;
    if (const auto* method = g.kind.as<annotations::global_kind::Method>()) {
      m.full_path = method->owner_path;
      m.full_path.push_back(method->name);
    } else if (const auto* field = g.kind.as<annotations::global_kind::Field>()) {
      m.full_path = field->owner_path;
      m.full_path.push_back(field->name);
      m.value = true;
    } else {
      continue;
    }
    m.direct = m.full_path.size() == 1;
    const std::string file = g.source_path->string();
    auto known = roots_of_file.find(file);
    if (known == roots_of_file.end()) {
      std::vector<std::size_t> under;
      const std::vector<std::string> parts = split_path_parts(file);
      for (std::size_t i = 0; i < roots.size(); ++i)
        if (split_parts_under(parts, roots[i].parts)) under.push_back(i);
      known = roots_of_file.emplace(file, std::move(under)).first;
    }
    m.roots = known->second;
    members.push_back(std::move(m));
  }
  return members;
}

// No type, `any` and a table without an id leave a member untyped.
bool split_type_counts(const std::optional<core::ValueType>& type) {
  if (!type || type->kind() == core::TypeKind::Any) return false;
  return type->kind() != core::TypeKind::Table || type->table_index().has_value();
}

void collect_root_declarations(model::PreResolvedGlobals& store, const std::vector<SplitMember>& members,
                               std::vector<SplitRoot>& roots) {
  for (const SplitMember& m : members) {
    const annotations::ExternalGlobal& g = *m.global;
    std::optional<core::ValueType> type;
    if (m.direct && m.value && !g.types.empty()) {
      type = resolve_type_by_names_fresh(g.types.front(), store.classes, store.aliases, store.parameterized_aliases);
      if (!split_type_counts(type)) type.reset();
    }
    const bool located = m.direct && (g.decl_start != 0 || g.decl_end != 0);
    for (const std::size_t r : m.roots) {
      SplitRoot& root = roots[r];
      root.names.insert(m.full_path.front());
      root.paths.insert(m.full_path);
      const std::string& member = m.full_path.back();
      if (type && !root.types.contains(member)) root.types.emplace(member, *type);
      if (located && !root.locations.contains(member))
        root.locations.emplace(member, core::ExternalLocation{g.source_path->string(), g.decl_start, g.decl_end, 0, 0,
                                                              std::nullopt});
    }
  }
}

// The class's own names from before the namespace was distributed into it.
model::StringSet split_own_class_fields(const model::PreResolvedGlobals& store, const std::string& cls) {
  model::StringSet own;
  if (auto it = store.namespace_class_fields.find(cls); it != store.namespace_class_fields.end())
    own.insert(it->second.begin(), it->second.end());
  return own;
}

// A namespace class loses the fields that only roots outside its own declare.
void clean_namespace_classes(model::PreResolvedGlobals& store, const std::vector<SplitRoot>& roots) {
  model::StringMap<std::vector<std::size_t>> class_roots;
  for (std::size_t r = 0; r < roots.size(); ++r)
    if (roots[r].classes)
      for (const std::string& cls : *roots[r].classes) class_roots[cls].push_back(r);
  std::vector<std::string> class_names;
  for (const auto& [cls, owners] : class_roots) class_names.push_back(cls);
  std::sort(class_names.begin(), class_names.end());

  for (const std::string& cls : class_names) {
    const std::optional<TableIndex> table = table_named(store.classes, cls);
    if (!table) continue;
    const std::vector<std::size_t>& owners = class_roots[cls];
    const model::StringSet own = split_own_class_fields(store, cls);
    auto is_owner = [&](std::size_t r) { return std::find(owners.begin(), owners.end(), r) != owners.end(); };
    std::vector<std::string> dropped;
    for (const auto& [name, field] : table_at(store.tables, *table).fields) {
      const bool owned = std::any_of(owners.begin(), owners.end(), [&](std::size_t r) { return roots[r].names.contains(name); });
      if (owned || own.contains(name)) continue;
      bool elsewhere = false;
      for (std::size_t r = 0; r < roots.size() && !elsewhere; ++r) elsewhere = !is_owner(r) && roots[r].names.contains(name);
      if (elsewhere) dropped.push_back(name);
    }
    if (dropped.empty()) continue;
    model::TableInfo& target = table_mut(store.tables, *table);
    for (const std::string& name : dropped) target.fields.erase(name);
  }
}

// The names a root's table takes: its members' top names and its namespace classes' fields.
std::vector<model::StringSet> extended_root_names(const model::PreResolvedGlobals& store,
                                                  const std::vector<SplitRoot>& roots) {
  std::vector<model::StringSet> names;
  names.reserve(roots.size());
  for (const SplitRoot& root : roots) {
    model::StringSet set = root.names;
    if (root.classes)
      for (const std::string& cls : *root.classes)
        if (const std::optional<TableIndex> table = table_named(store.classes, cls))
          for (const auto& [name, field] : table_at(store.tables, *table).fields) set.insert(name);
    names.push_back(std::move(set));
  }
  return names;
}

// The root's table and its namespace class exchange fields: the table takes what it lacks, the
// class takes what it lacks and the root's own typed members.
void sync_root_class(model::PreResolvedGlobals& store, const SplitRoot& root, TableIndex own, const std::string& cls) {
  const std::optional<TableIndex> table = table_named(store.classes, cls);
  if (!table || *table == own) return;
  std::vector<std::pair<std::string, model::FieldInfo>> into_root;
  {
    const model::TableInfo& root_table = table_at(store.tables, own);
    for (const auto& [name, field] : table_at(store.tables, *table).fields)
      if (!root_table.fields.contains(name)) into_root.emplace_back(name, field);
  }
  model::TableInfo& root_table = table_mut(store.tables, own);
  for (auto& [name, field] : into_root) root_table.fields.insert_or_assign(name, std::move(field));

  const model::StringSet own_fields = split_own_class_fields(store, cls);
  std::vector<std::pair<std::string, model::FieldInfo>> into_class;
  {
    const model::TableInfo& class_table = table_at(store.tables, *table);
    for (const auto& [name, field] : table_at(store.tables, own).fields) {
      const model::FieldInfo* held = class_table.fields.find(name);
      const bool replaces = !own_fields.contains(name) && root.types.contains(name);
      if (!held || (replaces && !(*held == field))) into_class.emplace_back(name, field);
    }
  }
  if (into_class.empty()) return;
  model::TableInfo& class_table = table_mut(store.tables, *table);
  for (auto& [name, field] : into_class) class_table.fields.insert_or_assign(name, std::move(field));
}

}  // namespace

void split_addon_namespace(model::PreResolvedGlobals& store, const FileAddonRoots& file_addon_roots,
                           const AddonRootClasses& addon_root_classes,
                           std::span<const annotations::ExternalGlobal> globals) {
  if (!store.addon_table_idx || (file_addon_roots.empty() && addon_root_classes.empty())) return;
  const TableIndex shared = *store.addon_table_idx;

  std::vector<SplitRoot> roots = split_roots(file_addon_roots, addon_root_classes);
  const std::vector<SplitMember> members = split_members(globals, roots);
  collect_root_declarations(store, members, roots);
  if (!addon_root_classes.empty()) clean_namespace_classes(store, roots);
  const std::vector<model::StringSet> root_names = extended_root_names(store, roots);
  MemberPathSet all_paths;
  for (const SplitRoot& root : roots) all_paths.insert_all(root.paths);

  std::vector<std::pair<std::string, model::FieldInfo>> snapshot;
  for (const auto& [name, field] : table_at(store.tables, shared).fields) snapshot.emplace_back(name, field);
  model::StringMap<core::ExternalLocation> snapshot_locations;
  if (const auto* known = store.field_locations.get(shared)) snapshot_locations = *known;

  core::PathMap<TableSubstitution> substitutions;
  for (std::size_t r = 0; r < roots.size(); ++r) {
    const SplitRoot& root = roots[r];
    const model::StringSet& names = root_names[r];
    const TableIndex own = push_table(store.tables, model::TableInfo{});
    TableSubstitution substitution;
    substitution.emplace(shared, own);

    model::TableInfo built;
    for (const auto& [name, info] : snapshot) {
      if (!names.contains(name)) continue;
      model::FieldInfo field = info;
      if (auto typed = root.types.find(name); typed != root.types.end()) {
        const ExprId expr = push_constant(store.exprs, typed->second);
        if (auto it = store.expr_writer_records.find(info.value_expr); it != store.expr_writer_records.end()) {
          std::vector<model::WriterEntry> records = it->second;
          store.expr_writer_records.insert_or_assign(expr, std::move(records));
        }
        field.value_expr = expr;
        field.ty = typed->second;
      } else if (const std::optional<TableIndex> held = constant_table(store.exprs, info.value_expr);
                 held && held->is_global() && !is_registered_class_value(store, info.value_expr, *held)) {
        const std::string prefix[] = {name};
        const TableIndex copy =
            copy_namespace_subtable(store, *held, prefix, root.path, root.paths, all_paths, 0, substitution);
        retarget_field_table(store, field, copy, root.path);
      }
      built.fields.insert_or_assign(name, std::move(field));

      const core::ExternalLocation* location = nullptr;
      if (auto it = root.locations.find(name); it != root.locations.end()) location = &it->second;
      else if (auto it = snapshot_locations.find(name); it != snapshot_locations.end()) location = &it->second;
      if (location) store.field_locations.get_mut_copy(own).insert_or_assign(name, *location);
    }
    table_mut(store.tables, own) = std::move(built);
    store.addon_tables_by_root.insert_or_assign(root.path, own);
    substitutions.insert_or_assign(root.path, std::move(substitution));

    if (root.classes)
      for (const std::string& cls : *root.classes) sync_root_class(store, root, own, cls);
  }

  for (std::size_t i = 0; i < store.namespace_functions.size(); ++i) {
    const FunctionIndex function = store.namespace_functions[i];
    const model::Function& f = store.functions.get(function.position());
    const SymbolIndex param = platform::checked_at(f.args, 0, "function parameters");
    const model::Symbol& symbol = store.symbols.get(param.position());
    const model::SymbolVersion& version = platform::checked_at(symbol.versions, 0, "symbol versions");
    if (!version.resolved || version.resolved->kind() != core::TypeKind::Table) continue;
    const std::optional<TableIndex> old = version.resolved->table_index();
    if (!old) continue;
    const core::ExternalLocation* location = store.function_locations.get(function);
    if (!location || file_addon_roots.empty()) continue;
    auto root = file_addon_roots.find(location->path);
    if (root == file_addon_roots.end()) continue;
    auto substitution = substitutions.find(root->second);
    if (substitution == substitutions.end() || substitution->second.empty()) continue;
    auto copy = substitution->second.find(*old);
    if (copy == substitution->second.end()) continue;
    retype_self_param(store, function, *old, copy->second);
  }
}

}  // namespace orvane::engine::pre_globals
