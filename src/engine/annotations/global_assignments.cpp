// Plain global assignments at file level (`X = v`, `_G.X = v`): the global variable record with
// its value kind, literal texts, declared types, table fields, mixins and flavor guard.
#include <utility>

#include "engine/annotations/flavor_test.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/local_position_tests.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/node_reads.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/statement_annotations.hpp"
#include "engine/annotations/table_shapes.hpp"
#include "engine/annotations/top_level_pass.hpp"
#include "engine/annotations/value_recognisers.hpp"
#include "engine/annotations/tree_walks.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxNode;

namespace {

// A global assigned a reference: a two-segment path is an alias, other paths a reference, each
// with its root written the way the rest of the scan names it.
GlobalKind global_reference_kind(const ScanState& state, const AstExpr& value) {
  // Values that are not a static path give Unknown, as does a path that comes out empty.
  if (!is_static_var_reference(value)) return global_kind::Value{value_kind::Unknown{}};
  std::vector<std::string> path = static_path_strings(value.node());
  if (path.empty()) return global_kind::Value{value_kind::Unknown{}};
  if (path.size() >= 2) {
    // A reference into path, so each assignment below rewrites the path's first segment in place.
    // The lookups run in order and the first hit wins; a path of one segment keeps its name as
    // written.
    std::string& root = path.front();
    if (state.addon_ns_var && *state.addon_ns_var == root) {
      root = std::string(ADDON_NS_ROOT);
    } else if (const std::string* cls = find_name(state.local_classes, root)) {
      root = *cls;
    } else if (const std::string* type = find_name(state.local_type_names, root)) {
      root = *type;
    } else if (const std::string* alias = find_name(state.local_name_aliases, root)) {
      root = *alias;
    }
  }
  // `Foo.Bar` becomes an Alias of Foo and Bar, while `Foo` and `A.B.C` become a FieldRef with the
  // whole path.
  if (path.size() == 2) return global_kind::Alias{std::move(path[0]), std::move(path[1])};
  return global_kind::Value{value_kind::FieldRef{std::move(path)}};
}

}  // namespace

// Records the first target and first value of one statement, both of which must exist. After the
// checks for locals, a function value takes a short path; other values get a kind, types, fields,
// ranges and flavor guard before the record is added, and the members of a table follow last.
void declare_global_assignment(ScanState& state, std::size_t index, std::string name, bool global_prefix,
                               TopLevelNames& names) {
  const SyntaxNode statement = state.file_statements[index].node();
  const syntax::TextSize position = top_level_position(statement);
  const SyntaxNode target = state.targets(index)[0];
  const AstExpr first_value = state.values(index)[0];

  // Without the `_G.` prefix the name may belong to a local. If one was declared at or before this
  // position, the assignment writes that local and no global is recorded.
  if (!global_prefix) {
    const syntax::TextSize* first = find_name(state.local_first_decl, name);
    if (first && *first <= position) return;
    if (valueless_local_at(names.valueless(), name, position)) return;
  }
  if (target.has_non_string_bracket_key()) return;

  // The tests on the form of the value use the stripped expression, while the type comments and
  // the flavor test further down still get first_value.
  const AstExpr value = strip_and_or(first_value);
  const AnnotationBlock& block = state.annotation_block(statement);
  if (value.kind() == AstExpr::Kind::FunctionDefinition) {
    auto function_record = [&] {
      return function_declaration_record(value.node(), block, false, state.source_path, &state.node_index());
    };
    state.globals.emplace_back(BuiltBy{function_record}).name = std::move(name);
    // The function record is complete here; the table fields, declared types and flavor test below
    // apply to other values only.
    return;
  }

  ExternalGlobal record;
  // Both locals are found up front because they are needed several times: for the kind, for the
  // source label or fields, and for the members at the end.
  std::optional<std::string> table_local;
  std::optional<std::pair<std::string, FieldValueKind>> call_local;
  if (is_static_var_reference(value)) {
    // `table_local_of_value`, from the pass's root lookups.
    if (const std::optional<std::string_view> local = sole_path_segment(value.node());
        local && names.table_local_at(*local, position)) {
      table_local = std::string(*local);
    }
    call_local = call_local_value_kind(state, value, position);
  }
  std::vector<std::string> callee;
  // The order decides the kind: a literal first, then a local set from a call, then what the
  // operator shows, and only then the syntactic form.
  if (std::optional<FieldValueKind> literal = literal_value_kind(value)) {
    record.kind = global_kind::Value{std::move(*literal)};
    if (auto raw = value.node().string_literal_text()) record.edit_rare().string_value = trimmed_literal_text(std::move(*raw));
    if (auto number = signed_number_literal_text(value)) record.edit_rare().number_value = std::move(*number);
  } else if (call_local) {
    record.kind = global_kind::Value{call_local->second};
  } else if (std::optional<FieldValueKind> evident = operator_value_kind(value)) {
    record.kind = global_kind::Value{std::move(*evident)};
  } else {
    switch (value.kind()) {
      case AstExpr::Kind::TableConstructor:
        record.kind = global_kind::Table{};
        break;
      case AstExpr::Kind::Call: {
        CallValuePath call = call_value_path(value.node(), state.context());
        // Copied before call.path is moved into the record, because mixin_names needs the callee
        // further down.
        callee = call.path;
        record.kind = global_kind::Value{value_kind::FunctionCall{
            std::move(call.path), std::move(call.first_string_argument), call_string_arguments(value.node()), {}}};
        break;
      }
      case AstExpr::Kind::Var:
        // A local known to hold a table makes the global a table too, instead of a reference to
        // the local.
        record.kind = table_local ? GlobalKind(global_kind::Table{}) : global_reference_kind(state, value);
        break;
      default:
        record.kind = global_kind::Value{value_kind::Unknown{}};
        break;
    }
  }

  const std::string* cls = find_name(state.local_classes, name);
  // A class bound to the name outranks a declared type. Type comments are consulted only for a nil
  // value, which says nothing about the type itself.
  if (cls) {
    record.edit_rare().types.push_back(AnnotationType::simple(*cls));
    record.type_from_class = true;
  } else if (block.declared_type) {
    record.edit_rare().types.push_back(*block.declared_type);
  } else if (value.kind() == AstExpr::Kind::Literal && value.node().is_nil_literal()) {
    if (auto type = assignment_type_comments(statement).type_of_target(0, first_value)) {
      record.edit_rare().types.push_back(std::move(*type));
    }
  }

  if (call_local && record.rare().types.empty()) record.edit_working().value_source_label = call_local->first;
  // Points at the call that produced the value: the one in this statement, or, through the source
  // label, the one that initialised the local. A known type from a class, tag or comment leaves
  // both the label and the offset unset.
  if (record.rare().types.empty() && value.kind() == AstExpr::Kind::Call) {
    record.edit_working().init_call_offset = top_level_position(value.node());
  } else if (record.working().value_source_label) {
    if (const syntax::TextSize* at = find_name(state.call_initialised_locals, *record.working().value_source_label)) {
      record.edit_working().init_call_offset = *at;
    }
  }

  // The working box opens only for a field or a mixin.
  std::vector<ScannedField> fields;
  if (value.kind() == AstExpr::Kind::TableConstructor) {
    fields = scan_table_constructor_fields(state.tree, value.node().index(), state.value_kind_context());
  } else if (table_local) {
    fields = table_local_fields(state.scan_maps(), *table_local);
  }
  if (!fields.empty()) record.edit_working().table_fields = std::move(fields);
  if (value.kind() == AstExpr::Kind::Call) {
    if (std::vector<std::string> mixins = mixin_names(value.node(), callee, state.local_classes); !mixins.empty()) {
      record.edit_working().mixins = std::move(mixins);
    }
  }

  const syntax::TextRange whole = statement.text_range().value_or(syntax::TextRange{});
  const std::optional<syntax::SyntaxToken> name_token = target.last_name_token();
  const syntax::TextRange name_range = name_token ? name_token->text_range() : whole;
  // For `_G.X = v` the declaration covers only X, for `X = v` the whole statement. Without a name
  // token both ranges are the whole statement, which is an empty range if the node has none.
  const syntax::TextRange decl_range = global_prefix && name_token ? name_range : whole;
  record.decl_start = decl_range.start;
  record.decl_end = decl_range.end;
  record.name_start = name_range.start;
  record.name_end = name_range.end;

  // A flavor tag on the statement outranks a flavor test found in the value.
  if (!block.flavor_narrows.empty()) {
    record.flavor_guard = block.flavor_narrows;
  } else if (std::optional<core::FlavorSet> flavors = flavor_test_set(first_value)) {
    record.flavor_guard = *flavors;
  }
  // Copied, not moved, because the member walks below still need the name.
  record.name = name;
  record.source_path = state.source_path;
  state.globals.push_back(std::move(record));

  // Runs after the push, so the owner is already in state.globals when the walk receives that
  // list. A name bound to a class registers its members under the class name, in NamedFields mode.
  if (value.kind() == AstExpr::Kind::TableConstructor) {
    if (cls) {
      walk_table_members(state, state.globals, MemberWalkMode::NamedFields, *cls, {}, value.node());
    } else {
      walk_table_members(state, state.globals, MemberWalkMode::Global, name, {}, value.node());
    }
  } else if (table_local) {
    // The table was built in a local, so its members are linked from that local to the global or
    // its class instead of being walked from a constructor here.
    if (cls) {
      register_member_alias(state, state.globals, *table_local, *cls, {}, MemberWalkMode::NamedFields);
    } else {
      register_member_alias(state, state.globals, *table_local, name, {}, MemberWalkMode::Alias);
    }
  }
}

}  // namespace orvane::engine::annotations
