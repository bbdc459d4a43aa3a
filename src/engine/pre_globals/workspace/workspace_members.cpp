// Member functions and methods of the workspace's tables.
#include "engine/pre_globals/workspace/workspace_members.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "core/path_key.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/annotation_predicates.hpp"
#include "engine/pre_globals/scanned_globals.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/signature_functions.hpp"
#include "engine/pre_globals/signature_helpers.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/table_paths.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

using annotations::ExternalGlobal;
using annotations::GlobalLists;
namespace kinds = annotations::global_kind;
// Texts compare as views: the size test turns most away before any byte is read.
using namespace std::string_view_literals;

// Where a member lands: its owner table, the table its path starts from and the facts the
// later steps read.
struct MembersPlacement {
  TableIndex target;
  TableIndex path_root;
  bool exception_pair = false;
  bool addon_root = false;
};

TablePathContext members_walk_context(WorkspaceBuilder& builder) {
  return TablePathContext{builder.tables, builder.exprs, builder.field_value_tables, builder.field_locations,
                          builder.implicit_protected_prefix};
}

// The class-path resolver: the table that `path` leads to below the class table, when the
// class declares (or gives a table to) the path's first field and the rest can be walked.
std::optional<TableIndex> members_class_path(WorkspaceBuilder& builder, const BuildContext& context,
                                             TableIndex class_table, const ExternalGlobal& global,
                                             std::span<const std::string> path) {
  if (!materialize_class_field_path(context, class_table, global.name, path, builder.tables, builder.exprs))
    return std::nullopt;
  TablePathContext walk = members_walk_context(builder);
  std::optional<TablePathEnd> end = resolve_table_path(class_table, global.name, path, walk, global);
  if (!end) return std::nullopt;
  return end->table;
}

// The last member's root lookups. A member run writes neither the global tables nor the
// classes, and a file's members come in runs of one root, so a run hashes each root once.
struct MembersRootLookups {
  const core::SmallString* name = nullptr;
  std::optional<TableIndex> global_table;
  std::optional<std::optional<TableIndex>> class_table;  // unset until a member asks for it
  // The last path walk that reached a table: its root, root name and path, and that table.
  // A run of one owner's members walks the same path again, every step of it then in the
  // path-table cache (a walk only adds keys to it), so the walk would end at the same table.
  const core::SmallString* walk_name = nullptr;
  TableIndex walk_root;
  std::span<const std::string> walk_path;
  TableIndex walk_end;
};

bool members_walked_before(const MembersRootLookups& roots, TableIndex root, const ExternalGlobal& global,
                           std::span<const std::string> path) {
  return roots.walk_name && roots.walk_root == root && *roots.walk_name == global.name &&
         std::equal(path.begin(), path.end(), roots.walk_path.begin(), roots.walk_path.end());
}

// Decides the route of a member and walks its path; none when the member is skipped.
std::optional<MembersPlacement> members_place(WorkspaceBuilder& builder, const BuildContext& context,
                                              const MemberContext& member_context, MembersRootLookups& roots,
                                              const ExternalGlobal& global, std::span<const std::string> path,
                                              bool late) {
  MembersPlacement placed{};
  placed.addon_root = global.name == annotations::ADDON_NS_ROOT;
  if (!roots.name || *roots.name != global.name) {
    roots.name = &global.name;
    roots.global_table = table_named(builder.global_tables, global.name);
    roots.class_table.reset();
  }
  const std::optional<TableIndex> global_table = roots.global_table;
  // A member without a path on a global's table never reads the class: the lookup is skipped.
  std::optional<TableIndex> class_table;
  if (!path.empty() || !global_table) {
    if (!roots.class_table) roots.class_table = table_named(builder.classes, global.name);
    class_table = *roots.class_table;
  }
  bool class_known = false;
  std::optional<TableIndex> class_candidate;
  if (!path.empty()) {
    placed.exception_pair = member_context.exception_pairs.size() != 0 &&
                            member_context.exception_pairs.contains(NamePair{global.name, path.front()});
    if (class_table) {
      const std::optional<TableIndex> found = members_class_path(builder, context, *class_table, global, path);
      class_known = placed.exception_pair || found;
      class_candidate = found ? found : class_table;
    }
  }

  if (!placed.addon_root && !global_table && !class_known) {
    // The class route. Below a path only in the first run, and never for a member that may
    // hang on a local; a member without a path lands on its class in either run.
    if (!class_table || (!path.empty() && (global.in_function_body || late))) return std::nullopt;
    // Had the resolver placed the path, the root would be a known class: the class table owns it.
    placed.target = *class_table;
    placed.path_root = *class_table;
    return placed;
  }

  const std::optional<TableIndex> root = global_table ? global_table : class_known ? class_candidate : std::nullopt;
  if (!root) return std::nullopt;
  if (path.empty()) {
    // Nothing to walk: the member lands on its root, without the walk's path text.
    placed.target = *root;
  } else if (members_walked_before(roots, *root, global, path)) {
    if (placed.exception_pair) builder.table_field_marks.insert({*root, path.front()});
    placed.target = roots.walk_end;
  } else {
    TablePathContext walk = members_walk_context(builder);
    std::optional<TablePathEnd> end = resolve_table_path(*root, global.name, path, walk, global);
    if (!end) return std::nullopt;
    if (placed.exception_pair) builder.table_field_marks.insert({*root, path.front()});
    placed.target = end->table;
    roots.walk_name = &global.name;
    roots.walk_root = *root;
    roots.walk_path = path;
    roots.walk_end = end->table;
  }
  placed.path_root = global_table ? *global_table : *class_table;
  return placed;
}

// The root name and the path joined by ".".
std::string members_qualified_owner(const ExternalGlobal& global, std::span<const std::string> path) {
  std::string text = global.name;
  for (const std::string& segment : path) text.append(".").append(segment);
  return text;
}

// Records the (qualified owner, member) pair; true when it was new. A member without a path
// keys on its declaration's own texts; a qualified owner text is kept once for all its members.
bool members_first_attach(MemberContext& member_context, const ExternalGlobal& global,
                          std::span<const std::string> path, std::string_view member) {
  if (path.empty()) return member_context.attached_pairs.insert(hashed_name_pair(global.name, member));
  // A file's members below a path come in runs of one owner: the run joins and hashes the
  // owner text once.
  MemberContext::LastOwner& last = member_context.last_owner;
  if (!last.text || *last.root != global.name || !std::equal(path.begin(), path.end(), last.path.begin(), last.path.end())) {
    last.text = &*member_context.attached_owner_texts.insert(members_qualified_owner(global, path)).first;
    last.root = &global.name;
    last.path = path;
  }
  return member_context.attached_pairs.insert(hashed_name_pair(*last.text, member));
}

// The function a table field holds as a function literal.
std::optional<FunctionIndex> members_field_function(const WorkspaceBuilder& builder, const model::FieldInfo* field) {
  const model::Expr* expr = field ? store_expr(builder.exprs, field->value_expr) : nullptr;
  const auto* literal = expr ? expr->as<model::Expr::FunctionLiteral>() : nullptr;
  if (!literal) return std::nullopt;
  return literal->function;
}

std::optional<FunctionIndex> members_field_function(const WorkspaceBuilder& builder, TableIndex table,
                                                    std::string_view name) {
  return members_field_function(builder, table_at(builder.tables, table).fields.find(name));
}

bool members_param_untyped(const annotations::ParamInfo& param) { return param.typ.is_simple(""); }

// A declaration's location as a key: its path's components joined by "/", so paths that
// differ only in separators or "." components meet.
std::tuple<std::string, std::uint32_t, std::uint32_t> members_location_key(const ExternalGlobal& global) {
  std::string path;
  core::for_each_path_component(global.source_path->string(), [&](std::string_view part) {
    if (!path.empty()) path.push_back('/');
    path.append(part);
  });
  return {std::move(path), global.decl_start, global.decl_end};
}

// The tables the path walks through from its root to the member's owner, in path order.
std::vector<TableIndex> members_path_tables(const WorkspaceBuilder& builder, const ExternalGlobal& global,
                                            std::span<const std::string> path, TableIndex path_root,
                                            TableIndex target) {
  std::vector<TableIndex> tables;
  std::optional<TableIndex> current = path_root;
  std::string text = global.name;
  for (const std::string& segment : path) {
    std::optional<TableIndex> next;
    if (auto cached = builder.field_value_tables.find(NamePair{text, segment});
        cached != builder.field_value_tables.end()) {
      next = cached->second;
    } else if (const model::FieldInfo* field = table_at(builder.tables, *current).fields.find(segment)) {
      next = constant_table(builder.exprs, field->value_expr);
    }
    if (!next) break;
    tables.push_back(*next);
    current = next;
    text.append(".").append(segment);
  }
  if (tables.empty() || tables.back() != target) tables.push_back(target);
  return tables;
}

// A member below a path takes the visibility that a table on the path, or a parent class of
// its owner, gives the member name; otherwise its own.
std::uint8_t members_visibility(const WorkspaceBuilder& builder, const MemberContext& member_context,
                                const ExternalGlobal& global, std::span<const std::string> path,
                                const MembersPlacement& placed, std::string_view member) {
  if (path.empty() || placed.addon_root) return global.visibility;
  for (TableIndex table : members_path_tables(builder, global, path, placed.path_root, placed.target))
    if (const std::uint8_t* v = table_at(builder.tables, table).field_visibility.find(member)) return *v;
  const std::optional<std::string>& owner = table_at(builder.tables, placed.target).name;
  if (!owner || member_context.class_parents.size() == 0) return global.visibility;
  const std::span<const std::string>* parents = member_context.class_parents.find(*owner);
  if (!parents) return global.visibility;
  for (const std::string& parent : *parents) {
    const std::optional<TableIndex> parent_table = table_named(builder.classes, parent);
    if (!parent_table) continue;
    if (const std::uint8_t* v = table_at(builder.tables, *parent_table).field_visibility.find(member)) return *v;
  }
  return global.visibility;
}

// A new function for the member, with the records of a located declaration.
FunctionIndex members_new_function(WorkspaceBuilder& builder, MemberContext& member_context,
                                   const ExternalGlobal& global, const kinds::Method& method,
                                   const MembersPlacement& placed, bool late) {
  // Read in place: a table's record never moves, and making the function writes no table.
  const model::TableInfo& owner = table_at(builder.tables, placed.target);
  const DeclaredSignature signature =
      declared_signature_of_global(global, method.is_method, owner.name, owner.generic_params, EMPTY_DEF_NODE);
  StoreBuildView view = builder.build_view();
  const FunctionIndex function = function_from_signature(signature, view);

  if (!global.source_path) return function;
  // The declaration's location, filled in its entry, carries the name as global functions' do.
  // The function is new: no map holds its id yet, so its entry starts blank.
  core::ExternalLocation& location = builder.function_locations.get_mut_copy(function);
  fill_declaration_location(location, global);
  location.name_start = global.name_start;
  location.name_end = global.name_end;
  if (global.some_return_has_value) builder.marked_functions.insert(function);
  for (const annotations::ParamInfo& p : global.params) {
    if (std::string_view(p.name) != "..."sv && members_param_untyped(p)) {
      builder.untyped_param_functions.insert(function);
      break;
    }
  }
  if (method.is_method) {
    // A method of a call result's field: the call decides what `self` is.
    if (placed.exception_pair) {
      builder.untyped_param_functions.insert(function);
    } else if (shared::type_self_parameter(view, function, placed.target) && placed.addon_root) {
      builder.addon_namespace_methods.push_back(function);
    }
  }
  if (std::optional<std::string> qualified = global.qualified_name())
    builder.function_names.insert_or_assign(function, std::move(*qualified));
  // Filled in its node: a short member name's move copies its bytes.
  model::FunctionOwner& owner_record = builder.function_owners[function];
  owner_record.table = placed.target;
  owner_record.member = method.name;
  if (late) member_context.late_functions.emplace(members_location_key(global), function);
  return function;
}

// Methods, and functions of classes the workspace declares: other files call them through the
// class. A function of the add-on namespace counts too once a file declares the namespace a
// class, since the class then receives it. Plain functions stored into other tables (slash
// handlers, callbacks) are left to the code that calls them.
bool members_bare_wanted(const WorkspaceBuilder& builder, const MemberContext& member_context,
                         const kinds::Method& method, TableIndex target, bool addon_root) {
  if (method.is_method) return true;
  if (addon_root && method.owner_path.empty() && builder.addon_namespace_classed) return true;
  const std::optional<std::string>& owner = table_at(builder.tables, target).name;
  return owner && member_context.class_parents.contains(*owner);
}

// The member's function (new, or the one its location shares in the late run), its field and
// its constructor marks.
void members_define(WorkspaceBuilder& builder, const ExternalGlobal& global, const kinds::Method& method,
                    const MembersPlacement& placed, MemberContext& member_context,
                    const NamePairSet& class_field_pairs, bool late) {
  const std::span<const std::string> path = method.owner_path;
  const TableIndex target = placed.target;
  // A view of the record's own name: the pair sets keep views, and a converted text would
  // be a temporary of this call.
  const std::string_view member = method.name;
  // One definition published under several owners shares the function made for the first.
  std::optional<FunctionIndex> function;
  if (late && global.source_path) {
    auto shared = member_context.late_functions.find(members_location_key(global));
    if (shared != member_context.late_functions.end()) function = shared->second;
  }
  if (!function) function = members_new_function(builder, member_context, global, method, placed, late);

  model::FieldInfo field;
  field.value_expr = push_expr(builder.exprs, model::Expr(model::Expr::FunctionLiteral{*function}));
  field.visibility = members_visibility(builder, member_context, global, path, placed, member);

  bool record_location = true;
  // A field the table lacks is simply added; the checks below only decide over a present one.
  const model::FieldInfo* present_field = table_at(builder.tables, target).fields.find(member);
  const bool present = present_field != nullptr;
  const std::optional<FunctionIndex> existing =
      present ? members_field_function(builder, present_field) : std::nullopt;
  const bool redefines_stub = global.meta_file && existing &&
                              existing->position() < builder.stub_store().stub_functions_end;
  if (!present) {
    // Just found absent: appended without a second lookup.
    table_mut(builder.tables, target).fields.append_absent(member, std::move(field));
  } else if (redefines_stub) {
    // A `---@meta` declaration is authoritative over the stubs; the stub definition stays a site.
    if (const core::ExternalLocation* stub_site = builder.function_locations.get(*existing))
      builder.pending_function_sites.emplace_back(*function, *stub_site);
    table_mut(builder.tables, target).fields.insert_or_assign(member, std::move(field));
  } else if (is_placeholder_field(builder.tables, builder.exprs, class_field_pairs, target, member)) {
    table_mut(builder.tables, target).fields.insert_or_assign(member, std::move(field));
  } else {
    record_location = false;
  }
  if (record_location) {
    copy_field_location(builder.field_locations, target, member, global);
    if (global.meta_file) member_context.overload_seen.insert({target, std::string(member)});
  }

  const bool constructor = global.constructor || member_context.is_constructor_method_name(member);
  if (constructor) {
    builder.functions.get_mut(function->position()).constructor = true;
    if (!table_at(builder.tables, target).declared_name_set.contains(member))
      table_mut(builder.tables, target).declared_name_set.insert(member);
  }
}

void members_attach_one(WorkspaceBuilder& builder, const ExternalGlobal& global, const kinds::Method& method,
                        std::size_t index, const BuildContext& context, MemberContext& member_context,
                        MembersRootLookups& roots, const NamePairSet& class_field_pairs, bool late) {
  const std::span<const std::string> path = method.owner_path;
  const std::optional<MembersPlacement> placed =
      members_place(builder, context, member_context, roots, global, path, late);
  if (!placed) return;
  const TableIndex target = placed->target;
  // A view of the record's own name, which outlives the runs: the attached pairs keep it.
  const std::string_view member = method.name;
  const bool annotated = has_meaningful_annotations(global);

  // A pair met before: an annotated declaration overloads the function behind the field, a
  // bare one only records that it matches it.
  const bool first_time = members_first_attach(member_context, global, path, member);
  std::optional<FunctionIndex> overload_target;
  if (!first_time && !global.may_redefine) {
    if (std::optional<FunctionIndex> existing = members_field_function(builder, target, member)) {
      if (!annotated) {
        std::vector<std::string> names;
        names.reserve(global.params.size());
        for (const annotations::ParamInfo& p : global.params) names.push_back(p.name);
        if (!args_differ_from_params(builder.functions.get(existing->position()), builder.symbols, names))
          builder.matched_functions.insert(*existing);
        return;
      }
      overload_target = existing;
    }
  }
  if (!annotated) {
    // Defined only here so far: placed after both runs unless a declaration fills the field.
    if (first_time && global.source_path &&
        members_bare_wanted(builder, member_context, method, target, placed->addon_root))
      member_context.bare_members.push_back(
          {index, target, placed->path_root, placed->exception_pair, placed->addon_root});
    return;
  }

  // The pair's text is copied only when some meta-file definition has been seen.
  if (!member_context.overload_seen.empty() &&
      member_context.overload_seen.contains(std::pair<TableIndex, std::string>{target, std::string(member)}))
    return;
  if (overload_target) {
    StoreBuildView view = builder.build_view();
    core::ResolvedOverload overload = overload_from_signature(global.params, global.rare().types, method.is_method, view);
    builder.functions.get_mut(overload_target->position()).overloads.push_back(std::move(overload));
    return;
  }

  members_define(builder, global, method, *placed, member_context, class_field_pairs, late);
}

// The context's record list, made by the first run that finds it out of step with the lists.
const std::vector<const ExternalGlobal*>& members_records(const GlobalLists& globals, MemberContext& member_context) {
  std::vector<const ExternalGlobal*>& records = member_context.records;
  if (records.size() == globals.size()) return records;
  records.clear();
  records.reserve(globals.size());
  for (const ExternalGlobal& g : globals) records.push_back(&g);
  return records;
}

}  // namespace

void attach_workspace_members(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                              const BuildContext& context, MemberContext& member_context, bool late) {
  const NamePairSet& class_field_pairs = *member_context.class_field_pairs;
  const std::vector<const ExternalGlobal*>& records = members_records(globals, member_context);
  if (!late) {
    // Every located member of this run may make a function with an owner and a name: the two
    // maps are sized once for them, where growing rehashed every entry at each step. Sized for
    // the late run's too, they would hold more room than entries.
    builder.function_owners.reserve(builder.function_owners.size() + member_context.located_members);
    builder.function_names.reserve(builder.function_names.size() + member_context.located_members);
  }
  // Per run: the passes between the runs add global tables.
  MembersRootLookups roots;
  for (const std::size_t index : late ? member_context.late_member_order : member_context.member_order) {
    const ExternalGlobal& global = *platform::checked_at(records, index, "member order");
    if (global.via_alias != late) continue;
    const auto* method = global.kind.as<kinds::Method>();
    if (!method) continue;
    members_attach_one(builder, global, *method, index, context, member_context, roots, class_field_pairs, late);
  }
}

void attach_bare_members(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                         MemberContext& member_context) {
  if (member_context.bare_members.empty()) return;
  const NamePairSet& class_field_pairs = *member_context.class_field_pairs;
  const std::vector<MemberContext::BareMember> bare = std::move(member_context.bare_members);
  member_context.bare_members.clear();
  const std::vector<const ExternalGlobal*>& records = members_records(globals, member_context);
  for (const MemberContext::BareMember& entry : bare) {
    const ExternalGlobal& global = *platform::checked_at(records, entry.index, "bare member");
    const auto* method = global.kind.as<kinds::Method>();
    if (!method) continue;
    // A field of the name, from any declaration, keeps its place.
    if (table_at(builder.tables, entry.target).fields.contains(method->name)) continue;
    const MembersPlacement placed{entry.target, entry.path_root, entry.exception_pair, entry.addon_root};
    members_define(builder, global, *method, placed, member_context, class_field_pairs, false);
  }
}

}  // namespace orvane::engine::pre_globals::workspace
