// The `textDocument/codeAction` request: which document, which configuration file, and
// whether the actions may be computed at all.
#include "server/lsp/handlers/code_actions/code_action_request.hpp"

#include "server/lsp/handlers/code_actions/code_action_entry.hpp"
#include "server/lsp/handlers/dispatch.hpp"
#include "server/lsp/position_encoding.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {
namespace {

// Decides whether a code action request can be answered and gathers what the answer needs.
// answer_code_actions validates the parameters, loads the configuration text if a diagnostic
// concerns a global, checks the state of the open document and then passes its text and analysis
// to code_actions_for_range. Null means that no answer can be given now, whereas an empty array
// means that the document gets no actions.
bool names_a_global_code(const Json& diagnostics) {
  if (!diagnostics.is_array()) return false;
  for (const Json& d : diagnostics) {
    if (!d.is_object()) continue;
    const auto code = d.find("code");
    if (code != d.end() && code->is_string()) {
      const auto& text = code->get_ref<const std::string&>();
      if (text == "undefined-global" || text == "create-global") return true;
    }
  }
  return false;
}

// Returns a reference either into params or to a static empty array, so params must outlive the
// result. Malformed or absent context counts as no diagnostics, and the request still goes on to
// the other actions.
const Json& context_diagnostics_of(const Json& params) {
  static const Json none = Json::array();
  const auto context = params.find("context");
  if (context == params.end() || !context->is_object()) return none;
  const auto diagnostics = context->find("diagnostics");
  return diagnostics != context->end() && diagnostics->is_array() ? *diagnostics : none;
}

}  // namespace

std::optional<code_actions::ConfigFileContext> load_config_file_context(const LoopContext& ctx,
                                                                        const std::string& uri) {
  const auto path = uri_to_file_path(uri);
  if (!path) return std::nullopt;
  const auto set = ctx.state.shared_config_set();
  if (!set) return std::nullopt;
  const auto root = set->root_for(std::filesystem::path(*path));
  if (!root) return std::nullopt;
  const std::filesystem::path file = *root / ".orvanerc.json";
  const auto file_uri = path_to_file_uri(file.string());
  if (!file_uri) return std::nullopt;
  // The editor's copy wins over the disk, since edits to the configuration are computed as
  // positions in this text and would miss their place if unsaved changes were ignored.
  if (const auto open = ctx.open_documents.find(*file_uri); open != ctx.open_documents.end()) {
    return code_actions::ConfigFileContext{*file_uri, open->second.text};
  }
  auto read = syntax::read_source_file_lossy(file);
  if (!read) return std::nullopt;
  return code_actions::ConfigFileContext{*file_uri, std::move(read).value()};
}

Json answer_code_actions(LoopContext& ctx, const Json& params) {
  if (!params.is_object()) return Json();
  const std::string uri = params_document_uri(params);
  const auto range_json = params.find("range");
  const auto range = range_json != params.end() ? range_from_json(*range_json) : std::nullopt;
  if (uri.empty() || !range) return Json();
  const Json& diagnostics = context_diagnostics_of(params);
  std::optional<code_actions::ConfigFileContext> config;
  // Only the fixes for globals use the configuration, so other requests are spared a possible file
  // read.
  if (names_a_global_code(diagnostics)) config = load_config_file_context(ctx, uri);

  const auto it = ctx.open_documents.find(uri);
  if (it == ctx.open_documents.end()) return Json();
  const OpenDocument& doc = it->second;
  // Checked before any offset is computed: with a pending text, the tree and the client's
  // positions would belong to different versions of the document.
  if (doc.analysis_failed == ANALYSIS_FAILED_RESET || doc.pending_text) return Json();
  // Directive comments and Lua fixes have no place in a manifest or a document of another
  // language (an open `.orvanerc.json` carries diagnostics of ours too).
  if (doc.is_toc() || (doc.plain && doc.language_id != "lua")) return Json::array();
  const syntax::SyntaxTree* tree = nullptr;
  const engine::analysis::FileAnalysis* file = nullptr;
  // Tree and file are handed over together or not at all; with neither, the fixes that need no
  // analysis can still be offered.
  if (doc.analysis && doc.analysis->tree && doc.analysis->file) {
    tree = doc.analysis->tree.get();
    file = doc.analysis->file.get();
  }
  // The configuration goes as a pointer into the local optional, valid for the duration of this
  // call.
  return code_actions::code_actions_for_range(uri, doc.text, *range, diagnostics, tree, file,
                                              config ? &*config : nullptr, utf8_positions());
}

}  // namespace orvane::server::lsp
