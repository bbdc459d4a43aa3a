// Diagnostics of one document as protocol records: parse problems, rule diagnostics and
// plug-in diagnostics, filtered by configuration and `---@diagnostic` directives.
//
// Usage: to_protocol_diagnostics({uri, text, tree errors, rule diagnostics, plug-in
// diagnostics, directives, disabled codes, severity overrides}) -> records; publish them
// with nlohmann::json(records). Directives apply through the engine's
// is_diagnostic_suppressed, the one directive test the command-line tools share.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/annotations/diagnostic_directives.hpp"
#include "engine/diagnostic_codes/diagnostic.hpp"
#include "server/lsp/positions.hpp"
#include "server/plugins/bridge/plugin_diagnostic.hpp"
#include "syntax/tree.hpp"

namespace orvane::server::lsp {

inline constexpr std::string_view kDiagnosticSource = "orvane_ls";

// A problem reported by a user plug-in.
using PluginDiagnostic = plugins::bridge::PluginDiagnostic;

struct ProtocolRelatedInfo {
  std::string uri;
  Range range;
  std::string message;
  bool operator==(const ProtocolRelatedInfo&) const = default;
};

// One protocol Diagnostic record; absent optionals are not written.
struct ProtocolDiagnostic {
  Range range;
  std::uint32_t severity = 1;
  std::optional<std::string> code;
  std::string message;
  std::vector<ProtocolRelatedInfo> related;  // written only when not empty
  std::vector<int> tags;                     // written only when not empty
  bool operator==(const ProtocolDiagnostic&) const = default;
};

void to_json(nlohmann::json& j, const ProtocolDiagnostic& d);

struct DocumentDiagnosticInputs {
  std::string_view uri;
  std::string_view text;
  std::span<const syntax::SyntaxError> parse_problems;
  std::span<const engine::diagnostic_codes::Diagnostic> diagnostics;
  std::span<const PluginDiagnostic> plugin_diagnostics;
  std::span<const engine::annotations::DiagnosticDirective> directives;
  const std::set<std::string>* disabled_codes = nullptr;
  const std::map<std::string, std::uint32_t>* severity_overrides = nullptr;
};

// Parse problems first, then rule diagnostics, then plug-in diagnostics, each in input
// order. Uses the process-wide position encoding. Never fails.
std::vector<ProtocolDiagnostic> to_protocol_diagnostics(const DocumentDiagnosticInputs& inputs);

// The first `limit` of those records; the ones after them are counted, not made.
struct CappedDiagnostics {
  std::vector<ProtocolDiagnostic> records;
  std::size_t left_out = 0;
};
CappedDiagnostics to_protocol_diagnostics(const DocumentDiagnosticInputs& inputs, std::size_t limit);

}  // namespace orvane::server::lsp
