// Class field tables and function members of the stub-store build: class fields declared as
// tables get theirs, and every declared function member becomes a function of its owner.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/declared_tables.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/signature_functions.hpp"
#include "engine/pre_globals/signature_helpers.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/table_paths.hpp"

namespace orvane::engine::pre_globals {

namespace kinds = annotations::global_kind;
using annotations::ExternalGlobal;

namespace {

bool member_param_untyped(const annotations::ParamInfo& param) { return param.typ.is_simple(""); }

// The plain names `any` and `nil` (also as a variadic return) say nothing an overload could add.
bool member_return_says_nothing(const annotations::AnnotationType& type) {
  const annotations::AnnotationType* inner = &type;
  if (const auto* var = type.as<annotations::ty::VarArgs>()) inner = &*var->inner;
  return inner->is_simple("any") || inner->is_simple("nil");
}

bool member_has_typed_signature(const ExternalGlobal& global) {
  for (const annotations::ParamInfo& p : global.params)
    if (!member_param_untyped(p)) return true;
  for (const annotations::AnnotationType& r : global.rare().types)
    if (!member_return_says_nothing(r)) return true;
  return false;
}

// A redeclared member: an overload of the owner's function when the declaration is typed,
// else a mark when its parameters differ.
void redeclare_function_member(StubStoreBuilder& builder, const ExternalGlobal& global, bool is_method,
                               TableIndex owner, const std::string& member) {
  model::PreResolvedGlobals& store = builder.store;
  const model::FieldInfo* field = table_at(store.tables, owner).fields.find(member);
  const model::Expr* expr = field ? store_expr(store.exprs, field->value_expr) : nullptr;
  const auto* literal = expr ? expr->as<model::Expr::FunctionLiteral>() : nullptr;
  if (!literal) return;
  const FunctionIndex function = literal->function;
  if (member_has_typed_signature(global)) {
    StoreBuildView view = StoreBuildView::of(store);
    core::ResolvedOverload overload = overload_from_signature(global.params, global.rare().types, is_method, view);
    store.functions.get_mut(function.position()).overloads.push_back(std::move(overload));
    return;
  }
  std::vector<std::string> names;
  names.reserve(global.params.size());
  for (const annotations::ParamInfo& p : global.params) names.push_back(p.name);
  if (args_differ_from_params(store.functions.get(function.position()), store.symbols, names))
    store.arity_mismatch_functions.insert(function);
}

// The first of the path fields that the table gives a visibility.
std::optional<std::uint8_t> member_path_field_visibility(const model::TableInfo& table,
                                                        std::span<const std::string> path) {
  if (table.field_visibility.empty()) return std::nullopt;
  for (const std::string& segment : path)
    if (const std::uint8_t* visibility = table.field_visibility.find(segment)) return *visibility;
  return std::nullopt;
}

// A member below a path takes the visibility its owner, or a parent class of it, gives a
// path field; otherwise its own.
std::uint8_t function_member_visibility(const StubStoreBuilder& builder, const DeclaredTablesScratch& scratch,
                                        const ExternalGlobal& global, std::span<const std::string> path,
                                        TableIndex owner) {
  if (path.empty() || global.name == annotations::ADDON_NS_ROOT) return global.visibility;
  const model::PreResolvedGlobals& store = builder.store;
  const model::TableInfo& table = table_at(store.tables, owner);
  if (std::optional<std::uint8_t> own = member_path_field_visibility(table, path)) return *own;
  if (!table.name) return global.visibility;
  auto declaration = scratch.first_declarations.find(*table.name);
  if (declaration == scratch.first_declarations.end()) return global.visibility;
  for (const std::string& parent : declaration->second->parents) {
    std::optional<TableIndex> parent_table = table_named(store.classes, parent);
    if (!parent_table) continue;
    const model::TableInfo& parent_info = table_at(store.tables, *parent_table);
    if (std::optional<std::uint8_t> inherited = member_path_field_visibility(parent_info, path)) return *inherited;
  }
  return global.visibility;
}

struct FunctionMemberOwner {
  TableIndex table;
  std::string path_text;
};

// The table a function member is stored in; none when the member is dropped.
std::optional<FunctionMemberOwner> function_member_owner(StubStoreBuilder& builder, BuildContext& context,
                                                 const DeclaredTablesScratch& scratch, const ExternalGlobal& global,
                                                 std::span<const std::string> path) {
  model::PreResolvedGlobals& store = builder.store;
  const bool namespace_root = global.name == annotations::ADDON_NS_ROOT;
  const std::optional<TableIndex> global_table = table_named(builder.global_tables, global.name);
  const std::optional<TableIndex> class_table = table_named(store.classes, global.name);
  const bool call_rooted = !path.empty() && scratch.call_member_pairs.contains(NamePair{global.name, path.front()});
  bool known_root = false;
  if (class_table) {
    known_root = materialize_class_field_path(context, *class_table, global.name, path, store.tables, store.exprs) ||
                 call_rooted;
  }

  auto by_root_name = [&]() -> std::optional<FunctionMemberOwner> {
    std::optional<TableIndex> owner = class_table ? class_table : global_table;
    if (!owner) return std::nullopt;
    return FunctionMemberOwner{*owner, global.name};
  };
  if (path.empty()) return by_root_name();
  if (global_table || namespace_root || known_root) {
    const std::optional<TableIndex> start = global_table ? global_table : known_root ? class_table : std::nullopt;
    if (!start) return std::nullopt;
    TablePathContext walk{store.tables, store.exprs, builder.path_tables, store.field_locations,
                          builder.implicit_protected};
    std::optional<TablePathEnd> end = resolve_table_path(*start, global.name, path, walk, global);
    if (!end) return std::nullopt;
    if (call_rooted) builder.call_rooted_members.insert({*start, path.front()});
    return FunctionMemberOwner{end->table, std::move(end->path)};
  }
  if (global.in_function_body || global.via_alias) return std::nullopt;
  return by_root_name();
}

void add_function_member(StubStoreBuilder& builder, DeclaredTablesScratch& scratch, const ExternalGlobal& global,
                         const kinds::Method& method, TableIndex owner) {
  model::PreResolvedGlobals& store = builder.store;
  std::optional<std::tuple<std::string, std::uint32_t, std::uint32_t>> definition;
  if (global.via_alias && global.source_path)
    definition.emplace(global.source_path->string(), global.decl_start, global.decl_end);

  std::optional<FunctionIndex> function;
  if (definition) {
    if (auto it = scratch.definition_functions.find(*definition); it != scratch.definition_functions.end())
      function = it->second;
  }
  if (!function) {
    const model::TableInfo& table = table_at(store.tables, owner);
    const std::optional<std::string> owner_class = table.name;
    const std::vector<std::string> owner_generics = table.generic_params;
    const DeclaredSignature signature =
        declared_signature_of_global(global, method.is_method, owner_class, owner_generics, EMPTY_DEF_NODE);
    StoreBuildView view = StoreBuildView::of(store);
    function = function_from_signature(signature, view);
    if (std::optional<core::ExternalLocation> location = declaration_location(global)) {
      location->name_start = global.name_start;
      location->name_end = global.name_end;
      store.function_locations.get_mut_copy(*function) = std::move(*location);
      if (global.some_return_has_value) store.marked_functions.insert(*function);
      for (const annotations::ParamInfo& p : global.params) {
        if (p.name == "...") continue;
        if (member_param_untyped(p)) {
          store.untyped_param_functions.insert(*function);
          break;
        }
      }
      if (std::optional<std::string> qualified = global.qualified_name())
        store.qualified_function_names.write().insert_or_assign(*function, std::move(*qualified));
      store.function_owners.write().insert_or_assign(*function, model::FunctionOwner{owner, method.name});
      if (definition) scratch.definition_functions.emplace(std::move(*definition), *function);
    }
  }

  model::FieldInfo field;
  field.value_expr = push_expr(store.exprs, model::Expr(model::Expr::FunctionLiteral{*function}));
  field.visibility = function_member_visibility(builder, scratch, global, method.owner_path, owner);
  // A replacing member always lands; otherwise only over a placeholder or where nothing is.
  const bool lands = global.may_redefine ||
                     is_placeholder_field(store.tables, store.exprs, scratch.class_field_pairs, owner, method.name) ||
                     !table_at(store.tables, owner).fields.contains(method.name);
  if (lands) table_mut(store.tables, owner).fields.insert_or_assign(method.name, std::move(field));
  if (global.may_redefine) builder.field_replacing_functions.insert(*function);
  copy_field_location(store.field_locations, owner, method.name, global);
  if (global.constructor) {
    store.functions.get_mut(function->position()).constructor = true;
    table_mut(store.tables, owner).declared_name_set.insert(method.name);
  }
}

}  // namespace

void fill_class_field_tables(StubStoreBuilder& builder, BuildContext& context) {
  model::PreResolvedGlobals& store = builder.store;
  const auto created = create_class_field_tables(context, store.classes, store.tables, store.exprs);
  EntryTargets targets{store.tables, store.exprs, store.number_literals.write(), store.string_literals,
                       builder.pending_call_fields};
  for (const auto& [table, lists] : created)
    for (const EntryList* entries : lists)
      merge_declared_table_entries(table, *entries, targets, builder.declared_fields);
}

void register_function_members(StubStoreBuilder& builder, std::span<const annotations::ExternalGlobal> globals,
                               BuildContext& context, DeclaredTablesScratch& scratch) {
  for (const ExternalGlobal& g : globals) {
    const auto* method = g.kind.as<kinds::Method>();
    if (!method) continue;
    std::optional<FunctionMemberOwner> owner = function_member_owner(builder, context, scratch, g, method->owner_path);
    if (!owner) continue;
    const bool first = scratch.declared_pairs.emplace(std::move(owner->path_text), method->name).second;
    if (!first && !g.may_redefine) {
      redeclare_function_member(builder, g, method->is_method, owner->table, method->name);
      continue;
    }
    add_function_member(builder, scratch, g, *method, owner->table);
  }
}

}  // namespace orvane::engine::pre_globals
