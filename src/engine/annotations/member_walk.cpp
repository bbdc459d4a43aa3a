// The table member walk: fields of table constructors as member records, alias registrations of
// table locals, and the owner-label stamping of one statement's records.
#include "engine/annotations/member_walk.hpp"

#include <algorithm>
#include <utility>

#include "engine/annotations/deep_call.hpp"
#include "engine/annotations/doc_comments.hpp"
#include "engine/annotations/field_visibility.hpp"
#include "engine/annotations/function_record.hpp"
#include "engine/annotations/scan_lookups.hpp"
#include "engine/annotations/scan_state.hpp"
#include "engine/annotations/scan_syntax.hpp"
#include "engine/annotations/table_members.hpp"
#include "engine/annotations/tree_walks.hpp"
#include "platform/invariant.hpp"

namespace orvane::engine::annotations {

using syntax::AstExpr;
using syntax::SyntaxKind;
using syntax::SyntaxNode;

namespace {

// Registrations kept per referenced table; self-referencing tables end here at the latest.
constexpr std::size_t kMemberWalkAliasCap = 64;
// Deeper registrations are not made: every registration copies its path into each record its walk
// makes, so tables naming the next two would otherwise give 64 records per table with paths as
// long as the file (quadratic time and memory); real member paths are a few segments.
constexpr std::size_t kMemberWalkPathCap = 64;

bool member_walk_records_annotated(MemberWalkMode mode, std::size_t path_size) {
  switch (mode) {
    case MemberWalkMode::Global:
    case MemberWalkMode::Alias:
      return true;
    case MemberWalkMode::NamedFields:
      return path_size != 0;
    default:
      return false;
  }
}

// The declared type of a field: its own `@type` comment, a `---@class` line above a nested
// table, or an `@as` cast on the value; the first found wins.
std::optional<AnnotationType> member_walk_field_type(const SyntaxNode& field, const AstExpr& value) {
  if (!comments_near(field)) return std::nullopt;
  if (auto typed = annotation_type_of_comment(field)) return typed;
  if (value.kind() == AstExpr::Kind::TableConstructor) {
    if (auto cls = class_name_above_node(field)) return AnnotationType::simple(std::move(cls->first));
  }
  return as_cast_comment_type(value.node());
}

// `path` grows and shrinks with the nesting; records copy it.
void member_walk_fields(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode,
                        std::string_view owner, std::vector<std::string>& path, const SyntaxNode& table);

// The registration itself, over an owner and a path the walk owns, so the registrations may grow.
void member_walk_register(ScanState& state, std::vector<ExternalGlobal>& out, std::string_view table_name,
                          std::string_view owner, std::vector<std::string>& path, MemberWalkMode mode) {
  if (path.size() > kMemberWalkPathCap) return;
  MemberWalkState& walk = state.member_walk;
  auto entry = walk.member_walk_aliases.find(table_name);
  if (entry == walk.member_walk_aliases.end()) {
    entry = walk.member_walk_aliases.emplace(std::string(table_name), std::vector<MemberAlias>{}).first;
  }
  const std::string& name = entry->first;
  std::vector<MemberAlias>& registrations = entry->second;
  if (registrations.size() >= kMemberWalkAliasCap) return;
  if (registrations.empty()) {
    walk.alias_targets.push_back(name);
    // A table is seldom published under more than a few names; the list lives only for the scan.
    registrations.reserve(4);
  } else {
    const bool covered = std::any_of(registrations.begin(), registrations.end(), [&](const MemberAlias& known) {
      return known.owner == owner && known.path.size() <= path.size() &&
             std::equal(known.path.begin(), known.path.end(), path.begin());
    });
    if (covered) return;
  }
  registrations.push_back(MemberAlias{std::string(owner), path, walk.owner_label});
  if (mode == MemberWalkMode::RegisterOnly) return;
  const SyntaxNode* table = find_name(state.local_table_constructors, name);
  if (!table) return;
  const SyntaxNode constructor = *table;
  // A chain of table locals each naming the next recurses once per link.
  detail::deep_call([&] { member_walk_fields(state, out, mode, owner, path, constructor); });
}

// `K = V` with V a name or a static path: a local function, a typed name, a table local (an alias
// of it under the owner), or a name other files may know.
void member_walk_reference(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode,
                           std::string_view owner, std::vector<std::string>& path, std::string key,
                           syntax::TextRange range, const AstExpr& value) {
  const SyntaxNode node = value.node();
  if (node.has_non_string_bracket_key() || node.access_base_is_expression()) return;
  std::vector<std::string> segments = static_path_strings(node);
  if (segments.empty()) return;
  const ScanMaps maps = state.scan_maps();
  if (segments.size() == 1) {
    const std::string_view name = segments.front();
    if (const ExternalGlobal* record = state.local_function_record(name)) {
      push_function_member(state.implicit_protected, out, mode, owner, path, key, *record);
      return;
    }
    if (!has_name(state.constructed_class_locals, name)) {
      if (auto declared = declared_name_type(maps, name)) {
        FieldValueKind kind = path_value_kind(maps, std::move(segments));
        std::vector<AnnotationType> types;
        types.push_back(std::move(*declared));
        out.push_back(new_member_record(state, owner, path, std::move(key), std::move(kind), std::move(types), range));
        return;
      }
    }
    if (has_name(state.table_locals, name)) {
      const std::string table_name = segments.front();
      out.push_back(new_member_record(state, owner, path, key, path_value_kind(maps, std::move(segments)), {}, range));
      path.push_back(std::move(key));
      member_walk_register(state, out, table_name, owner, path, MemberWalkMode::Alias);
      path.pop_back();
      return;
    }
  }
  if (!state.context().is_known_name(segments)) return;
  out.push_back(new_member_record(state, owner, path, std::move(key), path_value_kind(maps, std::move(segments)), {},
                                  range));
}

void member_walk_fields(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode,
                        std::string_view owner, std::vector<std::string>& path, const SyntaxNode& table) {
  if (mode == MemberWalkMode::RegisterOnly) return;
  for (syntax::SyntaxElement element : table.children()) {
    if (!element.is_node() || element.kind() != SyntaxKind::Field) continue;
    const SyntaxNode field = element.as_node();
    if (mode == MemberWalkMode::NamedFields && syntax::Field::parts(field).kind != syntax::FieldParts::Kind::Named) {
      continue;
    }
    auto split = field_key_value(field);
    if (!split) continue;
    const AstExpr& value = split->value;
    if (auto declared = member_walk_field_type(field, value)) {
      if (member_walk_records_annotated(mode, path.size())) {
        std::vector<AnnotationType> types;
        types.push_back(std::move(*declared));
        out.push_back(new_member_record(state, owner, path, std::move(split->key), value_kind::Unknown{},
                                        std::move(types), split->key_range));
      }
      continue;
    }
    switch (value.kind()) {
      case AstExpr::Kind::FunctionDefinition: {
        ExternalGlobal record = function_declaration_record(value.node(), field, false, state.source_path);
        push_function_member(state.implicit_protected, out, mode, owner, path, split->key, record);
        break;
      }
      case AstExpr::Kind::TableConstructor: {
        path.push_back(std::move(split->key));
        const SyntaxNode nested = value.node();
        detail::deep_call([&] { member_walk_fields(state, out, mode, owner, path, nested); });
        path.pop_back();
        break;
      }
      case AstExpr::Kind::Var:
        if (mode != MemberWalkMode::NamedFields) {
          member_walk_reference(state, out, mode, owner, path, std::move(split->key), split->key_range, value);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace

namespace {

template <class Segment>
void walk_members_at(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode, std::string_view owner,
                     std::span<const Segment> path, syntax::SyntaxNode table) {
  std::vector<std::string> walk_path(path.begin(), path.end());
  const std::string walk_owner(owner);
  member_walk_fields(state, out, mode, walk_owner, walk_path, table);
}

template <class Segment>
void register_alias_at(ScanState& state, std::vector<ExternalGlobal>& out, std::string_view table_name,
                       std::string_view owner, std::span<const Segment> path, MemberWalkMode mode) {
  // Owned copies first: the caller's views may point into the registrations appended to.
  const std::string walk_owner(owner);
  std::vector<std::string> walk_path(path.begin(), path.end());
  member_walk_register(state, out, table_name, walk_owner, walk_path, mode);
}

}  // namespace

void walk_table_members(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode, std::string_view owner,
                        std::span<const std::string> path, syntax::SyntaxNode table) {
  walk_members_at(state, out, mode, owner, path, table);
}

template <class Segment>
  requires std::same_as<Segment, std::string_view>
void walk_table_members(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode, std::string_view owner,
                        std::span<const Segment> path, syntax::SyntaxNode table) {
  walk_members_at(state, out, mode, owner, path, table);
}
template void walk_table_members<std::string_view>(ScanState&, std::vector<ExternalGlobal>&, MemberWalkMode,
                                                   std::string_view, std::span<const std::string_view>,
                                                   syntax::SyntaxNode);

void register_member_alias(ScanState& state, std::vector<ExternalGlobal>& out, std::string_view table_name,
                           std::string_view owner, std::span<const std::string> path, MemberWalkMode mode) {
  register_alias_at(state, out, table_name, owner, path, mode);
}

template <class Segment>
  requires std::same_as<Segment, std::string_view>
void register_member_alias(ScanState& state, std::vector<ExternalGlobal>& out, std::string_view table_name,
                           std::string_view owner, std::span<const Segment> path, MemberWalkMode mode) {
  register_alias_at(state, out, table_name, owner, path, mode);
}
template void register_member_alias<std::string_view>(ScanState&, std::vector<ExternalGlobal>&, std::string_view,
                                                      std::string_view, std::span<const std::string_view>,
                                                      MemberWalkMode);

ExternalGlobal new_member_record(const ScanState& state, std::string_view owner, std::span<const std::string> path,
                                 std::string member, FieldValueKind value, std::vector<AnnotationType> types,
                                 syntax::TextRange range) {
  ExternalGlobal record;
  record.name = std::string(owner);
  record.visibility = implicit_prefix_visibility(member, state.implicit_protected);
  record.kind = global_kind::Field{owner_path_of(path), std::move(member), std::move(value)};
  if (!types.empty()) record.edit_rare().types = std::move(types);
  record.source_path = state.source_path;
  record.decl_start = range.start;
  record.decl_end = range.end;
  record.name_start = range.start;
  record.name_end = range.end;
  return record;
}

void push_function_member(bool implicit_protected, std::vector<ExternalGlobal>& out, MemberWalkMode mode,
                          std::string_view owner, std::span<const std::string> path, std::string_view member,
                          const ExternalGlobal& record) {
  ExternalGlobal copy = record;
  copy.in_table_constructor = true;
  copy.via_alias = mode == MemberWalkMode::Alias;
  push_member_record(out, std::string(owner), std::move(copy), member, owner_path_of(path), implicit_protected,
                     nullptr);
}

namespace {

template <class Segment>
core::SharedList<std::string> owner_path_from(std::span<const Segment> path) {
  core::SharedList<std::string> out;
  out.reserve(path.size());
  for (const Segment& segment : path) out.emplace_back(segment);
  return out;
}

}  // namespace

core::SharedList<std::string> owner_path_of(std::span<const std::string> path) { return owner_path_from(path); }
core::SharedList<std::string> owner_path_of(std::span<const std::string_view> path) { return owner_path_from(path); }

void push_member_record(std::vector<ExternalGlobal>& out, std::string name, ExternalGlobal record,
                        std::string_view member, core::SharedList<std::string> path, bool implicit_protected,
                        StringKeySet* names) {
  if (record.visibility == VISIBILITY_PUBLIC) {
    record.visibility = implicit_prefix_visibility(member, implicit_protected);
  }
  record.name = std::move(name);
  record.kind = global_kind::Method{std::move(path), std::string(member), false};
  out.push_back(std::move(record));
  if (names) names->emplace(member);
}

void stamp_owner_label(std::vector<ExternalGlobal>& out, std::size_t start, std::optional<std::string> label) {
  platform::invariant(start <= out.size(), "owner label start past the end of the records");
  if (!label) return;
  for (std::size_t i = start; i < out.size(); ++i) out[i].edit_working().owner_label = *label;
}

}  // namespace orvane::engine::annotations
