// The per-file runner: the file, syntax and type rules over one finished analysis, then
// the known-name filter, deduplication and the "safety-limit" notices.
#pragma once

#include <span>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "engine/diagnostics/rule_tables.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

// The tables one run uses.
struct RuleTables {
  std::span<const RuleAccessor> file_rules;
  std::span<const RuleAccessor> syntax_rules;
  std::span<const RuleAccessor> type_rules;
};

// The file's diagnostics in their fixed order: file rules in table order, syntax rules per
// node in pre-order, type rules in table order, then the limit notices. Nothing is sorted;
// of equal (code, range) keys the first diagnostic stays.
std::vector<Diagnostic> run_diagnostics(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree);

// run_diagnostics over the given tables (for tests of the runner itself).
std::vector<Diagnostic> run_diagnostics_with_rules(const analysis::FileAnalysis& file,
                                                   const syntax::SyntaxTree& tree, const RuleTables& tables);

}  // namespace orvane::engine::diagnostics
