// Table steps around the expression-type harvest: pairing a file's tables with the store
// tables they stand for, adding written fields to store table types, cleaning class
// members out of intersections, and the store lookups the merge of harvests uses.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/deferred/harvest_expr_type.hpp"

namespace orvane::engine::analysis::deferred {

// (file table id, store table id), in discovery order.
using TablePair = std::pair<TableIndex, TableIndex>;

// The file's global tables paired with the store tables of the same globals, and the
// tables nested in their fields, down to four levels below the global.
std::vector<TablePair> map_file_tables_to_store(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                const PreResolvedGlobals& index);

// The pairs as a harvest's table map (every store id resolved to its base layer).
HarvestTableMap table_map_of(std::span<const TablePair> pairs);

// `base` extended with the fields the file writes, through the symbols of `symbols`, on
// the store tables of `type`.
core::ValueType harvest_table_shape(const core::ValueType& type, const core::ValueType& base,
                                    const AnalysisData& analysis, const PreResolvedGlobals& index,
                                    const IdSet<SymbolIndex>& symbols, std::optional<std::string_view> path,
                                    const HarvestTableMap& table_map);

// The unnamed return slots of a file's functions by (function, position), in symbol order:
// built once, so asking for many functions stays linear.
class ReturnSlots {
 public:
  explicit ReturnSlots(const AnalysisData& analysis);
  std::span<const SymbolIndex> of(FunctionIndex function, std::uint64_t position) const;

 private:
  IdPairMap<std::uint64_t, std::uint64_t, std::vector<SymbolIndex>> slots_;
};

// The symbols through which function `function` returns its value at `position`.
void collect_returned_symbols(const AnalysisData& analysis, FunctionIndex function, std::uint64_t position,
                              IdSet<SymbolIndex>& symbols, IdSet<FunctionIndex>& visited);
void collect_returned_symbols(const AnalysisData& analysis, const ReturnSlots& slots, FunctionIndex function,
                              std::uint64_t position, IdSet<SymbolIndex>& symbols, IdSet<FunctionIndex>& visited);

// `type` with the fields written on what the function returns; none when nothing is added.
std::optional<core::ValueType> returned_table_shape(const AnalysisData& analysis, FunctionIndex function,
                                                    std::uint64_t position, const core::ValueType& type);

// Intersections lose their members that are class-derived store tables.
core::ValueType drop_store_class_members(const core::ValueType& type, const PreResolvedGlobals& index);

// Store class tables that own methods (a function-valued field); built once per store.
const IdSet<TableIndex>& class_derived_tables(const PreResolvedGlobals& index);

// Whether the store's table under T.F is known from files other than `writers`.
bool table_known_beyond_writers(const PreResolvedGlobals& index, std::string_view table, std::string_view field,
                                std::span<const std::string> writers);

// Shapes without key and value type gain the listed fields they lack (first name wins).
core::ValueType add_fields_to_shape(const core::ValueType& type, std::span<const core::TableShapeField> fields);

// The store table that the field F of class T holds.
std::optional<TableIndex> layered_field_lookup(const PreResolvedGlobals& index, std::string_view table,
                                               std::string_view field);

}  // namespace orvane::engine::analysis::deferred
