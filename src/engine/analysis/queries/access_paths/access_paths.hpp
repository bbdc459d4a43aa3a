// Access paths of tables, expressions, symbol references and syntax nodes of one file; the
// canonical form of a field read off a path; and the reason when an access has none.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/access_paths/file_path_maps.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// Expression and node walks give no path past this depth.
inline constexpr std::uint32_t MAX_PATH_DEPTH = 32;

// A named table's root alone; an unnamed one's entry in the file's or the store's map.
std::optional<AccessPath> table_path(const FileAnalysis& analysis, TableIndex table, const PathMaps& maps);

// The structural path of an expression (names, fields, `or`, views, agreeing merges).
std::optional<AccessPath> expr_path(const FileAnalysis& analysis, ExprId expr, const PathMaps& maps,
                                    std::uint32_t depth);
// `structural` when set, else the path of the table the expression's display type names.
std::optional<AccessPath> expr_path_or_type_table(const FileAnalysis& analysis, ExprId expr, const PathMaps& maps,
                                                  std::optional<AccessPath> structural);
// Both of the above for one operand.
std::optional<AccessPath> expr_path_at_depth(const FileAnalysis& analysis, ExprId expr, const PathMaps& maps,
                                             std::uint32_t depth);
std::optional<AccessPath> symbol_ref_path(const FileAnalysis& analysis, SymbolIndex symbol, std::uint64_t version,
                                          const PathMaps& maps, std::uint32_t depth);

std::optional<AccessPath> name_ref_path(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                        std::uint32_t token, const PathMaps& maps);
std::optional<AccessPath> node_expr_path(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                         std::uint32_t node, const PathMaps& maps, std::uint32_t depth);
// The path of what a member name is read off: the bare names before it in a `function a.b.c()`
// header, else the member node's receiver node.
std::optional<AccessPath> member_receiver_path(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                               std::uint32_t member_node, std::uint32_t name_token,
                                               const PathMaps& maps);
// The path of the table that owns the member named at the offset, with the member's owner.
std::pair<std::optional<AccessPath>, std::optional<TableIndex>> ident_owner_path(const FileAnalysis& analysis,
                                                                                const syntax::SyntaxTree& tree,
                                                                                TextSize offset,
                                                                                const PathMaps& maps);

// The path moved onto the canonical path of the deepest shared table it passes through, and
// the shared table it designates when every segment resolved.
std::pair<AccessPath, std::optional<TableIndex>> canonical_shared_path(const FileAnalysis& analysis, AccessPath path,
                                                                       const TablePathMap& store_map);
// The path of field `name` read off `receiver`, in canonical form.
PathOutcome child_path(const FileAnalysis& analysis, AccessPath receiver, std::string_view name,
                       const PathMaps& maps);
// A path rooted at a game-API or FrameXML global has none (BuiltIn).
PathOutcome drop_builtin_global_root(const FileAnalysis& analysis, PathOutcome outcome);
NoPathReason no_path_reason(const FileAnalysis& analysis, const std::optional<core::ValueType>& type);

}  // namespace orvane::engine::analysis::queries
