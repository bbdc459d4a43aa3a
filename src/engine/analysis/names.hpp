// Name resolution: which symbol a name denotes from a scope, which version of it
// is visible there, globals by name, and the scope at a byte offset.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_data.hpp"

namespace orvane::engine::analysis {

struct AnalysisContext;
class ScopeChainIndex;

// Walks from `scope` outwards; at the file's root scope also the store's globals,
// then (with frame_xml) its FrameXML globals. With `exclude` set, a hit on
// `excluded` in a file scope is passed over. Allocates nothing.
std::optional<SymbolIndex> lookup_name(const AnalysisData& data, SymbolNameRef key, ScopeIndex scope,
                                       bool exclude = false, SymbolIndex excluded = SymbolIndex());

// As lookup_name, but a local (in local_symbols) counts only from its first
// definition on; `offset` is the position of the query.
std::optional<SymbolIndex> lookup_name_at(const AnalysisData& data, SymbolNameRef key, ScopeIndex scope,
                                          TextSize offset);

// The version of a symbol that is current in `scope` (flow-aware: loops, nested
// blocks, refinements, the hidden range); 0 when none qualifies; a shared symbol's last.
std::uint64_t visible_version(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope);

// The same answers through the context's skip links: scopes that hold no names cost
// nothing, so a lookup deep in nested blocks costs what a shallow one does.
std::optional<SymbolIndex> lookup_name(const AnalysisContext& ctx, SymbolNameRef key, ScopeIndex scope,
                                       bool exclude = false, SymbolIndex excluded = SymbolIndex());
std::optional<SymbolIndex> lookup_name_at(const AnalysisContext& ctx, SymbolNameRef key, ScopeIndex scope,
                                          TextSize offset);
std::uint64_t visible_version(const AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);
// visible_version at each of `children`, scopes whose parent is `parent`, where `wanted`
// is set (0 elsewhere): one walk down the versions, where a call per child would walk past
// the versions of every later sibling.
std::vector<std::uint64_t> visible_versions_in_children(const AnalysisContext& ctx, SymbolIndex symbol,
                                                        ScopeIndex parent, std::span<const ScopeIndex> children,
                                                        const std::vector<bool>& wanted);

// The nearest file-local symbol of that name from `scope` outwards through the file's
// scopes (a global a scope maps is passed over); the store is not asked.
std::optional<SymbolIndex> nearest_file_local(const AnalysisData& data, SymbolNameRef key, ScopeIndex scope);
// The same through the context's skip links.
std::optional<SymbolIndex> nearest_file_local(const AnalysisContext& ctx, SymbolNameRef key, ScopeIndex scope);

// Whether `inner` is `outer` or lies below it (file scopes; a walk through parents).
bool scope_at_or_inside(const AnalysisData& data, ScopeIndex inner, ScopeIndex outer);
bool scope_at_or_inside(const AnalysisContext& ctx, ScopeIndex inner, ScopeIndex outer);

// The context's skip links brought up to date; null when the plain walks must answer.
const ScopeChainIndex* scope_chain_index(const AnalysisContext& ctx);

// The symbol a global name denotes, skipping a file-level local of that name.
std::optional<SymbolIndex> global_symbol_by_name(const AnalysisData& data, std::string_view name);

// The table a store global of that name holds (its last version typed Table with an id).
std::optional<TableIndex> shared_global_by_name(const AnalysisData& data, std::string_view name);

// The root scope's symbol of that name, else the store's global.
std::optional<SymbolIndex> root_symbol_by_name(const AnalysisData& data, SymbolNameRef key);

// Which of two equally narrow scope ranges wins.
enum class RangeTie : std::uint8_t { Later, First };

// The innermost scope at an offset: the narrowest containing range.
std::optional<ScopeIndex> position_in_scope_range(const AnalysisData& data, TextSize offset,
                                                  RangeTie tie = RangeTie::Later);

}  // namespace orvane::engine::analysis
