// Field and table reads of the resolution: member types of receiver types, field
// records with their cross-file facts, the value expressions of undeclared fields,
// the tables behind versions, and element types of tables filled by writes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis::resolve {

// What the member-type rule reads of one field.
struct FieldView {
  std::vector<ExprId> other_exprs;
  std::optional<core::ValueType> declared;
  ExprId value_expr;
  // The type is the placeholder type and no global writer is recorded.
  bool placeholder = false;
  // The (shared) value expression is listed in the store's class_field_writer_exprs,
  // indexed_value_exprs, deferred_value_exprs.
  bool class_writer_expr = false;
  bool indexed_value_expr = false;
  bool deferred_value_expr = false;
  bool explicit_declaration = false;
  // No explicit declaration and the field may still be refined.
  bool undeclared_refinable = false;
  friend bool operator==(const FieldView&, const FieldView&) = default;
};

FieldView field_view(const FieldInfo& field, const AnalysisContext& ctx);

// The tables a receiver type searches: ids of tables, union and intersection members,
// and the `string` library table for string-like types (may repeat an id).
std::vector<TableIndex> member_table_ids_of_type(const AnalysisContext& ctx, const core::ValueType& type);

// The type of `x.name` for `x` of type `receiver`; none while it is not settled.
// `searched`, when given, receives the tables looked in (after the owner filter).
std::optional<core::ValueType> member_type_of_type(AnalysisContext& ctx, core::ValueType receiver,
                                                   std::string_view name,
                                                   std::vector<TableIndex>* searched = nullptr);

// The value expressions that make up an undeclared field's type; `incomplete` when
// they may not cover every value of the field.
struct FieldValueExprs {
  std::vector<ExprId> exprs;
  bool incomplete = false;
};
FieldValueExprs field_value_exprs(AnalysisContext& ctx, ExprId definition, std::span<const ExprId> further,
                                  bool definition_is_nil);

// A table's field with the cross-file writer facts applied; none when no table has it.
std::optional<FieldView> field_record_lookup(AnalysisContext& ctx, TableIndex table, std::string_view name);
// Seeds the cross-file type of a shared table's field before its value is read.
void seed_shared_field_type(AnalysisContext& ctx, TableIndex shared_table, std::string_view name, ExprId value);

// The table a field definition on a symbol's version targets.
std::optional<TableIndex> symbol_version_table(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version,
                                               std::string_view field, ExprId value);
// The table an expression stands for, through its sources.
std::optional<TableIndex> expr_table_source(AnalysisContext& ctx, ExprId expr);
// A type read from memoised results only (field reads ask the field records, which may
// apply cross-file facts); callers pass depth 0.
std::optional<core::ValueType> memo_only_type(AnalysisContext& ctx, ExprId expr, std::uint32_t depth);

// The element types of a table filled by writes; none while a contributing value is untyped.
std::optional<std::vector<core::ValueType>> table_element_types(AnalysisContext& ctx, TableIndex table,
                                                                bool keep_literals);
enum class TableContents : std::uint8_t { Mixed = 0, Uniform = 1, NotSettled = 2 };
TableContents table_contents_check(AnalysisContext& ctx, TableIndex table);

// The key has the form `#x + 1` with x denoting the table.
bool is_table_append_key(const AnalysisContext& ctx, TableIndex table, ExprId key);

// The value type of `shape[key]` for a literal key or a key type.
std::optional<core::ValueType> shape_index_type(AnalysisContext& ctx, const core::TableShape& shape,
                                                const std::optional<std::string>& key,
                                                const std::optional<core::ValueType>& key_type);

// Primes the generic arguments of a field read once its type is known.
void prime_field_generic_arguments(AnalysisContext& ctx, ExprId access, ExprId receiver, std::string_view name,
                                   const core::ValueType& field_type);

// The dirty set of invalidate_field_readers, one flag per own expression: the reads of
// the changed fields, `keep`, and every reference, view or merge passing either on.
std::vector<bool> dirty_field_readers(AnalysisContext& ctx, const TableFieldSet& changed, const IdSet<ExprId>& keep);
// Forgets the types of the expressions that read the changed fields (except `keep`).
void invalidate_field_readers(AnalysisContext& ctx, const TableFieldSet& changed, const IdSet<ExprId>& keep);

// Merges one field definition into its target table (or the file's overlay of a shared table).
void merge_field_definition(AnalysisContext& ctx, const PendingRootField& def, SymbolIndex receiver,
                            TableIndex target);

// Records once that the file-local `local` stands for the shared class table `shared`,
// in creation order.
void note_class_override(AnalysisContext& ctx, TableIndex shared, TableIndex local);

}  // namespace orvane::engine::analysis::resolve
