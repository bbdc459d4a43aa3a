// The members of a table listed for display: the fields of the table, the ones the
// file adds to it and the inherited ones, each name once, grouped by declaring table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/queries/field_order.hpp"

namespace orvane::engine::analysis::queries {

// The fields of the table and its direct parents: a name already in `seen` is skipped,
// and every name met is added. Fields group under their declaring table (tables of one
// class name form one group), groups in the order met, each group in display order.
std::vector<ListedField> table_display_fields(const AnalysisData& data, TableIndex table, StringSet& seen);

// The member lines of the tables in order, as the viewer tables may see them: a name
// shown for an earlier table is not shown again; every line but the last ends in ",",
// then " -- " and the field's documentation when it has some.
std::vector<std::string> table_member_lines(const AnalysisData& data, std::span<const TableIndex> tables,
                                            std::span<const std::optional<TableIndex>> viewers);

// The documentation of a field: the file's added record first, then the table's own.
std::optional<std::string> field_doc(const AnalysisData& data, TableIndex table, std::string_view name);

}  // namespace orvane::engine::analysis::queries
