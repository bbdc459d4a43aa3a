// Symbols and their versions: declaring, appending refinement versions, and the
// predicates that tell refinements from value-carrying versions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/analysis/analysis_context.hpp"

namespace orvane::engine::analysis {

// An assignment to `name` in `scope`: a version of the nearest file-local symbol of
// that name, else of a global in the root scope (seeded from the store's global of
// that name when `seed` is set and the store lists it).
SymbolIndex declare_symbol_version(AnalysisContext& ctx, SymbolName name, ScopeIndex scope, DefNode def, bool seed);

// A declaration in `scope`: a new version of the symbol the scope already maps (a
// marked version), else a new symbol. Returns the symbol and the version's position.
std::pair<SymbolIndex, std::uint64_t> declare_symbol(AnalysisContext& ctx, SymbolName name, ScopeIndex scope,
                                                     DefNode def);

// The newest version visible at `scope` by the ancestor-only rule; 0 when none.
std::uint64_t symbol_version_at(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope);

// Appends a non-nil refinement of the visible version; none for a shared symbol.
std::optional<std::uint64_t> push_non_nil_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope);

// Appends a version reading `version` again in `scope`; nothing for a shared symbol.
void add_reference_version(AnalysisContext& ctx, SymbolIndex symbol, std::uint64_t version, ScopeIndex scope);

// The selected return of a call with filtered overloads as a new version of the
// symbol; (false, 0) for a shared symbol.
struct AddedVersion {
  bool added = false;
  std::uint64_t version = 0;
  friend bool operator==(const AddedVersion&, const AddedVersion&) = default;
};
AddedVersion add_overload_return_version(AnalysisContext& ctx, SymbolIndex symbol, ScopeIndex scope, ExprId call,
                                         std::uint64_t return_index, std::vector<NarrowSelector> selectors);

// The version's source becomes `expr`; an earlier source moves to an empty `link`.
void set_last_version_def(ChunkedVec<Symbol>& symbols, SymbolIndex symbol, ExprId expr);
void set_version_source(ChunkedVec<Symbol>& symbols, SymbolIndex symbol, std::uint64_t version, ExprId expr);

// A version that narrows the symbol's own value rather than assigning one.
bool version_is_refinement(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version);
bool version_assigns_value(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version);
bool version_is_nil(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version);
// An expression that reads a parameter typed only by inference (`inferred_params`) as it
// came in, or with nil or false taken out: no type test has confirmed the guess there.
bool reads_inferred_param(const AnalysisData& data, ExprId expr);
// The largest marked position k with 1 <= k <= version; 0 when none.
std::uint64_t latest_marked_version(const AnalysisData& data, SymbolIndex symbol, std::uint64_t version);

// The type list recorded for a version, following refinements of the same symbol back.
const std::vector<core::ValueType>* version_type_list(const AnalysisData& data, SymbolIndex symbol,
                                                      std::uint64_t version,
                                                      const IdMap<ExprId, std::vector<core::ValueType>>& map);

// The flow fact recorded for exactly this (scope, symbol).
struct SymbolFact {
  enum class Kind : std::uint8_t { None, NonNil, Truthy, Falsy, TypeIs, TypeIsNot };
  Kind kind = Kind::None;
  // TypeIs: the class-equality name. TypeIsNot: the compared number's text.
  std::string name;
  // TypeIsNot: the comparison's operator code byte.
  std::uint8_t byte = 0;
  friend bool operator==(const SymbolFact&, const SymbolFact&) = default;
};
SymbolFact symbol_fact_at(const AnalysisData& data, SymbolIndex symbol, ScopeIndex scope);

}  // namespace orvane::engine::analysis
