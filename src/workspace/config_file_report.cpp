// A configuration report turned into the problems the server and the commands show.
#include "workspace/config_file_report.hpp"

#include "engine/config/report/parse_and_validate.hpp"

namespace orvane::workspace {

namespace {

namespace config = engine::config;

// Copies an engine report into the plain record the workspace layer uses, reducing each problem
// and the optional load error to a message with a start and an end. The engine's fallback kind is
// mapped to the local enum, with Defaults also covering a value outside the listed cases.
ConfigFallbackKind fallback_kind(config::ConfigFallback::Kind kind) {
  switch (kind) {
    case config::ConfigFallback::Kind::LastLoaded: return ConfigFallbackKind::LastLoaded;
    case config::ConfigFallback::Kind::EnclosingRoot: return ConfigFallbackKind::EnclosingRoot;
    case config::ConfigFallback::Kind::Defaults: break;
  }
  return ConfigFallbackKind::Defaults;
}

}  // namespace

ConfigFileReport config_file_report(const config::ConfigReport& report, std::span<const std::string> extra_codes) {
  ConfigFileReport file{report.path, report.text, {}, std::nullopt};
  auto problems = config::check_diagnostic_code(report, extra_codes);
  file.problems.reserve(problems.size());
  for (auto& p : problems) file.problems.push_back({std::move(p.message), p.range.start, p.range.end});
  // The report is const, so the texts of the load error are copied; without an error,
  // file.load_error stays empty.
  if (report.load_error) {
    const auto& e = *report.load_error;
    file.load_error = ConfigLoadProblem{e.message, e.range.start, e.range.end, fallback_kind(e.fallback.kind),
                                        e.fallback.enclosing_root};
  }
  return file;
}

}  // namespace orvane::workspace
