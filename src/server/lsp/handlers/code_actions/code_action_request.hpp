// The `textDocument/codeAction` request: the configuration file context and the answer.
#pragma once

#include <optional>
#include <string>

#include "server/lsp/handlers/code_actions/fix_support.hpp"
#include "server/lsp/main_loop/loop_context.hpp"

namespace orvane::server::lsp {

// The `.orvanerc.json` of the configured root that holds the document: the open copy's text,
// else the file's. None without a root, a URI or a readable file.
std::optional<code_actions::ConfigFileContext> load_config_file_context(const LoopContext& ctx,
                                                                        const std::string& uri);

// The answer: null for a document that is not open, whose edit failed or that has edits not
// yet analysed (every edit is computed over the analysed text); else the list of actions.
Json answer_code_actions(LoopContext& ctx, const Json& params);

}  // namespace orvane::server::lsp
