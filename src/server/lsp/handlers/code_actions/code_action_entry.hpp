// Code actions of a range of a Lua document: quick fixes of the context diagnostics with
// their suppressions and fix-all actions, then the actions that need no diagnostic.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/lsp/handlers/code_actions/fix_support.hpp"

namespace orvane::server::lsp::code_actions {

// `tree` and `file` come from the document's last analysis (both or neither) and must be
// built from `text`; `config` is the governing `.orvanerc.json` when it was loaded. Answers
// a list of CodeAction records; never fails on what the client sent.
Json code_actions_for_range(const std::string& uri, std::string_view text, const Range& range,
                            const Json& context_diagnostics, const syntax::SyntaxTree* tree,
                            const engine::analysis::FileAnalysis* file, const ConfigFileContext* config,
                            bool utf8);

// The quick fixes of one diagnostic, chosen by its code; empty when none applies.
std::vector<Json> quick_fixes_for_diagnostic(const ActionDocument& doc, const ContextDiagnostic& d,
                                             const ConfigFileContext* config);

// The fix-all action of one code over the edit groups of its fixes; none below two groups
// or when replacements overlap.
std::optional<Json> fix_all_action(const std::string& uri, const std::string& code,
                                   const std::vector<std::vector<TextEdit>>& groups);

}  // namespace orvane::server::lsp::code_actions
