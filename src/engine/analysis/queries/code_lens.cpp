// The file's member maps are built once per request and the store's once per store, so each
// method's override question is a few hash lookups. Hash-ordered maps are walked in a sorted
// order, so answers never depend on hash order.
#include "engine/analysis/queries/code_lens.hpp"

#include <algorithm>
#include <map>

#include "engine/analysis/queries/field_function.hpp"
#include "engine/analysis/queries/references.hpp"
#include "platform/grow_stack.hpp"

namespace orvane::engine::analysis::queries {

namespace {

// All three tests must hold, so a definition with a node id counts as real even at offsets 0 to 2.
// Callers skip empty ones, since their range points at no function a lens could sit on.
bool is_empty_def(const DefNode& def) { return !def.node_id && def.start == 0 && def.end == 2; }

// The outermost scope's plain names with file-local symbols that have versions, in id order.
std::vector<std::pair<std::string_view, SymbolIndex>> root_names_in_id_order(const FileAnalysis& analysis) {
  // The views point into the scope's own name strings, so the result must not outlive `analysis`.
  std::vector<std::pair<std::string_view, SymbolIndex>> out;
  if (analysis.scopes.empty()) return out;
  for (const auto& [name, symbol] : analysis.scopes[0].symbols) {
    const std::string* text = name.text();
    // Skipping symbols without versions is what lets `code_lens_targets` call `versions.front()`
    // unchecked.
    if (!text || symbol.is_global() || analysis.symbol(symbol).versions.empty()) continue;
    out.emplace_back(*text, symbol);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return out;
}

// The function members of the file's classes, keyed by owner class name. `names` answers whether a
// class has a member, and `values` holds the expression each member is set to, under (class,
// member).
struct ClassMembers {
  StringMap<StringSet> names;
  std::map<std::pair<std::string, std::string>, ExprId> values;
};

// Members are grouped by the owner name recorded for the function, not by the table that holds the
// field, so methods of one class spread over several tables end up under one key. A function with
// no recorded owner is left out.
void own_class_members(const FileAnalysis& analysis, ClassMembers& members) {
  for (std::size_t t = 0; t < analysis.tables.size(); ++t) {
    for (const auto& [name, field] : analysis.tables[t].fields) {
      const std::optional<FunctionIndex> f = table_field_function(analysis, field);
      if (!f) continue;
      const auto owner = analysis.ir.method_owner_names.find(*f);
      if (owner == analysis.ir.method_owner_names.end()) continue;
      members.names[owner->second].insert(std::string(name));
      // Assignment overwrites, so when two tables give the same class the same member, the table
      // with the higher index supplies the value.
      members.values[{owner->second, std::string(name)}] = field.value_expr;
    }
  }
}

// Store tables are read through the store alone, so the answer holds for every file over it.
model::ClassLensMembers build_store_lens_members(const PreResolvedGlobals& store) {
  // Reads nothing but `store`, and it has to stay that way: the result is cached on the store and
  // served to other files, so a value taken from one file's analysis would leak into their
  // answers.
  model::ClassLensMembers out;
  std::vector<std::pair<std::string_view, TableIndex>> classes(store.classes.begin(), store.classes.end());
  std::sort(classes.begin(), classes.end());
  for (const auto& [class_name, table] : classes) {
    const TableInfo& info = store.tables.get(table.position());
    std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
    for (const auto& [name, field] : info.fields) fields.emplace_back(name, &field);
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, field] : fields) {
      // A field counts as a method if its type is a function, even when its value is no function
      // literal, or if its value is a function literal, even when it has no type yet.
      const bool function_typed = field->ty && field->ty->kind() == core::TypeKind::Function;
      // Positions index the store's expressions only for global ids, so `is_global` has to be
      // tested before `get`.
      const bool function_value = field->value_expr.is_global() &&
                                  store.exprs.get(field->value_expr.position()).as<Expr::FunctionLiteral>();
      if (!function_typed && !function_value) continue;
      out.names[std::string(class_name)].insert(std::string(name));
      out.values[{std::string(class_name), std::string(name)}] = field->value_expr;
    }
    // `[]` makes an entry for classes without parents too. The reference stays valid through the
    // loop below because nothing else is added to `parent_names` there.
    std::vector<std::string>& parents = out.parent_names[std::string(class_name)];
    for (const TableIndex parent : info.parents) {
      // A parent that is not global has no position in the store's tables, so it can be neither
      // read nor counted here.
      if (!parent.is_global()) continue;
      if (const std::optional<std::string>& parent_name = store.tables.get(parent.position()).name) {
        // List and count change together: a parent's count equals the number of times its name
        // occurs across all the lists. `code_lenses` depends on this when it takes a replaced
        // class's links back out.
        parents.push_back(*parent_name);
        ++out.parent_counts[*parent_name];
      }
    }
  }
  return out;
}

// Returns the cached members, building them on the first request for this store. The reference
// points into the store, or to one shared empty value for a file without a store, so callers must
// copy before changing anything.
const model::ClassLensMembers& store_lens_members(const FileAnalysis& analysis) {
  static const model::ClassLensMembers no_store;
  if (!analysis.shared) return no_store;
  const PreResolvedGlobals& store = analysis.store();
  return store.class_lens_members.get_or_init([&] { return build_store_lens_members(store); });
}

// The member names of a class: the file's, then the store's.
bool class_has_member(const ClassMembers& own, const model::ClassLensMembers& store, const std::string& class_name,
                      std::string_view name) {
  // The two sources add up: if the file gives class A the member `x` and the store gives it `y`, A
  // has both. A miss in the file's names therefore falls through to the store.
  if (const auto it = own.names.find(class_name); it != own.names.end() && it->second.contains(name)) return true;
  const auto it = store.names.find(class_name);
  return it != store.names.end() && it->second.contains(name);
}

// The store's value wins over the file's, as the store's members were laid over the file's.
std::optional<ExprId> class_member_value(const ClassMembers& own, const model::ClassLensMembers& store,
                                         const std::string& class_name, std::string_view name) {
  // The lookup is by name alone, so a member that `class_has_member` found among the file's names
  // can still get its value from the store.
  const std::pair<std::string, std::string> key{class_name, std::string(name)};
  if (const auto it = store.values.find(key); it != store.values.end()) return it->second;
  if (const auto it = own.values.find(key); it != own.values.end()) return it->second;
  return std::nullopt;
}

// Checks each parent before that parent's own ancestors, and finishes one parent's whole line
// before the next parent. With parents A and B, where A's parent Base and B both have `run`, the
// answer is Base, not B.
std::optional<std::string> ancestor_with_member(const FileAnalysis& analysis, TableIndex table, std::string_view name,
                                                const ClassMembers& own, const model::ClassLensMembers& store,
                                                std::unordered_set<std::uint64_t>& visited) {
  for (const TableIndex parent : analysis.table(table).parents) {
    // Ends walks through cyclic parent lists and visits a shared ancestor once. Skipping loses
    // nothing: had the earlier visit found the name, the walk would already have returned.
    if (!visited.insert(parent.value()).second) continue;
    if (const std::optional<std::string>& class_name = analysis.table(parent).name) {
      if (class_has_member(own, store, *class_name, name)) return *class_name;
    }
    // The recursion goes as deep as the parent chain, whose length the source code decides, so
    // each level runs through `grow_stack`.
    std::optional<std::string> deeper =
        platform::grow_stack([&] { return ancestor_with_member(analysis, parent, name, own, store, visited); });
    if (deeper) return deeper;
  }
  return std::nullopt;
}

}  // namespace

// Appends in field name order and does not remove duplicates. `code_lens_targets` puts the
// combined list in source order and drops repeated starts, so another caller has to do that
// itself.
void table_lens_targets(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TableIndex table,
                        std::vector<CodeLensTarget>& out) {
  std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
  for (const auto& [name, field] : analysis.table(table).fields) fields.emplace_back(name, &field);
  std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, field] : fields) {
    const std::optional<FunctionIndex> f = table_field_function(analysis, *field);
    if (!f) continue;
    const DefNode& def = analysis.function(*f).def_node;
    if (is_empty_def(def)) continue;
    // The name can stand before the function, as in `M.run = function() end`. Starting at the
    // recorded name range keeps such a name inside the searched span; without one, the search
    // covers the definition alone.
    const TextSize from = field->name_range ? field->name_range->start : def.start;
    // With no matching Name token there is no place to count references from, so the method gets
    // no target.
    if (const std::optional<TextSize> at = find_name_token_in_range(tree, from, def.end, name)) {
      out.push_back({std::string(name), def.start, def.end, *at});
    }
  }
}

// Collects from three sources into one list: functions held by top-level names, methods of the
// file's classes, then methods of tables held by top-level names. The order of the passes matters,
// since the first target pushed for a start is the one kept.
std::vector<CodeLensTarget> code_lens_targets(const FileAnalysis& analysis, const syntax::SyntaxTree& tree) {
  std::vector<CodeLensTarget> out;
  const auto roots = root_names_in_id_order(analysis);
  for (const auto& [name, symbol] : roots) {
    // Only the first version counts: a variable that starts as a number and is later assigned a
    // function gets no target here.
    const SymbolVersion& v = analysis.symbol(symbol).versions.front();
    if (is_empty_def(v.def) || !v.resolved || v.resolved->kind() != core::TypeKind::Function) continue;
    const std::optional<FunctionIndex> g = v.resolved->function_index();
    if (!g) continue;
    const DefNode& def = analysis.function(*g).def_node;
    if (is_empty_def(def)) continue;
    // The name is searched in the variable's definition, while the target's range is the
    // function's. For `local function f() end` and then `local g = f`, both may yield a target
    // with f's start; the lower symbol index comes first and survives the removal of duplicates
    // below.
    if (const std::optional<TextSize> at = find_name_token_in_range(tree, v.def.start, v.def.end, name)) {
      out.push_back({std::string(name), def.start, def.end, *at});
    }
  }
  // Shared by the class pass and the variable pass, so a class table that a top-level variable
  // also holds is listed once.
  std::unordered_set<std::uint64_t> visited;
  std::vector<TableIndex> own_classes;
  analysis.classes.for_each([&](std::string_view, const TableIndex& table) {
    // Global tables belong to the store, and their definitions are not offsets into this file's
    // tree.
    if (!table.is_global()) own_classes.push_back(table);
  });
  std::sort(own_classes.begin(), own_classes.end());
  for (const TableIndex table : own_classes) {
    if (visited.insert(table.value()).second) table_lens_targets(analysis, tree, table, out);
  }
  for (const auto& [name, symbol] : roots) {
    const SymbolVersion& v = analysis.symbol(symbol).versions.front();
    if (!v.resolved || v.resolved->kind() != core::TypeKind::Table) continue;
    const std::optional<TableIndex> table = v.resolved->table_index();
    // The global test comes before the insert, so `visited` holds the file's own tables only.
    if (!table || table->is_global() || !visited.insert(table->value()).second) continue;
    table_lens_targets(analysis, tree, *table, out);
  }
  // `unique` drops only neighbours, so the sort must come first, and it must be stable so that of
  // several targets with one start the earliest pushed stays. Starts 10, 40, 10 become 10, 10, 40
  // and then 10, 40, keeping the first 10.
  std::stable_sort(out.begin(), out.end(), [](const CodeLensTarget& a, const CodeLensTarget& b) { return a.start < b.start; });
  out.erase(std::unique(out.begin(), out.end(), [](const CodeLensTarget& a, const CodeLensTarget& b) { return a.start == b.start; }),
            out.end());
  return out;
}

// The same walk as `ancestor_with_member`, but over a single map of member names. Pass an empty
// `visited` for each question: tables left in it from another name would be skipped together with
// their ancestors.
std::optional<std::string> ancestor_defining_member(const FileAnalysis& analysis, TableIndex table,
                                                    std::string_view name,
                                                    const StringMap<StringSet>& members_by_class,
                                                    std::unordered_set<std::uint64_t>& visited) {
  for (const TableIndex parent : analysis.table(table).parents) {
    // Guards against cycles in the parent lists, which would otherwise recurse without end.
    if (!visited.insert(parent.value()).second) continue;
    if (const std::optional<std::string>& class_name = analysis.table(parent).name) {
      const auto it = members_by_class.find(*class_name);
      if (it != members_by_class.end() && it->second.contains(name)) return *class_name;
    }
    std::optional<std::string> deeper =
        platform::grow_stack([&] { return ancestor_defining_member(analysis, parent, name, members_by_class, visited); });
    if (deeper) return deeper;
  }
  return std::nullopt;
}

// Builds both lens kinds from the same member maps: first the implementation count of each class
// declared in the file, then one override lens for each method whose ancestor also has the member.
std::vector<CodeLensInfo> code_lenses(const FileAnalysis& analysis) {
  const model::ClassLensMembers& store = store_lens_members(analysis);
  ClassMembers members;
  own_class_members(analysis, members);

  // Each class name counts once: a class the file's view replaces counts with the file's
  // table, the rest of the store's with their own (hidden ones included).
  StringMap<std::uint64_t> counts = store.parent_counts;
  // Adds one for each named parent link of `table`. Unlike the store's builder it reads through
  // `analysis`, so parents that are the file's own tables count as well.
  const auto count_parents = [&](TableIndex table) {
    for (const TableIndex parent : analysis.table(table).parents) {
      if (const std::optional<std::string>& parent_name = analysis.table(parent).name) ++counts[*parent_name];
    }
  };
  // Moves the counts from the store's view to the file's. If the store has A deriving from Base,
  // with Base at 3, and the file declares A deriving from Other, Base drops to 2 and Other gains
  // 1.
  for (const auto& [class_name, table] : analysis.classes.overlay()) {
    if (!table) continue;
    if (const auto replaced = store.parent_names.find(class_name); replaced != store.parent_names.end()) {
      // Cannot go below zero: each name in the list added one to the same count when the store's
      // members were built, and a class occurs once in the overlay. `counts` is a copy, so the
      // cached store counts stay as they were.
      for (const std::string& parent_name : replaced->second) --counts[parent_name];
    }
    count_parents(*table);
  }

  std::vector<CodeLensInfo> out;
  std::vector<std::pair<std::string_view, TextRange>> declared(analysis.class_locations.begin(),
                                                               analysis.class_locations.end());
  std::sort(declared.begin(), declared.end(), [](const auto& a, const auto& b) { return a.second.start < b.second.start; });
  for (const auto& [class_name, range] : declared) {
    // A class nobody derives from still gets its lens, with a count of 0.
    const auto it = counts.find(class_name);
    out.push_back({CodeLensInfo::ClassImplementations{std::string(class_name), it == counts.end() ? 0 : it->second, range}});
  }

  const auto& shared_classes = analysis.store().classes;
  for (std::size_t t = 0; t < analysis.tables.size(); ++t) {
    std::vector<std::pair<std::string_view, const FieldInfo*>> fields;
    for (const auto& [name, field] : analysis.tables[t].fields) fields.emplace_back(name, &field);
    std::sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, field] : fields) {
      const std::optional<FunctionIndex> f = table_field_function(analysis, *field);
      if (!f) continue;
      const auto owner = analysis.ir.method_owner_names.find(*f);
      if (owner == analysis.ir.method_owner_names.end()) continue;
      const DefNode& def = analysis.function(*f).def_node;
      if (is_empty_def(def)) continue;
      std::optional<TableIndex> owner_table;
      // The file's view is asked first. Only when it has no class of that name does the store's
      // full map decide, so a class the view leaves out can still be an owner.
      if (const TableIndex* own = analysis.classes.get(owner->second)) {
        owner_table = *own;
      } else if (const auto it = shared_classes.find(owner->second); it != shared_classes.end()) {
        owner_table = it->second;
      }
      // Without parents there is nothing to override, so the ancestor walk is skipped.
      if (!owner_table || analysis.table(*owner_table).parents.empty()) continue;
      // A fresh set for each method: one kept from the previous method would make the walk pass
      // over ancestors it had already seen for another name.
      std::unordered_set<std::uint64_t> visited;
      const std::optional<std::string> ancestor =
          ancestor_with_member(analysis, *owner_table, name, members, store, visited);
      if (!ancestor) continue;
      std::vector<DefinitionTarget> locations;
      // The ancestor alone justifies the lens. If its member has no value, or the value has no
      // definition to point to, the lens is still pushed with empty `locations`.
      if (const std::optional<ExprId> value = class_member_value(members, store, *ancestor, name)) {
        if (std::optional<DefinitionTarget> d = expression_definition(analysis, *value)) locations.push_back(*d);
      }
      out.push_back({CodeLensInfo::MethodOverride{*ancestor, std::move(locations), TextRange{def.start, def.end}}});
    }
  }
  // Stable, so lenses with equal starts keep the order they were pushed in: class counts before
  // overrides.
  std::stable_sort(out.begin(), out.end(),
                   [](const CodeLensInfo& a, const CodeLensInfo& b) { return a.range().start < b.range().start; });
  return out;
}

}  // namespace orvane::engine::analysis::queries
