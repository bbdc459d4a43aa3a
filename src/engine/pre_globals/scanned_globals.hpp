// How the build passes read a scanned global: the member it targets, its type markers and
// its declaration location.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/external_location.hpp"
#include "core/value_type.hpp"
#include "engine/annotations/external_global.hpp"

namespace orvane::engine::pre_globals {

// The owner path below the global's name and the member name of a member declaration.
struct MemberTarget {
  std::span<const std::string> path;
  std::string_view name;
};
// The target of a function member, a member write with a value, or a member write without
// one; none for the other kinds.
std::optional<MemberTarget> member_target(const annotations::ExternalGlobal& global);

// Non-zero when the global is typed by its own annotation: bit 0 for a `---@type` on the
// declaring statement, bit 1 when its declared type is the class of a class-holding local.
std::uint8_t type_marker(const annotations::ExternalGlobal& global);
// A member typed by its own annotation.
bool member_marker(const annotations::ExternalGlobal& global);

// The source path as text; none without one.
std::optional<std::string> source_path_text(const annotations::ExternalGlobal& global);
// The declaration location (source path, declaration range, name offsets 0); none without a path.
std::optional<core::ExternalLocation> declaration_location(const annotations::ExternalGlobal& global);
// Writes the declaration's location of a global that has a source path into a fresh `into`
// (default-made), where a map keeps it: no location is made to be moved there.
void fill_declaration_location(core::ExternalLocation& into, const annotations::ExternalGlobal& global);

// A literal's source text that writes a string: quoted, or in long brackets.
bool is_string_literal_text(std::string_view text);
// The content of a string literal's text: every leading and trailing quote character
// removed, or the inside of a long bracket `[[...]]`, `[=[...]=]`; other texts unchanged.
std::string unquote_string_literal(std::string_view text);

// Value kinds 8 and 9: the value carries no type.
bool value_carries_no_type(const annotations::FieldValueKind& value);

// A parameter written without a type reads as the empty simple type; `...` is left out.
bool has_untyped_param(const annotations::ExternalGlobal& global);

// The type a plain literal value gives; other values give none.
std::optional<core::ValueType> literal_value_type(const annotations::FieldValueKind& value);

}  // namespace orvane::engine::pre_globals
