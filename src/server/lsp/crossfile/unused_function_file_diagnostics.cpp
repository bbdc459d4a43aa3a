// The hints are filtered against the text they will be shown over: the editor's text when the
// file is indexed from it, so an unsaved directive already counts.
#include "server/lsp/crossfile/unused_function_file_diagnostics.hpp"

#include <map>
#include <set>

#include "engine/annotations/diagnostic_directives.hpp"
#include "server/lsp/protocol_diagnostics.hpp"
#include "syntax/parser.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {

nlohmann::json unused_function_diagnostics_for_file(
    const std::string& path, std::span<const engine::diagnostics::UnusedFunctionCandidate> candidates,
    const std::shared_ptr<const std::string>& text, const engine::config::ConfigSet& config) {
  // Tested first, so an item that only clears a file's hints costs no configuration lookup, disk
  // read or parse.
  if (candidates.empty()) return nlohmann::json::array();
  const std::filesystem::path file(path);
  const std::set<std::string> disabled = config.disabled_codes_for(file);
  if (disabled.contains("unused-function")) return nlohmann::json::array();

  // Declared outside the branch because `source` may refer to it until the function returns.
  std::string read_text;
  if (!text) {
    syntax::SourceText read = syntax::read_source_file(file);
    // An unreadable file yields an empty array, which the adopting step treats like a file without
    // hints: its stored diagnostics are removed.
    if (!read.ok()) return nlohmann::json::array();
    read_text = std::move(read).value();
  }
  // Binds to one of the two strings without copying; the shared text is preferred, and the disk
  // copy is used only when there is none.
  const std::string& source = text ? *text : read_text;
  const syntax::SyntaxTree tree = syntax::parser::parse(source);
  const auto directives = engine::annotations::parse_diagnostic_directives(tree);
  const std::map<std::string, std::uint32_t> overrides = config.severity_overrides_for(file);

  auto by_file = engine::diagnostics::push_unused_function_diagnostics(candidates);
  // The hints come back grouped by file, and only the group filed under this exact path string is
  // used.
  const auto own = by_file.find(path);
  if (own == by_file.end()) return nlohmann::json::array();
  DocumentDiagnosticInputs inputs;
  const std::string uri;
  inputs.uri = uri;
  inputs.text = source;
  inputs.diagnostics = own->second;
  inputs.directives = directives;
  // The inputs hold pointers to these local tables, so both must stay alive until the conversion
  // below has returned.
  inputs.disabled_codes = &disabled;
  inputs.severity_overrides = &overrides;
  return nlohmann::json(to_protocol_diagnostics(inputs));
}

}  // namespace orvane::server::lsp
