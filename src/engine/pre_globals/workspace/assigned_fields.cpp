// Fields the workspace assigns on table paths from calls, references and literals, and the
// closing steps of the workspace globals' run.
#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/annotations/name_paths.hpp"
#include "engine/pre_globals/annotation_types.hpp"
#include "engine/pre_globals/class_lineage.hpp"
#include "engine/pre_globals/global_paths.hpp"
#include "engine/pre_globals/shared/class_table_ops.hpp"
#include "engine/pre_globals/table_entries.hpp"
#include "engine/pre_globals/table_fields.hpp"
#include "engine/pre_globals/table_paths.hpp"
#include "engine/pre_globals/workspace/workspace_globals.hpp"
#include "engine/pre_globals/workspace/workspace_operations.hpp"
#include "engine/pre_globals/workspace/workspace_tables.hpp"

namespace orvane::engine::pre_globals::workspace {

namespace {

namespace assigned_kinds = annotations::global_kind;
namespace assigned_values = annotations::value_kind;
using AssignedGlobal = annotations::ExternalGlobal;
using AssignedKey = std::pair<TableIndex, std::string>;

// The table a field declaration writes into, and the dotted path text of that table.
struct AssignedTarget {
  TableIndex table;
  // Read by the literal pass alone, as the first half of the key under which a table constructor's
  // new table is registered.
  std::string owner_path;
};

// None when the class-global filter skips the declaration, its root or path does not resolve,
// or a class declaration of the target's class governs the field.
std::optional<AssignedTarget> assigned_field_target(WorkspaceBuilder& builder, const BuildContext& context,
                                                    const AssignedGlobal& global,
                                                    const assigned_kinds::Field& field) {
  // The target is resolved first because the class check below needs the table it ends in. With no
  // target, the callers return without writing a field or a location.
  std::optional<TablePathEnd> end = workspace_field_target(builder, context, global, field);
  if (!end) return std::nullopt;
  if (inherits_field(builder.tables, builder.declared_class_fields, end->table, field.name)) return std::nullopt;
  return AssignedTarget{end->table, std::move(end->path)};
}

// Looks at the table's own fields and gives null when the name is absent. The pointer leads into
// the table's field map, so callers look the field up again after a step that may write the table
// instead of holding on to it.
const model::FieldInfo* assigned_own_field(const WorkspaceBuilder& builder, TableIndex table, std::string_view name) {
  return table_at(builder.tables, table).fields.find(name);
}

// `any`, or a table type without a table: a later assignment may replace the field.
bool assigned_is_replaceable(const model::FieldInfo& field) {
  // A record without a declared type counts as settled even though its expression may hold `any`.
  // The passes rely on this: a call result is stored with an empty type, and the reference and
  // literal passes then leave it alone.
  if (!field.ty) return false;
  return field.ty->kind() == core::TypeKind::Any ||
         (field.ty->kind() == core::TypeKind::Table && !field.ty->table_index());
}

// The first declared type in a fresh resolution context; none without declared types.
std::optional<core::ValueType> assigned_declared_type(WorkspaceBuilder& builder, const AssignedGlobal& global) {
  // An empty result means either that no types were declared or that the first one did not
  // resolve. Callers that must tell the two apart test the type list themselves.
  if (global.rare().types.empty()) return std::nullopt;
  StoreBuildView view = builder.build_view();
  return resolve_annotation_type(global.rare().types.front(), {}, view);
}

// An explicit non-public visibility wins over the name. For a public declaration with the prefix
// option on, `_cache` becomes protected and `cache` stays public; with the option off both are
// public.
std::uint8_t assigned_visibility(const WorkspaceBuilder& builder, const AssignedGlobal& global,
                                 std::string_view name) {
  if (global.visibility != annotations::VISIBILITY_PUBLIC) return global.visibility;
  return builder.implicit_protected_prefix && name.starts_with("_") ? model::VISIBILITY_PROTECTED
                                                                     : model::VISIBILITY_PUBLIC;
}

// Stores a field made from an assignment under `name`, dropping any earlier record.
void assigned_put_field(WorkspaceBuilder& builder, TableIndex table, const AssignedGlobal& global,
                        std::string_view name, ExprId expr, std::optional<core::ValueType> declared,
                        std::optional<std::string> annotation_text = std::nullopt, std::uint8_t field_flag = 0) {
  // Filled in its place once the visibility is read: a record made aside would be moved in
  // and destroyed.
  const std::uint8_t visibility = assigned_visibility(builder, global, name);
  // The record starts from defaults, so nothing of an earlier field of this name survives. Each
  // member that matters has to be set below, and a caller that wants to keep the old field must
  // return before calling this.
  model::FieldInfo& field = table_mut(builder.tables, table).fields.insert_or_assign_default(name);
  field.value_expr = expr;
  field.ty = std::move(declared);
  field.visibility = visibility;
  field.signature_text = std::move(annotation_text);
  field.flag_c = field_flag;
  field.weak = true;
}

// Also called where the existing field is kept, so a declaration that loses still leaves its
// location under the table and name.
void assigned_locate(WorkspaceBuilder& builder, TableIndex table, std::string_view name,
                     const AssignedGlobal& global) {
  copy_field_location(builder.field_locations, table, name, global);
}

// Gathers the builder's stores that are needed to follow a callee path to a function index.
GlobalPathContext assigned_path_context(const WorkspaceBuilder& builder) {
  return GlobalPathContext{builder.tables,  builder.exprs,          builder.functions, builder.global_tables,
                           builder.classes, builder.scope0_symbols, builder.symbols};
}

// A field assigned a call result.
void assign_call_field(WorkspaceBuilder& builder, const BuildContext& context, const AssignedGlobal& global,
                       const assigned_kinds::Field& field, const assigned_values::FunctionCall& call) {
  std::optional<AssignedTarget> target = assigned_field_target(builder, context, global, field);
  if (!target) return;
  const TableIndex table = target->table;
  const std::string& name = field.name;
  // The same pair of table and field name indexes three sets of the builder: `table_field_marks`,
  // `assigned_fields` and `untyped_fields`.
  const AssignedKey key{table, name};
  // An assignment inside a function body yields to what the field already has; one outside goes
  // through the nested table step whatever the field's type.
  const bool check_existing = global.in_function_body;
  const bool assigned = builder.assigned_fields.contains(key);

  // Decides whether the nested table step is skipped. Outside a function body this stays false.
  // Inside one it is true when the key is in `assigned_fields`, or else when the table's own field
  // has a declared type.
  bool typed = false;
  if (assigned) {
    typed = check_existing;
  } else if (check_existing) {
    const model::FieldInfo* own = assigned_own_field(builder, table, name);
    typed = own && own->ty;
  }
  if (!typed) {
    // Root.a.b = make() followed by Root.a.b.x = 1: the call's table is extended below it.
    if (context.has_child(global.name, field.owner_path, name)) builder.table_field_marks.insert(key);
    if (std::optional<TableIndex> nested =
            declared_nested_table(builder.table_field_marks, builder.tables, builder.exprs, table, name)) {
      // May be empty, and the nested table is applied all the same. The value also chooses below
      // how the definition sites are recorded.
      const std::optional<core::ValueType> declared = assigned_declared_type(builder, global);
      apply_declared_table_type(table, name, *nested, declared, builder.tables, true);
      assigned_locate(builder, table, name, global);
      // Looked up after the nested table was applied, since the sites are filed under the
      // expression the field holds now.
      if (const model::FieldInfo* own = assigned_own_field(builder, table, name)) {
        const ExprId expr = own->value_expr;
        if (declared) {
          record_field_definition_sites(builder, expr, declared, global, name);
        } else {
          std::vector<DefinitionSite> sites = definition_sites(global, name);
          // Indexing creates the list on first use, and the new sites go behind those already
          // filed for the expression, so several assignments of one field add up.
          std::vector<DefinitionSite>& list = builder.field_definition_sites[expr];
          list.insert(list.end(), std::make_move_iterator(sites.begin()), std::make_move_iterator(sites.end()));
        }
      }
      // The field is settled by its table: the callee is not resolved, and the key's place in
      // `assigned_fields` and `untyped_fields` stays as it was.
      return;
    }
  }

  // A field that neither set knows came from elsewhere or is already final. If it is not
  // replaceable it keeps its value and gains only a location and definition sites: a field typed
  // `number` stays `number` after `T.a = make()`.
  if (!builder.untyped_fields.contains(key) && !assigned) {
    const model::FieldInfo* own = assigned_own_field(builder, table, name);
    if (own && !assigned_is_replaceable(*own)) {
      assigned_locate(builder, table, name, global);
      merge_field_definition_sites(builder, table, name, global);
      return;
    }
  }

  // A declared type outranks the callee. Both keys are dropped afterwards, so a later call finds a
  // field of type `number` settled by the check above, while one declared `any` can still be
  // replaced.
  if (!global.rare().types.empty()) {
    std::optional<core::ValueType> declared = assigned_declared_type(builder, global);
    // Here the type list is not empty, so no result means the type did not resolve. The field, its
    // location and both sets stay untouched.
    if (!declared) return;
    const ExprId expr = push_constant(builder.exprs, *declared);
    assigned_put_field(builder, table, global, name, expr, std::move(declared));
    builder.assigned_fields.erase(key);
    builder.untyped_fields.erase(key);
    assigned_locate(builder, table, name, global);
    return;
  }

  // Resolved only now, as the earlier exits do not depend on the callee. A path that leads to no
  // function simply counts as not flagged.
  const std::optional<FunctionIndex> callee =
      resolve_global_path_function(call.callee, assigned_path_context(builder));
  const bool flagged = callee && builder.marked_functions.contains(*callee);
  if (assigned) {
    const model::FieldInfo* own = assigned_own_field(builder, table, name);
    // For a key in `assigned_fields`, a call outside a function body adds just a location. One
    // inside a body goes on only if the field is absent or replaceable.
    if (!check_existing || (own && !assigned_is_replaceable(*own))) {
      assigned_locate(builder, table, name, global);
      return;
    }
  }
  // An earlier unflagged call from a function body already left its `any` here, and another
  // unflagged call knows no more. A flagged callee passes and replaces the record.
  if (builder.untyped_fields.contains(key) && !flagged) {
    assigned_locate(builder, table, name, global);
    return;
  }

  // The `any` sits in the expression and the declared type stays empty, so the record is not
  // replaceable by itself. Membership in `untyped_fields` is what lets a later call past the first
  // check.
  const ExprId expr = push_constant(builder.exprs, core::ValueType::any());
  assigned_put_field(builder, table, global, name, expr, std::nullopt);
  builder.assigned_fields.erase(key);
  // Suppose a function body runs `T.a = make()` with an unmarked callee: the key enters
  // `untyped_fields`. A later call of a marked function overwrites the field and removes the key,
  // and from then on further calls without a nested table are stopped by the settled-field check.
  if (!check_existing || flagged) {
    builder.untyped_fields.erase(key);
  } else {
    builder.untyped_fields.insert(key);
  }
  assigned_locate(builder, table, name, global);
  const std::optional<std::string>& table_name = table_at(builder.tables, table).name;
  // Sites are kept for flagged callees and for tables whose name is in `scan_name_set`, to which
  // the build adds the add-on namespace class names. The expression was pushed just above, so it
  // has no sites yet to lose.
  if ((table_name && builder.scan_name_set.contains(*table_name)) || flagged) {
    std::vector<DefinitionSite> sites = definition_sites(global, name);
    if (!sites.empty()) builder.field_definition_sites.insert_or_assign(expr, std::move(sites));
  }
}

// A declaration from a UI XML file: its file name ends in ".xml" (any case) after at least one
// other character.
bool assigned_from_ui_xml(const AssignedGlobal& global) {
  if (!global.source_path) return false;
  const std::string text = global.source_path->string();
  const std::size_t cut = text.find_last_of("/\\");
  // Without a separator the whole text is the file name. For `ui\Frame.XML` the cut is 2, leaving
  // `Frame.XML`, whose last four characters match.
  const std::string_view file = std::string_view(text).substr(cut == std::string::npos ? 0 : cut + 1);
  // Keeps the `substr` below in range and turns away a bare `.xml`, which has four characters;
  // `a.xml` with five passes.
  if (file.size() < 5) return false;
  const std::string_view ending = file.substr(file.size() - 4);
  // The cast to `unsigned char` is required: `std::tolower` is undefined for negative values,
  // which a plain `char` can hold for non-ASCII bytes.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return ending[0] == '.' && lower(ending[1]) == 'x' && lower(ending[2]) == 'm' && lower(ending[3]) == 'l';
}

// The table a reference walks through: a declared table type, else a constant table value.
std::optional<TableIndex> assigned_reference_step(const WorkspaceBuilder& builder, const model::FieldInfo& field) {
  // A table type without an index names no table to walk into, so it falls through to the field's
  // value.
  if (field.ty && field.ty->kind() == core::TypeKind::Table) {
    if (std::optional<TableIndex> id = field.ty->table_index()) return id;
  }
  return constant_table(builder.exprs, field.value_expr);
}

// The type a reference A or A.b.c denotes in the layer; none when any step is missing.
std::optional<core::ValueType> assigned_reference_type(WorkspaceBuilder& builder,
                                                       std::span<const std::string> path) {
  if (path.empty()) return std::nullopt;
  if (path.size() == 1) return declared_global_type(builder, path.front());
  // The root is sought in a fixed order: global tables, classes, tables held by the add-on
  // namespace, and last the global's declared type. The first hit wins, so a global table hides a
  // class of the same name.
  std::optional<TableIndex> current = table_named(builder.global_tables, path.front());
  if (!current) current = table_named(builder.classes, path.front());
  if (!current) {
    auto it = builder.field_value_tables.find(NamePair{annotations::ADDON_NS_ROOT, path.front()});
    if (it != builder.field_value_tables.end()) current = it->second;
  }
  if (!current) {
    std::optional<core::ValueType> declared = declared_global_type(builder, path.front());
    if (declared && declared->kind() == core::TypeKind::Table) current = declared->table_index();
  }
  if (!current) return std::nullopt;
  // Walks the names between root and last. For `A.b.c` only `b` is stepped through, at index 1,
  // and `c` is read below because it need not be a table; for `A.b` the loop does not run.
  for (std::size_t i = 1; i + 1 < path.size(); ++i) {
    const model::FieldInfo* step = find_table_field(builder.tables, current->position(), path[i]);
    current = step ? assigned_reference_step(builder, *step) : std::nullopt;
    if (!current) return std::nullopt;
  }
  const model::FieldInfo* last = find_table_field(builder.tables, current->position(), path.back());
  if (!last) return std::nullopt;
  // The declared type comes before the value. Without one, a function literal gives a type tied to
  // its function index and a constant gives its own type; other expressions give none.
  if (last->ty) return last->ty;
  const model::Expr* value = store_expr(builder.exprs, last->value_expr);
  if (!value) return std::nullopt;
  if (const auto* literal = value->as<model::Expr::FunctionLiteral>())
    return core::ValueType::function(literal->function);
  if (const auto* constant = value->as<model::Expr::Constant>()) return constant->type;
  return std::nullopt;
}

// A field assigned a reference to another global or field, without declared types.
void assign_reference_field(WorkspaceBuilder& builder, const BuildContext& context, const AssignedGlobal& global,
                            const assigned_kinds::Field& field, const assigned_values::FieldRef& reference) {
  std::optional<AssignedTarget> target = assigned_field_target(builder, context, global, field);
  if (!target) return;
  const TableIndex table = target->table;
  const std::string& name = field.name;
  const AssignedKey key{table, name};
  // Unlike the call pass, this does not consult `untyped_fields`. A call result stored by that
  // pass has an empty type, so a reference to the same field leaves it in place.
  if (!builder.assigned_fields.contains(key)) {
    const model::FieldInfo* own = assigned_own_field(builder, table, name);
    if (own && !assigned_is_replaceable(*own)) {
      assigned_locate(builder, table, name, global);
      merge_field_definition_sites(builder, table, name, global);
      return;
    }
  }
  // Done before the type is known, so the sites are recorded even when the reference resolves to
  // nothing or is not worth a field.
  merge_field_definition_sites(builder, table, name, global);
  const bool from_xml = assigned_from_ui_xml(global);
  std::optional<core::ValueType> type = assigned_reference_type(builder, reference.path);
  if (!type) return;
  const bool table_type = type->kind() == core::TypeKind::Table && type->table_index();
  // Outside XML only a table is worth a field: other references are typed where they are read.
  if (!from_xml && !table_type) return;
  const ExprId expr = push_constant(builder.exprs, *type);
  // For a plain global name a table becomes the field's declared type. A longer path leaves the
  // declared type empty, and the constant alone carries what was found. The constant is pushed
  // first because the type is moved from here.
  if (reference.path.size() == 1) {
    assigned_put_field(builder, table, global, name, expr, table_type ? std::move(type) : std::nullopt);
    builder.assigned_fields.erase(key);
    assigned_locate(builder, table, name, global);
    return;
  }
  assigned_put_field(builder, table, global, name, expr, std::nullopt);
  builder.assigned_fields.erase(key);
}

// The tables the add-on namespace holds in its fields become roots of their own name.
void assigned_addon_roots(WorkspaceBuilder& builder) {
  std::vector<std::pair<std::string, TableIndex>> held;
  for (const auto& [key, table] : builder.field_value_tables)
    if (key.first == annotations::ADDON_NS_ROOT) held.emplace_back(key.second, table);
  // Sorted, so the roots enter the map in the same order on every run.
  std::sort(held.begin(), held.end());
  // An existing root of the same name is kept. This runs before the literal pass, so tables which
  // that pass creates are not among the ones held here.
  for (auto& [name, table] : held) builder.global_tables.try_emplace(std::move(name), table);
}

// The type a literal value gives a field; a table constructor becomes a new anonymous table.
std::optional<core::ValueType> assigned_literal_type(WorkspaceBuilder& builder,
                                                     const annotations::FieldValueKind& value,
                                                     const std::string& owner_path, const std::string& name) {
  using Kind = annotations::FieldValueKindIndex;
  switch (value.kind()) {
    case Kind::String: return core::ValueType::string();
    case Kind::Number: return core::ValueType::number();
    case Kind::Boolean: return core::ValueType::boolean();
    case Kind::Nil: return core::ValueType::nil();
    case Kind::Function: return core::ValueType::function();
    case Kind::Table: {
      // The length before the append is the new table's index: with 7 tables present the new one
      // gets 7. The table must be appended before its entries are filled in through that index.
      const std::uint64_t index = builder.tables.len();
      builder.tables.emplace_back();
      EntryTargets targets{builder.tables, builder.exprs, builder.number_literals, builder.string_literals,
                           builder.pending_definitions};
      materialize_table_entries(index, value.as<assigned_values::Table>()->entries, targets);
      const TableIndex table = TableIndex::global(index);
      // Registers the table under its owner path and field name, replacing an earlier entry for
      // the same pair.
      builder.field_value_tables.insert_or_assign({owner_path, name}, table);
      return core::ValueType::table(table);
    }
    // Calls, references and other values have no literal type; the caller then keeps an existing
    // field or falls back to `any`.
    default: return std::nullopt;
  }
}

// A field assigned a literal or declared by annotation, whatever its value.
void assign_literal_field(WorkspaceBuilder& builder, const BuildContext& context, const AssignedGlobal& global,
                          const assigned_kinds::Field& field) {
  // Also reached by fields the two earlier passes handled. Their records mostly hold because an
  // empty or concrete declared type is not replaceable.
  std::optional<AssignedTarget> target = assigned_field_target(builder, context, global, field);
  if (!target) return;
  const TableIndex table = target->table;
  const std::string& name = field.name;
  // The first settled record wins. After `T.a = 1` the declared type is empty, so `T.a = "x"` adds
  // only a location and the number stays. Annotation text settles a field too, even one declared
  // `any`.
  if (const model::FieldInfo* own = assigned_own_field(builder, table, name);
      own && (own->signature_text || !assigned_is_replaceable(*own))) {
    assigned_locate(builder, table, name, global);
    return;
  }
  // With declared types the literal is not evaluated, so an annotated table constructor creates no
  // new table here.
  std::optional<core::ValueType> type = global.rare().types.empty()
                                            ? assigned_literal_type(builder, field.value, target->owner_path, name)
                                            : assigned_declared_type(builder, global);
  if (!type) {
    // An existing replaceable field is better than a fresh `any`, so it stays as it is.
    if (assigned_own_field(builder, table, name)) return;
    const ExprId expr = push_constant(builder.exprs, core::ValueType::any());
    // The one place that passes a field flag: the guard bits go with a field whose type could not
    // be determined.
    assigned_put_field(builder, table, global, name, expr, std::nullopt, std::nullopt, global.flavor_guard.bits());
    assigned_locate(builder, table, name, global);
    return;
  }
  const ExprId expr = push_constant(builder.exprs, *type);
  if (const auto* number = field.value.as<assigned_values::Number>(); number && number->text)
    builder.number_literals.insert_or_assign(expr, *number->text);
  std::optional<std::string> text;
  if (!global.rare().types.empty() && global.has_type_annotation) text = global.rare().types.front().to_text();
  std::optional<core::ValueType> declared;
  // Moved only after the constant took its type. A bare literal leaves the declared type empty,
  // its type being readable from the constant.
  if (!global.rare().types.empty()) declared = std::move(type);
  assigned_put_field(builder, table, global, name, expr, std::move(declared), std::move(text));
  assigned_locate(builder, table, name, global);
}

// Class globals whose table gained fields since their symbol was made are combined again.
void assigned_recombine_class_globals(WorkspaceBuilder& builder, const WorkspaceGlobalsRun& run) {
  for (const CombinedClassGlobal& entry : run.combined_class_globals) {
    auto declared = builder.declared_global_types.find(entry.name);
    if (declared == builder.declared_global_types.end()) continue;
    std::optional<core::ValueType> combined =
        shared::combine_table_ref_types(declared->second, entry.table, builder.tables);
    if (!combined) continue;
    const model::Symbol& symbol = builder.symbols.get(entry.symbol.position());
    // Symbols without versions have nothing to update, and an equal type is skipped so that
    // mutable access is requested only for a real change.
    if (symbol.versions.empty() || symbol.versions.back().resolved == combined) continue;
    builder.symbols.get_mut(entry.symbol.position()).versions.back().resolved = std::move(combined);
  }
}

}  // namespace

// The order carries the precedence: calls first, then references, then literals, each pass leaving
// settled fields alone. The steps after them read the tables those passes filled, so they must
// come last.
void resolve_assigned_fields(WorkspaceBuilder& builder, const annotations::GlobalLists& globals,
                             const BuildContext& context, WorkspaceGlobalsRun& run) {
  // The three passes read only the field records: listed once, where each pass walked all the
  // lists to pick them out.
  std::vector<const AssignedGlobal*> fields;
  // The pointers lead into `globals`, which is not changed here, so they stay valid through all
  // three passes.
  for (const AssignedGlobal& global : globals)
    if (global.kind.as<assigned_kinds::Field>()) fields.push_back(&global);
  for (const AssignedGlobal* global : fields) {
    const auto& field = *global->kind.as<assigned_kinds::Field>();
    if (const auto* call = field.value.as<assigned_values::FunctionCall>())
      assign_call_field(builder, context, *global, field, *call);
  }
  for (const AssignedGlobal* global : fields) {
    const auto& field = *global->kind.as<assigned_kinds::Field>();
    // Fields with declared types are left to the call pass or the literal pass, both of which read
    // the annotation.
    if (!global->rare().types.empty()) continue;
    if (const auto* reference = field.value.as<assigned_values::FieldRef>())
      assign_reference_field(builder, context, *global, field, *reference);
  }
  assigned_addon_roots(builder);
  for (const AssignedGlobal* global : fields)
    assign_literal_field(builder, context, *global, *global->kind.as<assigned_kinds::Field>());

  type_class_field_tables(context, builder.classes, builder.tables, builder.exprs);
  // Needs the fields of all three passes in place, and reads `combined_class_globals`, so it runs
  // before that list is cleared.
  assigned_recombine_class_globals(builder, run);
  run_pending_fixpoint(builder, run);
  // The run's lists are emptied only after the fixpoint, which receives the run and may still need
  // them.
  run.pending.clear();
  run.combined_class_globals.clear();
  run.new_value_symbols = {};
  run.sourced_value_symbols = {};
}

}  // namespace orvane::engine::pre_globals::workspace
