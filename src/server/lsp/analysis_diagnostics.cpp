// Protocol diagnostics of one analysed text, with the file's configuration and directives applied.
#include "server/lsp/analysis_diagnostics.hpp"

#include <map>
#include <set>

#include "platform/log.hpp"
#include "server/lsp/protocol_diagnostics.hpp"

namespace orvane::server::lsp {

Json analysis_protocol_diagnostics(const workspace::ConfigView* config, const std::filesystem::path& path,
                                   const std::string& uri, const std::string& text,
                                   const DocumentAnalysis& analysis) {
  // Library code is the configuration's to vouch for: it gets no diagnostics on any road.
  if (config && config->matches_library_patterns(path)) return Json::array();
  // Without a configuration the codes that are off by default stay off.
  const std::set<std::string> disabled =
      config ? config->disabled_codes_for(path) : workspace::ConfigView::empty_config_set().disabled_codes_for(path);
  const std::map<std::string, std::uint32_t> overrides =
      config ? config->severity_overrides_for(path) : std::map<std::string, std::uint32_t>{};
  DocumentDiagnosticInputs inputs;
  inputs.uri = uri;
  inputs.text = text;
  if (analysis.tree) inputs.parse_problems = analysis.tree->errors();
  inputs.diagnostics = analysis.diagnostics;
  inputs.plugin_diagnostics = analysis.plugin_diagnostics;
  inputs.directives = analysis.directives;
  inputs.disabled_codes = &disabled;
  inputs.severity_overrides = &overrides;
  CappedDiagnostics capped = to_protocol_diagnostics(inputs, kMaxFileDiagnostics);
  if (capped.left_out > 0) {
    platform::log_info("orvane_lsp::lsp::diagnostics", "{}: {} diagnostics, only the first {} are shown", uri,
                       capped.records.size() + capped.left_out, kMaxFileDiagnostics);
  }
  return Json(std::move(capped.records));
}

}  // namespace orvane::server::lsp
