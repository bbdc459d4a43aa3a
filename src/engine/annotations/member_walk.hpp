// The table member walk: fields of table constructors as member records, alias registrations of
// table locals, and the owner-label stamping of one statement's records.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/string_keys.hpp"
#include "syntax/text_range.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::annotations {

struct ScanState;

// How a walk treats the fields of a table; chosen by the caller and kept through recursion.
enum class MemberWalkMode : std::uint8_t {
  NamedFields = 0,   // only `name = value` fields; annotated fields below the top level
  Member = 1,        // every static key; no record for an annotated field
  Global = 2,        // every static key; annotated fields always recorded
  Alias = 3,         // as Global, function members marked `via_alias`
  RegisterOnly = 4,  // an alias registration that does not walk the table
};

// One publication of a table local under a global: reachable as `owner` . `path`.
struct MemberAlias {
  std::string owner;
  std::vector<std::string> path;
  std::optional<std::string> owner_label;
  friend bool operator==(const MemberAlias&, const MemberAlias&) = default;
};

// The walk's own state, one per scan. The maps it reads (scan maps, source path, implicit
// protection) are those of the ScanState that holds it.
struct MemberWalkState {
  // Referenced table names in the order of their first registration.
  std::vector<std::string> alias_targets;
  // The label of the statement being handled; copied into each registration.
  std::optional<std::string> owner_label;
  // Referenced table name -> its registrations (at most 64 each).
  StringKeyMap<std::vector<MemberAlias>> member_walk_aliases;
};

// Appends the member records of `table`'s fields (a TableConstructor node) owned by `owner` at `path`.
void walk_table_members(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode, std::string_view owner,
                        std::span<const std::string> path, syntax::SyntaxNode table);
// The same over a path of views; a template only so that a `{}` path still means the one above.
template <class Segment>
  requires std::same_as<Segment, std::string_view>
void walk_table_members(ScanState& state, std::vector<ExternalGlobal>& out, MemberWalkMode mode, std::string_view owner,
                        std::span<const Segment> path, syntax::SyntaxNode table);

// Registers table local `table_name` as reachable at `owner`.`path`, and walks its constructor
// unless the mode is RegisterOnly; the prefix rule and the 64 cap end self-references.
void register_member_alias(ScanState& state, std::vector<ExternalGlobal>& out, std::string_view table_name,
                           std::string_view owner, std::span<const std::string> path, MemberWalkMode mode);
// The same over a path of views, a template for the same reason.
template <class Segment>
  requires std::same_as<Segment, std::string_view>
void register_member_alias(ScanState& state, std::vector<ExternalGlobal>& out, std::string_view table_name,
                           std::string_view owner, std::span<const Segment> path, MemberWalkMode mode);

// A `Field` member record of `owner` at `path` named `member`.
ExternalGlobal new_member_record(const ScanState& state, std::string_view owner, std::span<const std::string> path,
                                 std::string member, FieldValueKind value, std::vector<AnnotationType> types,
                                 syntax::TextRange range);

// Appends a copy of the function record `record` as member `member` of `owner` at `path`.
void push_function_member(bool implicit_protected, std::vector<ExternalGlobal>& out, MemberWalkMode mode,
                          std::string_view owner, std::span<const std::string> path, std::string_view member,
                          const ExternalGlobal& record);

// Re-homes `record` as the function member `member` of `name` at `path` and appends it; `names`,
// when given, receives the member name.
void push_member_record(std::vector<ExternalGlobal>& out, std::string name, ExternalGlobal record,
                        std::string_view member, core::SharedList<std::string> path, bool implicit_protected,
                        StringKeySet* names);

// `path` as an owner path, in one block of its exact size (none when empty).
core::SharedList<std::string> owner_path_of(std::span<const std::string> path);
core::SharedList<std::string> owner_path_of(std::span<const std::string_view> path);

// Sets `owner_label` on every record of `out` from `start` on; an absent label changes nothing.
// `start` past the end is a broken invariant.
void stamp_owner_label(std::vector<ExternalGlobal>& out, std::size_t start, std::optional<std::string> label);

}  // namespace orvane::engine::annotations
