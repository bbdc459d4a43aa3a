// Small lookups the editor queries share: text positions and self/field tables.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/ids.hpp"
#include "core/value_type.hpp"

namespace orvane::core {

// Byte offset of a 0-based line (split at line feeds) and byte column, the
// column clamped to the line; past the last line, the text's length.
std::uint32_t offset_at_line_col(std::string_view text, std::uint32_t line, std::uint32_t column);

// "self" gives the record's own table; any other name the table index of the
// first entry with that name, when its type is a Table with an index.
// `name_of(entry)` and `type_of(entry)` read an entry of `entries`.
template <typename Entries, typename NameOf, typename TypeOf>
std::optional<TableIndex> table_index_of_name(std::optional<TableIndex> own, const Entries& entries,
                                              std::string_view name, NameOf name_of, TypeOf type_of) {
  if (name == "self") return own;
  for (const auto& entry : entries) {
    if (std::string_view(name_of(entry)) != name) continue;
    const ValueType& type = type_of(entry);
    return type.table_index();
  }
  return std::nullopt;
}

}  // namespace orvane::core
