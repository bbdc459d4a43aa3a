// The finishing steps of both builds on the add-on namespace table.
#include "engine/pre_globals/addon_namespace.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals {

using core::ValueType;

namespace {

// The parts are views into `path`, so its text must outlive the result.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  core::for_each_path_component(path, [&](std::string_view c) { out.push_back(c); });
  return out;
}

// Counts equal parts from the front and stops at the first difference: a/b/c against a/b/d gives
// 2, whatever follows.
std::size_t shared_leading(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// Whether class `cls` receives a namespace field defined at `location` (when known).
bool receives(std::string_view cls, std::size_t class_count, const core::ExternalLocation* location,
              const AddonNamespaceClasses& classes_by_file) {
  // With a single class there is nothing to choose, so it also receives fields whose location is
  // unknown. With several, such a field goes to none of them.
  if (class_count == 1) return true;
  if (!location) return false;
  // A file with an entry of its own settles the matter; nearness is weighed only for files the map
  // does not name.
  if (auto it = classes_by_file.find(location->path); it != classes_by_file.end()) return it->second == cls;
  // For a field from a/ui/x, a class declared in a/ui/p shares two parts and one declared in
  // a/core/q shares one, so only the first receives it. On a tie each class at the best share
  // receives the field, and that includes a best share of 0, where no declaring file has a leading
  // part in common.
  const std::vector<std::string_view> at = components(location->path);
  std::size_t best = 0;
  std::vector<std::pair<std::size_t, const std::string*>> shares;
  for (const auto& [path, name] : classes_by_file) {
    const std::size_t shared = shared_leading(components(path), at);
    best = std::max(best, shared);
    shares.emplace_back(shared, &name);
  }
  return std::any_of(shares.begin(), shares.end(),
                     [&](const auto& s) { return s.first == best && *s.second == cls; });
}

}  // namespace

void merge_addon_fields_into_classes(model::PreResolvedGlobals& store) {
  if (!store.addon_table_idx) return;
  const TableIndex ns = *store.addon_table_idx;
  // The names are copied first because the loop below writes to this same table while it works
  // through them.
  std::vector<std::string> names;
  for (const auto& [name, field] : table_at(store.tables, ns).fields) names.push_back(name);
  for (const std::string& name : names) {
    std::optional<TableIndex> cls = table_named(store.classes, name);
    if (!cls) continue;
    const model::FieldInfo* field = table_at(store.tables, ns).fields.find(name);
    if (!field) platform::invariant_stop("no entry found for key");
    std::optional<TableIndex> held = constant_table(store.exprs, field->value_expr);
    // Passes over values that are not a constant global table, and fields that already point at
    // the class, so a field that has been merged is left alone on another run.
    if (!held || !held->is_global() || *held == *cls) continue;
    // The fields to move are gathered before anything is written, so no map changes while it is
    // being walked.
    std::vector<std::pair<std::string, model::FieldInfo>> moved;
    const model::TableInfo& into = table_at(store.tables, *cls);
    for (const auto& [field_name, info] : table_at(store.tables, *held).fields)
      if (!into.fields.contains(field_name)) moved.emplace_back(field_name, info);
    if (!moved.empty()) {
      model::TableInfo& target = table_mut(store.tables, *cls);
      for (auto& [field_name, info] : moved) target.fields.insert_or_assign(field_name, std::move(info));
    }
    // The field gets a new expression instead of a change to the old one, so whatever else holds
    // the old id still sees the former table.
    const ExprId expr = push_constant(store.exprs, ValueType::table(*cls));
    table_mut(store.tables, ns).fields.find(name)->value_expr = expr;
  }
}

void distribute_addon_namespace(model::PreResolvedGlobals& store, const AddonNamespaceClasses& addon_namespace_classes) {
  std::vector<std::string> class_names;
  for (const auto& [path, name] : addon_namespace_classes) class_names.push_back(name);
  // Sorting makes the result independent of the map's order. Removing duplicates matters to
  // `receives`, which is given the number of distinct classes: two files that declare the same
  // class leave one name, and that class then gets every field it lacks.
  std::sort(class_names.begin(), class_names.end());
  class_names.erase(std::unique(class_names.begin(), class_names.end()), class_names.end());
  if (class_names.empty() || !store.addon_table_idx) return;
  const TableIndex ns = *store.addon_table_idx;

  for (std::size_t i = 0; i < store.namespace_functions.size(); ++i) {
    const FunctionIndex function = store.namespace_functions[i];
    const core::ExternalLocation* location = store.function_locations.get(function);
    if (!location || addon_namespace_classes.empty()) continue;
    auto mapped = addon_namespace_classes.find(location->path);
    if (mapped == addon_namespace_classes.end()) continue;
    // Only a `self` still typed as the namespace table is changed; retype_self_param leaves other
    // types as they are.
    if (std::optional<TableIndex> cls = table_named(store.classes, mapped->second)) retype_self_param(store, function, ns, *cls);
  }

  model::StringMap<core::ExternalLocation> locations;
  if (const auto* known = store.field_locations.get(ns)) locations = *known;
  for (const std::string& name : class_names) {
    std::optional<TableIndex> cls = table_named(store.classes, name);
    if (!cls || *cls == ns) continue;
    // The class's own field names must be recorded before the exchange below, since afterwards
    // they could not be told from received ones. split_addon_namespace later reads this list to
    // decide which fields a class keeps.
    std::vector<std::string>& own_names = store.namespace_class_fields[name];
    for (const auto& [field_name, info] : table_at(store.tables, *cls).fields)
      if (std::find(own_names.begin(), own_names.end(), field_name) == own_names.end()) own_names.push_back(field_name);

    // The namespace takes only names it lacks, and the class does the same further down, so a name
    // present on both sides keeps its separate value on each. The copies are gathered first
    // because inserting would change a table that is still being read.
    std::vector<std::pair<std::string, model::FieldInfo>> to_namespace;
    const model::TableInfo& namespace_table = table_at(store.tables, ns);
    for (const auto& [field_name, info] : table_at(store.tables, *cls).fields)
      if (!namespace_table.fields.contains(field_name)) to_namespace.emplace_back(field_name, info);
    if (!to_namespace.empty()) {
      model::TableInfo& target = table_mut(store.tables, ns);
      for (auto& [field_name, info] : to_namespace) target.fields.insert_or_assign(field_name, std::move(info));
    }

    std::vector<std::pair<std::string, model::FieldInfo>> to_class;
    const model::TableInfo& class_info = table_at(store.tables, *cls);
    for (const auto& [field_name, info] : table_at(store.tables, ns).fields) {
      if (class_info.fields.contains(field_name)) continue;
      // Fields that an earlier class has just brought into the namespace are walked here too. A
      // name without a known location is not passed on when there are several classes.
      auto located = locations.find(field_name);
      const core::ExternalLocation* location = located == locations.end() ? nullptr : &located->second;
      if (receives(name, class_names.size(), location, addon_namespace_classes)) to_class.emplace_back(field_name, info);
    }
    if (!to_class.empty()) {
      model::TableInfo& target = table_mut(store.tables, *cls);
      for (auto& [field_name, info] : to_class) target.fields.insert_or_assign(field_name, std::move(info));
    }
  }
}

// Both the function and its first parameter must have global ids, because subtracting
// GLOBAL_ID_BASE is what turns an id into a position in the store. The function must also have a
// parameter.
void retype_self_param(model::PreResolvedGlobals& store, FunctionIndex function, TableIndex old_table,
                       TableIndex new_table) {
  const model::Function& f = store.functions.get(function.value() - GLOBAL_ID_BASE);
  const SymbolIndex param = platform::checked_at(f.args, 0, "function parameters");
  const model::Symbol& symbol = store.symbols.get(param.value() - GLOBAL_ID_BASE);
  const model::SymbolVersion& version = platform::checked_at(symbol.versions, 0, "symbol versions");
  // A parameter without a type, or with a type other than the old table, is left alone, so a
  // `self` that was given another class keeps it.
  if (!version.resolved || *version.resolved != ValueType::table(old_table)) return;
  // Only the first version changes; types recorded by later versions of the parameter stay. Write
  // access is asked for only here, once a change is certain.
  store.symbols.get_mut(param.value() - GLOBAL_ID_BASE).versions.front().resolved = ValueType::table(new_table);
}

}  // namespace orvane::engine::pre_globals
