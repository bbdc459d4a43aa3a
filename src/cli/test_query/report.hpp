// The sections of test-query's report, each appended to the report text in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_index.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "engine/analysis/queries/definition.hpp"
#include "engine/analysis/queries/hover_result.hpp"
#include "engine/analysis/queries/signature_help.hpp"
#include "syntax/text_range.hpp"

namespace orvane::cli {

// Line and column of `offset`, both 1-based; an offset past the text is the text's end.
core::LineCol query_line_col(const core::LineIndex& lines, std::uint64_t offset);

void write_hover_section(std::string& out, const std::optional<engine::analysis::queries::HoverResult>& hover);
void write_definition_section(std::string& out, const std::vector<engine::analysis::queries::DefinitionTarget>& targets,
                              const core::LineIndex& lines);
void write_signature_section(std::string& out,
                             const std::optional<engine::analysis::queries::CallSignatures>& signatures);
void write_completion_section(std::string& out,
                              const std::optional<std::vector<engine::analysis::queries::CompletionItem>>& items);
// "diagnostic:" LINE ":" WHAT, LINE 1-based.
void write_diagnostic_line(std::string& out, std::uint32_t line, std::string_view what);
void write_references_section(std::string& out, const std::optional<std::vector<syntax::TextRange>>& ranges,
                              const core::LineIndex& lines);

}  // namespace orvane::cli
