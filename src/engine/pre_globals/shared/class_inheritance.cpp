// The class inheritance pass.
#include "engine/pre_globals/shared/class_inheritance.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/annotations/generic_class_names.hpp"
#include "engine/annotations/generic_parents.hpp"
#include "engine/annotations/value_type_conversion.hpp"
#include "engine/pre_globals/annotation_predicates.hpp"
#include "engine/pre_globals/annotation_types.hpp"

namespace orvane::engine::pre_globals::shared {

using annotations::ClassDeclaration;
using core::ValueType;

namespace {

std::optional<TableIndex> class_of(const StoreBuildView& view, std::string_view name) {
  return table_named(view.classes, name);
}

std::vector<annotations::GenericDecl> unconstrained(const std::vector<std::string>& names) {
  std::vector<annotations::GenericDecl> scope;
  scope.reserve(names.size());
  for (const std::string& n : names) scope.push_back({n, std::nullopt});
  return scope;
}

bool holds(const std::vector<TableIndex>& list, TableIndex id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Writes the index types only when they change, so an unchanged shared table is not copied.
void set_index_types(Tables& tables, TableIndex table, ValueType key, ValueType value) {
  const model::TableInfo& current = table_at(tables, table);
  if (current.key_type == key && current.value_type == value) return;
  model::TableInfo& target = table_mut(tables, table);
  target.key_type = std::move(key);
  target.value_type = std::move(value);
}

// The distinct names of the batch's classes that name parents, with their merged parent
// names, in the order each name is first declared (the walks run in it and read the lists
// the earlier ones wrote). A class without parents links to nothing, so a walk that reaches
// it stops there as it would at a class outside the batch.
struct ClassNames {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> parents;
  model::StringMap<std::size_t> positions;
};

ClassNames class_names_of(std::span<const ClassDeclaration> batch) {
  ClassNames out;
  // Sized for every declaration with parents: grown, the name map rehashed its keys at each step.
  const auto with_parents = static_cast<std::size_t>(
      std::count_if(batch.begin(), batch.end(), [](const ClassDeclaration& d) { return !d.parents.empty(); }));
  if (with_parents == 0) return out;
  out.names.reserve(with_parents);
  out.parents.reserve(with_parents);
  out.positions.reserve(with_parents);
  // A name declared first without parents and later with them takes its first place.
  std::unordered_set<std::string_view> parented;
  parented.reserve(with_parents);
  for (const ClassDeclaration& d : batch)
    if (!d.parents.empty()) parented.insert(d.name);
  for (const ClassDeclaration& d : batch) {
    if (!parented.contains(d.name)) continue;
    auto [it, inserted] = out.positions.try_emplace(d.name, out.names.size());
    if (inserted) {
      out.names.push_back(d.name);
      out.parents.emplace_back();
    }
    std::vector<std::string>& parents = out.parents[it->second];
    for (const std::string& text : d.parents) {
      std::optional<annotations::TypeHead> head = annotations::parse_annotation_type_text(text);
      if (!head || head->base == d.name) continue;
      if (std::find(parents.begin(), parents.end(), head->base) == parents.end()) parents.push_back(head->base);
    }
  }
  return out;
}

void apply_index_types_from_parents(std::span<const ClassDeclaration> batch, StoreBuildView& view) {
  for (const ClassDeclaration& d : batch) {
    if (d.parents.empty()) continue;
    std::optional<TableIndex> table = class_of(view, d.name);
    if (!table) continue;
    const std::vector<annotations::GenericDecl> scope = unconstrained(d.generic_names);
    for (const std::string& parent : d.parents) {
      if (auto kv = key_value_types_of_text(parent, scope, view))
        set_index_types(view.tables, *table, std::move(kv->first), std::move(kv->second));
    }
  }
}

void close_ancestors(const ClassNames& classes, StoreBuildView& view) {
  std::vector<std::vector<ParentLink>> links(classes.names.size());
  for (std::size_t i = 0; i < classes.names.size(); ++i) {
    for (const std::string& parent : classes.parents[i]) {
      std::optional<TableIndex> table = class_of(view, parent);
      if (!table) continue;
      auto position = classes.positions.find(parent);
      links[i].push_back({*table, position == classes.positions.end() ? std::nullopt
                                                                       : std::optional<std::size_t>(position->second)});
    }
  }
  for (std::size_t i = 0; i < classes.names.size(); ++i) {
    if (links[i].empty()) continue;
    std::optional<ClassAncestors> found = collect_class_ancestors(i, classes.names, links, view);
    if (!found) continue;
    if (table_at(view.tables, found->table).parents != found->ancestors)
      table_mut(view.tables, found->table).parents = std::move(found->ancestors);
    if (found->inherited)
      set_index_types(view.tables, found->table, std::move(found->inherited->first),
                      std::move(found->inherited->second));
  }
}

void apply_parent_type_arguments(std::span<const ClassDeclaration> batch, StoreBuildView& view) {
  const annotations::ClassLookup lookup = [&](std::string_view name) { return class_of(view, name); };
  const annotations::GenericLowering lower = [&](const annotations::AnnotationType& t,
                                                 std::span<const annotations::GenericDecl> generics) {
    return annotations::resolve_annotation_type_plain(t, generics, view.classes, view.aliases);
  };
  for (const ClassDeclaration& d : batch) {
    if (d.parents.empty()) continue;
    std::optional<TableIndex> table = class_of(view, d.name);
    if (!table) continue;
    for (annotations::ParentInstantiation& p :
         annotations::generic_parent_arguments(d.parents, d.generic_names, lookup, lower)) {
      const auto& known = table_at(view.tables, *table).parent_type_args;
      if (std::any_of(known.begin(), known.end(), [&](const auto& a) { return a.parent == p.class_id; })) continue;
      table_mut(view.tables, *table).parent_type_args.push_back({p.class_id, std::move(p.args)});
    }
  }
}

struct PendingField {
  std::string name;
  model::FieldInfo field;
  TableIndex target;
  annotations::AnnotationType annotation;
};

// Fields of generic ancestors whose annotations name the parameters that the class binds to classes.
std::vector<PendingField> instantiated_fields(std::span<const ClassDeclaration> batch, const StoreBuildView& view) {
  const annotations::ClassNameOfTable class_name = [&](TableIndex id) { return table_at(view.tables, id).name; };
  std::vector<PendingField> pending;
  for (const ClassDeclaration& d : batch) {
    if (d.related_names.empty()) continue;
    std::optional<TableIndex> table = class_of(view, d.name);
    if (!table) continue;
    for (const auto& [parent, arguments] : d.related_names) {
      std::optional<TableIndex> generic = class_of(view, parent);
      if (!generic) continue;
      const std::vector<std::string> params = table_at(view.tables, *generic).generic_params;
      if (params.empty() || params.size() != arguments.size()) continue;
      std::vector<std::pair<std::string, TableIndex>> bindings;
      for (std::size_t n = 0; n < params.size(); ++n)
        if (std::optional<TableIndex> bound = class_of(view, arguments[n])) bindings.emplace_back(params[n], *bound);
      if (bindings.empty()) continue;
      const std::vector<TableIndex> ancestors = table_at(view.tables, *table).parents;
      for (TableIndex ancestor : ancestors) {
        for (const auto& [name, field] : table_at(view.tables, ancestor).fields) {
          if (!field.annotation || !mentions_any_of(*field.annotation, params)) continue;
          if (table_at(view.tables, *table).fields.contains(name)) continue;
          pending.push_back({name, field, *table,
                             annotations::substitute_generic_class_names(*field.annotation, bindings, class_name)});
        }
      }
    }
  }
  return pending;
}

void apply_pending_fields(std::vector<PendingField>& pending, StoreBuildView& view) {
  for (PendingField& p : pending) {
    if (table_at(view.tables, p.target).fields.contains(p.name)) continue;
    std::optional<ValueType> type = resolve_annotation_type(p.annotation, {}, view);
    if (!type) continue;
    p.field.value_expr = push_constant(view.exprs, *type);
    p.field.ty = std::move(type);
    table_mut(view.tables, p.target).fields.insert_or_assign(p.name, std::move(p.field));
  }
}

// The names of the declaration's ancestors, from its parent texts through classes and
// declarations, in the order first met. The texts are views into the batch and the tables,
// read before anything is written for the declaration.
struct AncestorNames {
  std::vector<std::string_view> order;
  std::unordered_set<std::string_view> seen;
  bool add(std::string_view name) {
    if (!seen.insert(name).second) return false;
    order.push_back(name);
    return true;
  }
};

AncestorNames ancestor_names(const ClassDeclaration& d, const model::StringMap<std::vector<std::size_t>>& by_name,
                             std::span<const ClassDeclaration> batch, const StoreBuildView& view) {
  AncestorNames names;
  std::vector<std::string_view> stack(d.parents.begin(), d.parents.end());
  while (!stack.empty()) {
    const std::string_view text = stack.back();
    stack.pop_back();
    if (!names.add(text)) continue;
    if (std::optional<TableIndex> cls = class_of(view, text)) {
      const model::TableInfo& info = table_at(view.tables, *cls);
      if (info.name) names.add(*info.name);
      // A name met twice is dropped when popped, as if it had not been pushed.
      for (TableIndex parent : info.parents)
        if (const std::optional<std::string>& name = table_at(view.tables, parent).name) stack.push_back(*name);
    }
    if (auto declared = by_name.find(text); declared != by_name.end()) {
      for (std::size_t r : declared->second) stack.insert(stack.end(), batch[r].parents.begin(), batch[r].parents.end());
    }
  }
  return names;
}

// Overridden field class name to the overriding class, in the order first bound.
using Overrides = std::vector<std::pair<std::string, TableIndex>>;

Overrides overrides_of(const ClassDeclaration& d, const AncestorNames& ancestors,
                       const model::StringMap<std::vector<std::size_t>>& by_name,
                       std::span<const ClassDeclaration> batch, const StoreBuildView& view) {
  Overrides overrides;
  std::vector<std::pair<std::string_view, std::string_view>> fields(d.text_map.begin(), d.text_map.end());
  std::sort(fields.begin(), fields.end());
  for (const std::string_view ancestor : ancestors.order) {
    auto declared = by_name.find(ancestor);
    if (declared == by_name.end()) continue;
    for (const auto& [field, own_type] : fields) {
      for (std::size_t r : declared->second) {
        auto inherited = batch[r].text_map.find(std::string(field));
        if (inherited == batch[r].text_map.end() || inherited->second == own_type) continue;
        std::optional<TableIndex> overriding = class_of(view, own_type);
        if (!overriding) continue;
        auto bound = std::find_if(overrides.begin(), overrides.end(),
                                  [&](const auto& o) { return o.first == inherited->second; });
        if (bound != overrides.end()) {
          bound->second = *overriding;
        } else {
          overrides.emplace_back(inherited->second, *overriding);
        }
      }
    }
  }
  return overrides;
}

void apply_overrides(std::span<const ClassDeclaration> batch, StoreBuildView& view) {
  // Only a declaration with field types can override: most batches have none, and the map
  // of every declaration's name is then not made.
  if (std::none_of(batch.begin(), batch.end(), [](const ClassDeclaration& d) { return !d.text_map.empty(); })) return;
  model::StringMap<std::vector<std::size_t>> by_name;
  for (std::size_t i = 0; i < batch.size(); ++i) by_name[batch[i].name].push_back(i);
  std::vector<std::pair<TableIndex, TableIndex>> pending_links;
  for (const ClassDeclaration& d : batch) {
    if (d.text_map.empty()) continue;
    std::optional<TableIndex> table = class_of(view, d.name);
    if (!table) continue;
    const Overrides overrides = overrides_of(d, ancestor_names(d, by_name, batch, view), by_name, batch, view);
    for (const auto& [overridden, overriding] : overrides)
      if (std::optional<TableIndex> base = class_of(view, overridden)) pending_links.emplace_back(overriding, *base);
    if (overrides.empty()) continue;

    // The class that overrides a field's type, when the field is typed as an overridden class.
    auto overriding_of = [&](const model::FieldInfo& field) -> std::optional<TableIndex> {
      if (!field.ty || field.ty->kind() != core::TypeKind::Table) return std::nullopt;
      std::optional<TableIndex> id = field.ty->table_index();
      if (!id || !id->is_global()) return std::nullopt;
      const std::optional<std::string>& name = table_at(view.tables, *id).name;
      if (!name) return std::nullopt;
      auto o = std::find_if(overrides.begin(), overrides.end(), [&](const auto& e) { return e.first == *name; });
      if (o == overrides.end()) return std::nullopt;
      return o->second;
    };
    std::vector<std::pair<std::string, model::FieldInfo>> retyped;
    for (const auto& [name, field] : table_at(view.tables, *table).fields)
      if (overriding_of(field)) retyped.emplace_back(name, field);
    const std::vector<TableIndex> ancestors = table_at(view.tables, *table).parents;
    for (TableIndex ancestor : ancestors) {
      for (const auto& [name, field] : table_at(view.tables, ancestor).fields)
        if (!table_at(view.tables, *table).fields.contains(name) && overriding_of(field))
          retyped.emplace_back(name, field);
    }
    for (auto& [name, field] : retyped) {
      std::optional<TableIndex> overriding = overriding_of(field);
      if (!overriding) continue;
      field.ty = ValueType::table(*overriding);
      field.value_expr = push_constant(view.exprs, *field.ty);
      table_mut(view.tables, *table).fields.insert_or_assign(name, std::move(field));
    }
  }
  for (const auto& [subclass, base] : pending_links)
    if (!holds(table_at(view.tables, subclass).parents, base)) table_mut(view.tables, subclass).parents.push_back(base);
}

}  // namespace

void apply_class_inheritance(std::span<const ClassDeclaration> batch, StoreBuildView& view) {
  apply_index_types_from_parents(batch, view);
  const ClassNames classes = class_names_of(batch);
  close_ancestors(classes, view);
  apply_parent_type_arguments(batch, view);
  std::vector<PendingField> pending = instantiated_fields(batch, view);
  apply_pending_fields(pending, view);
  apply_overrides(batch, view);
}

std::optional<ClassAncestors> collect_class_ancestors(std::size_t position, std::span<const std::string> names,
                                                      std::span<const std::vector<ParentLink>> links,
                                                      const StoreBuildView& view) {
  std::optional<TableIndex> table = class_of(view, names[position]);
  if (!table) return std::nullopt;
  ClassAncestors out{*table, table_at(view.tables, *table).parents, std::nullopt};
  const bool own_key_missing = !table_at(view.tables, *table).key_type.has_value();
  model::IdSet<TableIndex> listed(out.ancestors.begin(), out.ancestors.end());
  std::vector<bool> visited(names.size(), false);
  visited[position] = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{position, 0}};
  while (!stack.empty()) {
    auto& [from, next] = stack.back();
    if (next >= links[from].size()) {
      stack.pop_back();
      continue;
    }
    const ParentLink link = links[from][next++];
    const model::TableInfo& parent = table_at(view.tables, link.parent);
    auto add = [&](TableIndex id) {
      if (id != out.table && listed.insert(id).second) out.ancestors.push_back(id);
    };
    add(link.parent);
    for (TableIndex above : parent.parents) add(above);
    if (own_key_missing && !out.inherited && parent.key_type && parent.value_type)
      out.inherited.emplace(*parent.key_type, *parent.value_type);
    if (link.position && !visited[*link.position]) {
      visited[*link.position] = true;
      stack.emplace_back(*link.position, 0);
    }
  }
  return out;
}

}  // namespace orvane::engine::pre_globals::shared
