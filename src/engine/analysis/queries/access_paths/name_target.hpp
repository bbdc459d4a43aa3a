// NameTarget: the table field a member name resolves to, found statically from names, field
// chains, index expressions and calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

struct NameTarget {
  std::string name;
  TableIndex owner;
  ExprId value_expr;
  bool is_method = false;
  std::vector<TableIndex> candidates;  // the owner tables searched; empty when none were needed
  friend bool operator==(const NameTarget&, const NameTarget&) = default;
};

// The first table a type names: unions and intersections by their first table member.
std::optional<TableIndex> first_table_id(const core::ValueType& type);
// Every table a type names, members in order.
std::vector<TableIndex> all_table_ids(const core::ValueType& type);

// The table that field `name` of `table` holds (the global table's globals included).
std::optional<TableIndex> member_table(const FileAnalysis& analysis, TableIndex table, std::string_view name);

// The member target of the Name token `token`; none for a plain variable name.
std::optional<NameTarget> name_target(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                      std::uint32_t token);

}  // namespace orvane::engine::analysis::queries
