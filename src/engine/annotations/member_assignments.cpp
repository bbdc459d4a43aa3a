// Member assignments at file level (`a.b = v`, `a.b.c = v`, `a["b"] = v`): field and function
// member records of global tables and of the add-on namespace table, with their walks.
#include <utility>

#include "engine/annotations/call_value_kinds.hpp"
#include "engine/annotations/created_globals.hpp"
#include "engine/annotations/flavor_test.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/literal_types.hpp"
#include "engine/annotations/local_position_tests.hpp"
#include "engine/annotations/member_walk.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/table_shapes.hpp"
#include "engine/annotations/top_level_pass.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// The kind of a member's value: literals and evident operators, references by what they name,
// calls with their callee and arguments, constructors by their shape.
FieldValueKind member_value_kind(const ScanState& state, const AstExpr& value,
                                 const std::vector<std::string>* value_path) {
  if (std::optional<FieldValueKind> literal = literal_value_kind(value)) return std::move(*literal);
  if (std::optional<FieldValueKind> evident = operator_value_kind(value)) return std::move(*evident);
  switch (value.kind()) {
    case AstExpr::Kind::Var:
      if (!value_path) return value_kind::Unknown{};
      return borrowed_path_value_kind(state.scan_maps(), *value_path);
    case AstExpr::Kind::FunctionDefinition:
      return value_kind::Function{};
    case AstExpr::Kind::Call: {
      const SyntaxNode call = value.node();
      const ScanContext context = state.context();
      CallValuePath path = call_value_path(call, context);
      if (context.call_on_plain_local(call)) path.path.clear();
      return value_kind::FunctionCall{std::move(path.path), std::move(path.first_string_argument),
                                      call_string_arguments(call), call_argument_paths(call, context)};
    }
    case AstExpr::Kind::TableConstructor:
      return value_kind::Table{table_field_pairs(value.node(), state.value_kind_context())};
    default:
      return value_kind::Unknown{};
  }
}

// The types a member is declared with: its `---@type`, its `---@class`, else what the scan
// knows of the name it is assigned, or a constructor's literal type.
std::vector<AnnotationType> member_declared_types(const ScanState& state, const AnnotationBlock& block,
                                                  const AstExpr& value, const std::vector<std::string>* value_path) {
  std::vector<AnnotationType> types;
  if (block.declared_type) {
    types.push_back(*block.declared_type);
  } else if (block.type_name) {
    types.push_back(AnnotationType::simple(*block.type_name));
  } else if (value.kind() == AstExpr::Kind::TableConstructor) {
    if (auto type = table_constructor_literal_type(value.node())) types.push_back(std::move(*type));
  } else if (value_path && value_path->size() == 1) {
    const std::string& name = value_path->front();
    // The class a local's call named by its string argument is only a guess at the call's
    // result, and a local assigned again holds more than that result: no type of it then.
    const bool guess_replaced =
        has_name(state.constructed_class_locals, name) && has_name(state.reassigned_names, name);
    if (!guess_replaced)
      if (auto type = declared_name_type(state.scan_maps(), name)) types.push_back(std::move(*type));
  }
  return types;
}

}  // namespace

std::optional<MemberRoot> member_root(const ScanState& state, std::size_t index, std::string_view root,
                                      TopLevelNames& names) {
  const syntax::TextSize position = top_level_position(state.file_statements[index].node());
  RootLookups& rewrites = names.rewrites(root);
  if (rewrites.alias || rewrites.global_copy_at(position)) return std::nullopt;
  const RootLookups& lookups = names.complete(rewrites, root);
  return MemberRoot{root, &lookups, lookups.local_root(position)};
}

bool member_assignment_turned_away(const ScanState& state, std::size_t index, const MemberRoot& root) {
  if (root.local == LocalRoot::Plain) return true;
  if (root.local != LocalRoot::Table) return false;
  // A name might be a local function's: only a value that is neither a name nor a function is sure.
  const AstExpr::Kind value = strip_and_or(state.values(index)[0]).kind();
  return value != AstExpr::Kind::FunctionDefinition && value != AstExpr::Kind::Var;
}

void declare_member_assignment(ScanState& state, std::size_t index, std::vector<std::string_view>& path,
                               TopLevelNames& names, const MemberRoot* known_root) {
  const SyntaxNode statement = state.file_statements[index].node();
  const syntax::TextSize position = top_level_position(statement);
  const SyntaxNode target = state.targets(index)[0];
  const AstExpr first_value = state.values(index)[0];

  if (target.has_non_string_bracket_key()) return;
  // Facts read for this root hold: no alias rewrites it and it copies no global.
  const MemberRoot* known = known_root && known_root->name == path.front() ? known_root : nullptr;
  const RootLookups* lookups = known ? known->lookups : nullptr;
  if (!known) {
    RootLookups& first = names.rewrites(path.front());
    lookups = expand_alias_prefix(path, first.alias, position) ? &names.root(path.front())
                                                               : &names.complete(first, path.front());
  }
  const std::string root(path.front());
  const bool ns_root = state.addon_ns_var && *state.addon_ns_var == root;
  const std::size_t n = path.size();
  const RootNameFacts& facts = lookups->facts;
  const bool namespace_name = facts.namespace_name();
  if (const std::string* global = known ? nullptr : lookups->global_copy_at(position);
      global && !namespace_name && !lookups->alias) {
    path.front() = *global;
    const std::vector<std::string> segments(path.begin(), path.end());
    state.globals.push_back(
        new_path_member_record(segments, state.tree, statement.index(), target.index(), false, state.source_path));
    return;
  }
  const LocalRoot local = lookups->local_root(position);
  if (local == LocalRoot::Plain) return;
  if (lookups->valueless_at(position) && !namespace_name) return;
  if (lookups->constructed_class) {
    set_pending_owner_label(state, root);
    state.member_walk.owner_label = root;
  }
  if (n >= 3 && !ns_root && facts.first_decl && !facts.local_class) {
    // A member of a member of a file local belongs to the local.
    if (*facts.first_decl <= position) return;
  }

  const AstExpr value = strip_and_or(first_value);
  // The value's path, when it names one, in a list per thread kept between statements: nothing
  // below comes back here, and the path is only read.
  thread_local std::vector<std::string> value_segments;
  const std::vector<std::string>* value_path = nullptr;
  if (is_static_var_reference(value)) {
    value_segments.clear();
    append_static_path(value.node(), value_segments);
    value_path = &value_segments;
  }
  const std::string* value_name = value_path && value_path->size() == 1 ? &value_path->front() : nullptr;
  const bool root_is_table_local = local == LocalRoot::Table;
  // A table local keeps only function members: its other fields (most of its statements) are
  // turned away before the owner, the block and the middle path are read for them.
  if (root_is_table_local && value.kind() != AstExpr::Kind::FunctionDefinition &&
      !(value_name && has_name(state.local_function_records, *value_name))) {
    return;
  }

  const std::string owner(facts.canonical_name(root));
  const AnnotationBlock& block = state.annotation_block(statement);

  core::SharedList<std::string> middle = owner_path_of(std::span<const std::string_view>(path).subspan(1, n - 2));
  const std::string_view leaf = path.back();
  StringKeySet* member_names = ns_root && n == 2 ? &state.namespace_member_names : nullptr;
  auto target_list = [&]() -> std::vector<ExternalGlobal>& {
    return root_is_table_local ? state.table_local_members[root] : state.globals;
  };

  const ExternalGlobal* local_function = value_name ? state.local_function_record(*value_name) : nullptr;
  if (local_function) {
    ExternalGlobal record = *local_function;
    if (block.description) record.edit_rare().doc = block.description;
    if (!block.flavor_narrows.empty()) record.flavor_guard = block.flavor_narrows;
    if (block.deprecated) record.deprecated = true;
    push_member_record(target_list(), owner, std::move(record), leaf, std::move(middle), state.implicit_protected,
                       member_names);
    return;
  }
  if (value.kind() == AstExpr::Kind::FunctionDefinition) {
    ExternalGlobal record = function_declaration_record(value.node(), block, false, state.source_path, &state.node_index());
    push_member_record(target_list(), owner, std::move(record), leaf, std::move(middle), state.implicit_protected,
                       member_names);
    return;
  }
  if (root_is_table_local) return;

  ExternalGlobal record;
  record.name = owner;
  // Boxes open only for a fact: most members carry no declared type and no text.
  if (std::vector<AnnotationType> types = member_declared_types(state, block, value, value_path); !types.empty()) {
    record.edit_rare().types = std::move(types);
  }
  const bool typed_by_comment = block.declared_type || block.type_name;
  if (value_name && (record.rare().types.empty() || has_name(state.constructed_class_locals, *value_name)) &&
      !typed_by_comment && has_name(state.call_initialised_locals, *value_name)) {
    const syntax::TextSize* first = find_name(state.local_first_decl, *value_name);
    if (first && *first <= position) record.edit_working().value_source_label = *value_name;
  }
  if (record.rare().types.empty() && value.kind() == AstExpr::Kind::Call) {
    record.edit_working().init_call_offset = top_level_position(value.node());
  } else if (record.working().value_source_label) {
    record.edit_working().init_call_offset =
        *find_name(state.call_initialised_locals, *record.working().value_source_label);
  }
  record.kind = global_kind::Field{std::move(middle), leaf, member_value_kind(state, value, value_path)};
  if (block.description) record.edit_rare().doc = block.description;
  record.source_path = state.source_path;
  const syntax::TextRange whole = statement.text_range().value_or(syntax::TextRange{});
  record.decl_start = record.name_start = whole.start;
  record.decl_end = record.name_end = whole.end;
  record.has_type_annotation = block.declared_type.has_value();
  if (block.visibility != VISIBILITY_PUBLIC) {
    record.visibility = block.visibility;
  } else if (state.implicit_protected && !leaf.empty() && leaf.front() == '_') {
    record.visibility = VISIBILITY_PROTECTED;
  }
  if (!block.flavor_narrows.empty()) {
    record.flavor_guard = block.flavor_narrows;
  } else if (std::optional<core::FlavorSet> flavors = flavor_test_set(first_value)) {
    record.flavor_guard = *flavors;
  }
  state.globals.push_back(std::move(record));

  const std::span<const std::string_view> below_root = std::span<const std::string_view>(path).subspan(1);
  if (value.kind() == AstExpr::Kind::TableConstructor && !block.declared_type) {
    if (block.type_name) {
      walk_table_members(state, state.globals, MemberWalkMode::NamedFields, *block.type_name, {}, value.node());
    } else {
      walk_table_members(state, state.globals, MemberWalkMode::Member, owner, below_root, value.node());
    }
  }
  if (value_name && names.table_local_at(*value_name, position)) {
    if (block.type_name) {
      register_member_alias(state, state.globals, *value_name, *block.type_name, {}, MemberWalkMode::NamedFields);
    } else {
      register_member_alias(state, state.globals, *value_name, owner, below_root,
                            block.declared_type ? MemberWalkMode::RegisterOnly : MemberWalkMode::Alias);
    }
  }
  if (member_names) member_names->insert(std::string(leaf));
}

}  // namespace orvane::engine::annotations
