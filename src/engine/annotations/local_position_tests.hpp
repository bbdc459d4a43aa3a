// Tests of file-level local names at a position of the declaration pass: a local declared
// further down does not hide a global yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/annotations/field_value_kind.hpp"
#include "engine/annotations/name_paths.hpp"
#include "engine/annotations/scan_names.hpp"
#include "engine/annotations/scan_state.hpp"
#include "syntax/ast.hpp"

namespace orvane::engine::annotations {

// The add-on namespace variable, or a local bound to a class or a declared type name.
bool namespace_name_test(const ScanState& state, std::string_view name);
// A local declared at or before `position` holding a table constructor (not a namespace name).
bool table_local_test(const ScanState& state, std::string_view name, syntax::TextSize position);
// A local declared at or before `position` not holding a table constructor (not a namespace name).
bool plain_local_test(const ScanState& state, std::string_view name, syntax::TextSize position);
// Both tests in one read, for a name asked about twice: `Table` where `table_local_test` holds,
// `Plain` where `plain_local_test` does, else `None`.
enum class LocalRoot : std::uint8_t { None, Plain, Table };

// What the file's maps tell of a path's root, read once for a statement that asks several of
// the tests above and the root's canonical name (the maps do not change meanwhile).
struct RootNameFacts {
  bool ns_root = false;
  const std::string* local_class = nullptr;
  const std::string* local_type = nullptr;  // read only when there is no class
  const syntax::TextSize* first_decl = nullptr;

  // `namespace_name_test`.
  bool namespace_name() const noexcept { return ns_root || local_class || local_type; }
  // `table_local_test` and `plain_local_test` at `position`.
  LocalRoot local_root(const ScanState& state, std::string_view name, syntax::TextSize position) const {
    const LocalRoot declared = local_root(true, position);
    return declared == LocalRoot::Table && !has_name(state.table_locals, name) ? LocalRoot::Plain : declared;
  }
  // The same with the name's `table_locals` membership read already.
  LocalRoot local_root(bool table_local, syntax::TextSize position) const {
    if (!first_decl || *first_decl > position || namespace_name()) return LocalRoot::None;
    return table_local ? LocalRoot::Table : LocalRoot::Plain;
  }
  // The root as `canonical_addon_ns_path` names it, a view of the map's text or of `name`.
  std::string_view canonical_name(std::string_view name) const noexcept {
    if (ns_root) return ADDON_NS_ROOT;
    if (local_class) return *local_class;
    if (local_type) return *local_type;
    return name;
  }
};
// In line: every function statement and member assignment of the scan asks it.
inline RootNameFacts root_name_facts(const ScanState& state, std::string_view name) {
  RootNameFacts facts;
  facts.ns_root = state.addon_ns_var && *state.addon_ns_var == name;
  facts.local_class = find_name(state.local_classes, name);
  if (!facts.local_class) facts.local_type = find_name(state.local_type_names, name);
  facts.first_decl = find_name(state.local_first_decl, name);
  return facts;
}

// The table local a value expression names at `position`.
std::optional<std::string> table_local_of_value(const ScanState& state, const syntax::AstExpr& value,
                                                syntax::TextSize position);
// The call-initialised local a value expression names at `position`, with its call's kind.
std::optional<std::pair<std::string, FieldValueKind>> call_local_value_kind(const ScanState& state,
                                                                            const syntax::AstExpr& value,
                                                                            syntax::TextSize position);

// A string literal's raw text without its leading and trailing quotes (long brackets kept).
std::string trimmed_literal_text(std::string raw);

}  // namespace orvane::engine::annotations
