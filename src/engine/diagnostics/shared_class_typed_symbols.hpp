// The file's own symbols whose first version stands for a constant of a table type (a local
// or parameter declared as a class), in id order, listed once per runner pass for the rules
// that check such declarations; outside a pass every call lists afresh.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/pass_memo.hpp"

namespace orvane::engine::diagnostics {

struct ClassTypedSymbol {
  // The symbol's place in the analysis's own symbols.
  std::size_t symbol = 0;
  // The table of the constant its first version's source is.
  analysis::TableIndex table;
};

// Each own symbol is read once, in id order: its first version, then that version's source
// expression (both a cache line of their own), which the rules would each read again.
struct ClassTypedSymbols {
  std::vector<ClassTypedSymbol> entries;
  // The first own symbol without a version (a sound analysis has none): the listing passes
  // it by, and a rule that stops there stops before the entries past it.
  std::optional<std::size_t> first_without_versions;
};

ClassTypedSymbols list_class_typed_symbols(const analysis::FileAnalysis& file);

// While alive, the calls on this thread for `file` share one listing (the runner opens one
// per pass over a finished analysis, which does not change meanwhile).
using SharedClassTypedSymbols =
    PassMemo<struct ClassTypedSymbolsTag, std::shared_ptr<const ClassTypedSymbols>, analysis::FileAnalysis>;

std::shared_ptr<const ClassTypedSymbols> class_typed_symbols(const analysis::FileAnalysis& file);

}  // namespace orvane::engine::diagnostics
