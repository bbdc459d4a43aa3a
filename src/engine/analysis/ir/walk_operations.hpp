// Small operations the statement walk and its handlers share: queued bodies to
// frames, closing a block's scope into its parent, declared types of locals, static
// target paths, where a target's name stands, and lookups over versions and types.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/value_type.hpp"
#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/ir/walk.hpp"
#include "engine/annotations/annotation_type.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::ir {

// Appends a version of a file symbol with the next order number, logged for its scope;
// its position.
std::uint64_t append_version(AnalysisContext& ctx, SymbolIndex symbol, DefNode def, ScopeIndex scope,
                             std::optional<ExprId> source, std::optional<core::ValueType> resolved = std::nullopt);

// Empties the context's pending bodies into frames (no method owner, not conditional),
// in list order, so the last queued body is walked first. An entry whose node is not
// a Block stops the unit of work ("pending_blocks should contain Block nodes").
void push_pending_blocks(AnalysisContext& ctx, WalkState& walk);

// One assignment to a field of a known table, numbered from the counter that numbers
// versions, for the duplicate-write rule; `root` and `value` are for the plug-in queries.
void record_field_write(AnalysisContext& ctx, const std::string& receiver, const std::string& field, TableIndex table,
                        ScopeIndex scope, TextRange target, const std::string& root, ExprId value);

// Each file symbol declared outside `scope` with its last version made in `scope` that
// is not derived, in symbol-id order. Read from the per-scope version log, so the work
// follows what the block changed, not the number of symbols.
std::vector<model::VersionKey> last_assignments_in(const AnalysisContext& ctx, ScopeIndex scope);

// At the end of a `do` block or `for` body: each file symbol declared outside `scope`
// that the block assigned gets, in `parent`, a version reading the block's last one.
// Symbols are visited in id order; only those with versions in `scope` are looked at.
void close_scope_into_parent(AnalysisContext& ctx, ScopeIndex scope, ScopeIndex parent);

// `---@type` (inline or trailing) of a local: its newest version's source becomes the
// declared constant; the type arguments of a generic class go to the version.
void apply_local_type_annotation(AnalysisContext& ctx, SymbolIndex symbol, const annotations::AnnotationType& type);

// The value a symbol or path key holds at the scope, or none (unknown) when a nested
// scope changed it after `change_mark` or nothing holds it.
std::optional<ExprId> visible_path_value(const AnalysisContext& ctx, const model::FactTarget& key, ScopeIndex scope,
                                         std::uint64_t change_mark);

std::optional<std::uint64_t> visible_version_by_name(const AnalysisData& data, std::string_view name,
                                                     ScopeIndex scope);

// The version reads the visible version of another file symbol (`local y = x` before
// x changes); also answers that symbol.
std::pair<bool, SymbolIndex> version_is_alias_of_visible(const AnalysisData& data, SymbolIndex symbol,
                                                         std::uint64_t version, ScopeIndex scope);

// The table constructor a value ends in, through `(...)`, `and` and `or` (right first).
std::optional<ExprId> table_constructor_behind(const AnalysisData& data, ExprId expr);

// The class name of a table type (the first member that has one for unions and intersections).
std::optional<std::string> table_type_class_name(const AnalysisData& data, const core::ValueType& type);

// Reads a static target path: SymbolRef(root, 0), then a FieldAccess per further
// name; a bracket target adds an unknown key and a BracketIndex. Nothing when the
// root does not resolve.
std::optional<ExprId> lower_static_path_target(AnalysisContext& ctx, const syntax::SyntaxNode& target,
                                               std::span<const std::string> path, ScopeIndex scope);

// Records where an assignment target's name stands: with `declared`, as a target of
// a declared value; otherwise mapped to the value, and the value noted when it reads
// its own target path.
void record_target_name_position(AnalysisContext& ctx, const syntax::SyntaxNode& target, ExprId value,
                                 bool declared);
// The same with the target's static path, which the caller already has.
void record_target_name_position(AnalysisContext& ctx, const syntax::SyntaxNode& target,
                                 std::span<const std::string> path, ExprId value, bool declared);

// `a.b.c = v`: the three names with the value, scope and target range.
void record_three_segment_path(AnalysisContext& ctx, const syntax::SyntaxNode& target,
                               std::span<const std::string> path, ExprId value, ScopeIndex scope);

// Fills a field from a doc comment without overriding what it has.
void merge_field_doc_info(model::FieldInfo& field, std::optional<core::ValueType> type,
                          std::optional<std::string> description, std::optional<annotations::AnnotationType> annotation,
                          std::uint8_t flags);

// Through operands (never through version sources): the value reads the path
// `root.names...`: a reference of a symbol named like `root`, then field reads by the
// further names. An empty path never matches.
bool expr_depends_on_symbol(const AnalysisData& data, ExprId expr, std::span<const std::string> path);

}  // namespace orvane::engine::analysis::ir
