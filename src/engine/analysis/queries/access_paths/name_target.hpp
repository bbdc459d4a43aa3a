// NameTarget: the table field a member name resolves to, found statically from names, field
// chains, index expressions and calls; and the owner tables and call results it is built on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/external_location.hpp"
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

// (table, value) of each given table, then of each of their parents, that has the field; a
// table once.
std::vector<std::pair<TableIndex, ExprId>> tables_with_field(const FileAnalysis& analysis,
                                                             const std::vector<TableIndex>& tables,
                                                             std::string_view name);
// The first of those pairs.
std::optional<std::pair<TableIndex, ExprId>> pick_member_definition(const FileAnalysis& analysis,
                                                                    const std::vector<TableIndex>& tables,
                                                                    std::string_view name);

// The type of a name or field chain (`a.b.c`), flow facts on each field path applied; no
// calls, no index access. Also the analysis services' `member_owner_at` row, which runs on
// any analysis data, finished or not.
std::optional<core::ValueType> chain_type_at(const AnalysisData& analysis, const syntax::SyntaxNode& node,
                                             TextSize offset);
// The table a name, field, index or call chain evaluates to.
std::optional<TableIndex> chain_table_at(const FileAnalysis& analysis, const syntax::SyntaxNode& node,
                                         TextSize offset);
// The table a call (or `select(N, ...)` at file level) evaluates to.
std::optional<TableIndex> expr_table_at(const FileAnalysis& analysis, const syntax::SyntaxNode& node,
                                        TextSize offset);
// The tables the receiver of a call or member node may be (string methods included).
std::vector<TableIndex> receiver_tables(const FileAnalysis& analysis, const syntax::SyntaxNode& node,
                                        TextSize offset);

// The table a call of `function` gives: a class-builder's named class, the class a generic
// return captures from its argument, the call expression's display type, else the
// function's first return.
std::optional<TableIndex> function_result_table(const FileAnalysis& analysis, FunctionIndex function,
                                                const syntax::SyntaxNode& call);
// The table `table:name(...)` gives (the receiver itself for a self-returning method).
std::optional<TableIndex> method_result_table(const FileAnalysis& analysis, TableIndex table, std::string_view name,
                                              const syntax::SyntaxNode& call);
// A call of the table (or of a direct parent) constructs a value of it.
bool table_is_callable_class(const FileAnalysis& analysis, TableIndex table);
// The owner list one field step further (`step` = (table, field)); the given list without one.
std::vector<TableIndex> next_owner_tables(const FileAnalysis& analysis, const std::vector<TableIndex>& tables,
                                          const std::optional<std::pair<TableIndex, std::string>>& step);

// The store's location of a member: the table's own entry, its class of the same name, the
// add-on namespace tables' (for a member the table itself has; the file's own first, then
// every add-on root's by path), its direct parents', then along its metatable index chain.
const core::ExternalLocation* shared_member_location(const FileAnalysis& analysis, TableIndex table,
                                                     std::string_view name);

// The global named `name` as a member of the global table (none for any other table).
std::optional<NameTarget> global_table_member(const FileAnalysis& analysis, TableIndex table, std::string_view name,
                                              bool is_method);

// Whether `token` is written after ":" among the node's own tokens (`a.b:c` against `a.b.c`).
bool follows_colon(const syntax::SyntaxNode& node, const syntax::SyntaxToken& token);

// The member target of the Name token `token`; none for a plain variable name.
std::optional<NameTarget> name_target(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                      std::uint32_t token);

}  // namespace orvane::engine::analysis::queries
