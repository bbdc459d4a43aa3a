// Tests of file-level local names at a position of the declaration pass: a local declared
// further down does not hide a global yet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/annotations/field_value_kind.hpp"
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
LocalRoot local_root_at(const ScanState& state, std::string_view name, syntax::TextSize position);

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
