// Lookups of the global scan over its maps: the fields of a table local, a name's declared type,
// the value kind of a path, a local copy of a global at a position, and alias expansion.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/annotations/annotation_type.hpp"
#include "engine/annotations/external_global.hpp"
#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/scan_context.hpp"
#include "engine/annotations/scan_names.hpp"
#include "syntax/text_range.hpp"

namespace orvane::engine::annotations {

// The constructor's fields of a table local, then its field assignments: a later assignment
// replaces a key's kind where it first appeared, new keys follow.
std::vector<ScannedField> table_local_fields(const ScanMaps& maps, std::string_view name);

// The type a name is declared with: its class, its `---@type` name or annotation, the declared
// return type of the call that set it, or its literal's type.
std::optional<AnnotationType> declared_name_type(const ScanMaps& maps, std::string_view name);

// The value kind of a referenced path: a function or table local, a call local's call, else a
// reference (longer paths with their root canonicalised).
FieldValueKind path_value_kind(const ScanMaps& maps, std::vector<std::string> path);
// The same for a path the caller keeps: copied only where the kind holds it.
FieldValueKind borrowed_path_value_kind(const ScanMaps& maps, const std::vector<std::string>& path);

// The global a local copies, when the copy is declared at or before `position`.
const std::string* local_global_copy_at(const NameMap<GlobalCopyEntry>& copies, std::string_view name,
                                        syntax::TextSize position);

// Replaces the first segment of a path of two or more by the alias it names, when the alias
// is declared at or before `position`; applied once.
void expand_alias_prefix(std::vector<std::string>& path, const NameMap<PathAliasEntry>& aliases,
                         syntax::TextSize position);
// The same over views, which then point into the alias entry, with the alias of the first
// segment looked up already (none when it names none); true when the path was rewritten.
bool expand_alias_prefix(std::vector<std::string_view>& path, const PathAliasEntry* alias, syntax::TextSize position);

}  // namespace orvane::engine::annotations
