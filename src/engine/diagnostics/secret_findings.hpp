// Unsafe uses of secret values in one analysed file: operators, loop bounds, tested
// booleans, index keys, accesses and arguments, each with its exact message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/diagnostics/code_table.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::diagnostics {

struct SecretFinding {
  std::string message;
  const DiagnosticCode* code = nullptr;
  analysis::TextSize start = 0;
  analysis::TextSize end = 0;
  // The secret value the finding is about.
  analysis::ExprId expr;
};

// What an operator does with a secret operand: the code, the operand, the message tail.
struct OperatorFinding {
  const DiagnosticCode* code = nullptr;
  analysis::ExprId operand;
  std::string_view tail;
};

// Every finding of the file in collection order; empty unless the file can run on a
// flavor with secret values.
std::vector<SecretFinding> collect_secret_findings(const analysis::FileAnalysis& file, const syntax::SyntaxTree& tree);

std::optional<OperatorFinding> operator_secret_finding(const analysis::AnalysisData& data, analysis::ExprId expr);
bool may_be_secret(const analysis::AnalysisData& data, analysis::ExprId expr);
// Whether using a secret at the offset is an error (a flavor with secrets, nothing cleared).
bool secret_restricted_at(const analysis::AnalysisData& data, analysis::ExprId expr, analysis::TextSize offset);
std::string secret_subject_text(const analysis::AnalysisData& data, analysis::ExprId expr, std::string_view noun);
std::optional<std::string> secret_source_text(const analysis::AnalysisData& data, analysis::ExprId expr,
                                              std::uint32_t depth);
std::optional<std::string> callee_display_name(const analysis::AnalysisData& data, analysis::ExprId callee,
                                               bool method);
void push_secret_finding(const analysis::AnalysisData& data, std::vector<SecretFinding>& out,
                         const DiagnosticCode& code, analysis::ExprId expr, std::string_view noun,
                         std::string_view tail, analysis::TextSize start, analysis::TextSize end);

}  // namespace orvane::engine::diagnostics
