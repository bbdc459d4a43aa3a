// What doc-comment completion offers after a tag and a blank: parameter, variable, field and
// diagnostic-code names, and the type names of a type position.
#pragma once

#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/queries/completion/completion_item.hpp"
#include "syntax/tree.hpp"

namespace orvane::engine::analysis::queries {

// `rest` is the comment text after the "@", holding a blank.
std::vector<CompletionItem> complete_tag_argument(const FileAnalysis& file, std::string_view rest,
                                                  const syntax::SyntaxToken& comment);

// Every known diagnostic code, in the order configuration lists them; built once per process.
const std::vector<std::string_view>& completion_diagnostic_codes();

}  // namespace orvane::engine::analysis::queries
