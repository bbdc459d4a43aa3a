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
  // The first located direct declaration of each name; its location is made when used.
  model::StringMap<const annotations::ExternalGlobal*> locations;
  MemberPathSet paths;
  // Its namespace classes in byte order; none when the root has no entry.
  std::optional<std::vector<std::string>> classes;
};

// A function or value stored below the add-on namespace by a known file.
struct SplitMember {
  const annotations::ExternalGlobal* global = nullptr;
  std::span<const std::string> owner;  // the member path
  const annotations::MemberName* member = nullptr;
  bool value = false;
  const std::vector<std::size_t>* roots = nullptr;  // indices of the roots its file lies under

  bool direct() const noexcept { return owner.empty(); }
  std::string_view top() const noexcept { return owner.empty() ? member->view() : std::string_view(owner.front()); }
};

std::vector<std::string> split_path_parts(std::string_view path) {
  std::vector<std::string> parts;
  core::for_each_path_component(path, [&](std::string_view part) { parts.emplace_back(part); });
  return parts;
}

std::vector<SplitRoot> split_roots(const FileAddonRoots& file_addon_roots, const AddonRootClasses& addon_root_classes) {
  core::PathMap<std::size_t> seen;
  std::vector<SplitRoot> roots;
  // Texts naming one path keep the byte-wise smallest, whatever order the maps hold them in.
  auto add = [&](const std::string& path) {
    if (auto [at, added] = seen.try_emplace(path, roots.size()); !added) {
      std::string& kept = roots[at->second].path;
      if (path < kept) kept = path;
      return;
    }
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

// The members, each with the roots its file lies under (worked out once per file; the roots
// of each file are kept in `roots_of_file`, which must outlive the members).
std::vector<SplitMember> split_members(const annotations::GlobalLists& globals,
                                       const std::vector<SplitRoot>& roots,
                                       core::PathMap<std::vector<std::size_t>>& roots_of_file) {
  std::vector<SplitMember> members;
  const std::vector<std::size_t>* last_roots = nullptr;
  std::string_view last_file;
  for (const annotations::ExternalGlobal& g : globals) {
    if (g.name != kSplitNamespaceName || !g.source_path) continue;
    SplitMember m;
    m.global = &g;
    if (const auto* method = g.kind.as<annotations::global_kind::Method>()) {
      m.owner = method->owner_path;
      m.member = &method->name;
    } else if (const auto* field = g.kind.as<annotations::global_kind::Field>()) {
      m.owner = field->owner_path;
      m.member = &field->name;
      m.value = true;
    } else {
      continue;
    }
    const std::string& file = g.source_path->native();
    if (!last_roots || file != last_file) {
      auto known = roots_of_file.find(file);
      if (known == roots_of_file.end()) {
        std::vector<std::size_t> under;
        const std::vector<std::string> parts = split_path_parts(file);
        for (std::size_t i = 0; i < roots.size(); ++i)
          if (split_parts_under(parts, roots[i].parts)) under.push_back(i);
        known = roots_of_file.emplace(file, std::move(under)).first;
      }
      last_roots = &known->second;
      last_file = file;
    }
    if (last_roots->empty()) continue;
    m.roots = last_roots;
    members.push_back(m);
  }
  return members;
}

// No type, `any` and a table without an id leave a member untyped.
bool split_type_counts(const std::optional<core::ValueType>& type) {
  if (!type || type->kind() == core::TypeKind::Any) return false;
  return type->kind() != core::TypeKind::Table || type->table_index().has_value();
}

void collect_root_declarations(model::PreResolvedGlobals& store, const std::vector<SplitMember>& members,
                               std::vector<SplitRoot>& roots, MemberPathSet& all_paths) {
  for (const SplitMember& m : members) {
    const annotations::ExternalGlobal& g = *m.global;
    const std::string member = m.member->str();
    // First wins: an annotation is resolved only while some root still lacks the name.
    std::optional<core::ValueType> type;
    if (m.direct() && m.value && !g.rare().types.empty() &&
        std::any_of(m.roots->begin(), m.roots->end(), [&](std::size_t r) { return !roots[r].types.contains(member); })) {
      type = resolve_type_by_names_fresh(g.rare().types.front(), store.classes, store.aliases, store.parameterized_aliases);
      if (!split_type_counts(type)) type.reset();
    }
    const bool located = m.direct() && (g.decl_start != 0 || g.decl_end != 0);
    for (const std::size_t r : *m.roots) {
      SplitRoot& root = roots[r];
      root.names.insert(std::string(m.top()));
      // Path sets are only asked about paths below a namespace field (two segments or more),
      // so a direct member's one-segment path would never be looked at.
      if (!m.direct()) {
        root.paths.insert(m.owner, member);
        all_paths.insert(m.owner, member);
      }
      if (type) root.types.try_emplace(member, *type);
      if (located) root.locations.try_emplace(member, &g);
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
    // The kept fields are collected in order and the map replaced once: erasing one by one
    // would redo the map each time.
    model::FieldMap kept;
    bool dropped = false;
    for (const auto& [name, field] : table_at(store.tables, *table).fields) {
      const auto& name_seen = name;  // clang 14 cannot capture a structured binding
      const bool owned =
          std::any_of(owners.begin(), owners.end(), [&](std::size_t r) { return roots[r].names.contains(name_seen); });
      bool elsewhere = false;
      if (!owned && !own.contains(name))
        for (std::size_t r = 0; r < roots.size() && !elsewhere; ++r) elsewhere = !is_owner(r) && roots[r].names.contains(name);
      if (elsewhere) dropped = true;
      else kept.insert_or_assign(name, field);
    }
    if (dropped) table_mut(store.tables, *table).fields = std::move(kept);
  }
}

// The fields of a root's namespace classes (after the cleaning): with the root's member names,
// the names its table takes.
std::vector<model::StringSet> root_class_field_names(const model::PreResolvedGlobals& store,
                                                     const std::vector<SplitRoot>& roots) {
  std::vector<model::StringSet> names(roots.size());
  for (std::size_t r = 0; r < roots.size(); ++r)
    if (roots[r].classes)
      for (const std::string& cls : *roots[r].classes)
        if (const std::optional<TableIndex> table = table_named(store.classes, cls))
          for (const auto& [name, field] : table_at(store.tables, *table).fields) names[r].insert(name);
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
                           const annotations::GlobalLists& globals) {
  if (!store.addon_table_idx || (file_addon_roots.empty() && addon_root_classes.empty())) return;
  const TableIndex shared = *store.addon_table_idx;

  std::vector<SplitRoot> roots = split_roots(file_addon_roots, addon_root_classes);
  core::PathMap<std::vector<std::size_t>> roots_of_file;
  const std::vector<SplitMember> members = split_members(globals, roots, roots_of_file);
  MemberPathSet all_paths;
  collect_root_declarations(store, members, roots, all_paths);
  if (!addon_root_classes.empty()) clean_namespace_classes(store, roots);
  const std::vector<model::StringSet> class_field_names = root_class_field_names(store, roots);

  // A copy of the field map shares its entries; later writes to the shared table copy them.
  const model::FieldMap snapshot = table_at(store.tables, shared).fields;
  // The step never writes the shared table's locations, and map entries keep their place.
  const model::StringMap<core::ExternalLocation>* shared_locations = store.field_locations.get(shared);

  core::PathMap<TableSubstitution> substitutions;
  for (std::size_t r = 0; r < roots.size(); ++r) {
    const SplitRoot& root = roots[r];
    const model::StringSet& class_fields = class_field_names[r];
    const TableIndex own = push_empty_table(store.tables);
    TableSubstitution substitution;
    substitution.emplace(shared, own);

    model::TableInfo built;
    // Entries of an unordered map keep their place when others are added.
    model::StringMap<core::ExternalLocation>* own_locations = nullptr;
    for (const auto& [name, info] : snapshot) {
      if (!root.names.contains(name) && (class_fields.empty() || !class_fields.contains(name))) continue;
      model::FieldInfo field = info;
      if (auto typed = root.types.find(name); typed != root.types.end()) {
        const ExprId expr = push_constant(store.exprs, typed->second);
        if (auto it = store.expr_writer_records.find(info.value_expr); it != store.expr_writer_records.end()) {
          std::vector<model::WriterEntry> records = it->second;
          store.expr_writer_records.write().insert_or_assign(expr, std::move(records));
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

      std::optional<core::ExternalLocation> location;
      if (auto it = root.locations.find(name); it != root.locations.end()) {
        const annotations::ExternalGlobal& g = *it->second;
        location = core::ExternalLocation{g.source_path->native(), g.decl_start, g.decl_end, 0, 0, std::nullopt};
      } else if (shared_locations) {
        if (auto it = shared_locations->find(name); it != shared_locations->end()) location = it->second;
      }
      if (!location) continue;
      if (!own_locations) own_locations = &store.field_locations.get_mut_copy(own);
      own_locations->insert_or_assign(name, std::move(*location));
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
