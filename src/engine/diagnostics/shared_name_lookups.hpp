// Name lookups of a finished analysis remembered per scope and name for one runner pass,
// shared by the rules that resolve many name tokens; outside a pass every call makes its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/pass_memo.hpp"

namespace orvane::engine::diagnostics {

// The answers of `analysis::lookup_name_at` and `analysis::lookup_name` for plain names.
// A walk from a scope that declares nothing (most blocks) answers as the walk from its
// parent, so a lookup is kept under the first scope of its chain that declares a name, is
// the root or ends the chain: the reads of a name in one function's blocks share one walk.
// The names must outlive it (the rules pass token texts of the tree they walk).
class NameLookups {
 public:
  explicit NameLookups(const analysis::AnalysisData& data);
  NameLookups(const NameLookups&) = delete;
  NameLookups& operator=(const NameLookups&) = delete;

  // `analysis::lookup_name_at(data, SymbolNameRef::name(name), scope, offset)`: the nearest
  // declaration is that answer too unless it is a local whose first version starts after
  // the offset, and only then is the walk run again.
  std::optional<analysis::SymbolIndex> at(std::string_view name, analysis::ScopeIndex scope,
                                          analysis::TextSize offset);
  // `analysis::lookup_name(data, SymbolNameRef::name(name), scope)`.
  std::optional<analysis::SymbolIndex> from(std::string_view name, analysis::ScopeIndex scope);

 private:
  // One kept walk: the nearest declaration and the offset from which `at` may answer it
  // without walking again (0 for a global or a name no local holds).
  // `text_hash` is the name's `analysis::hash_name_text`, which the walk and a later
  // `at` walk take as it is: a name is hashed once.
  struct Slot {
    std::uint64_t scope = 0;
    const char* name = nullptr;
    std::uint64_t length = 0;
    std::size_t text_hash = 0;
    std::optional<analysis::SymbolIndex> symbol;
    std::uint64_t defined_from = 0;
  };
  // The scope whose walk answers for `scope`'s.
  analysis::ScopeIndex stop_of(analysis::ScopeIndex scope) const;
  const Slot& kept(std::string_view name, analysis::ScopeIndex scope);
  // A name not yet kept under `stop`: walked once, and its slot filled at the empty `place`
  // (found again when the table grows first).
  const Slot& walk(std::string_view name, analysis::ScopeIndex stop, std::size_t text_hash, std::size_t place);
  void grow();

  const analysis::AnalysisData& data_;
  // For each file scope, the first scope of its chain that declares a name, is the root, has
  // no parent in the file or is no file scope (itself when a parent loop never meets one).
  std::vector<std::uint64_t> stops_;
  // The kept walks in the order they were made, and an open-addressing table over them
  // (linear probing, a power of two long, at most half full) holding each one's place plus
  // one (0: empty): growing the table then moves small places, not the walks.
  std::vector<Slot> kept_;
  std::vector<std::uint32_t> places_;
};

// While alive, the calls on this thread for `file` share one memo (the runner opens one per
// pass over a finished analysis, which does not change meanwhile).
using SharedNameLookups = PassMemo<struct NameLookupsTag, std::shared_ptr<NameLookups>, analysis::FileAnalysis>;

std::shared_ptr<NameLookups> name_lookups(const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
