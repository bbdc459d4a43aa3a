// Configuration problem reports, withdrawn once fixed and not repeated when unchanged.
#include "server/lsp/config_problems.hpp"

#include <algorithm>

#include "engine/config/fallback_sentence.hpp"
#include "server/lsp/handlers/document_diagnostics.hpp"
#include "server/lsp/handshake.hpp"
#include "server/lsp/position_encoding.hpp"
#include "server/lsp/positions.hpp"
#include "workspace/config_file_report.hpp"
#include "workspace/display_path.hpp"

namespace orvane::server::lsp {

// Turns the reports on configuration files into diagnostics on those files, plus a message window
// for each new load failure. report_config_problems takes the loader's reports, rechecked with
// plug-in codes where some are loaded, and compares them with two records in the server state: the
// files that have diagnostics showing and the message last shown for each file. Both records are
// replaced at the end of a pass, which is how the next pass knows what to withdraw and what not to
// repeat.
std::string config_fallback_note(const workspace::ConfigFileReport& report, const std::vector<std::filesystem::path>& roots) {
  if (!report.load_error) return "";
  // Only the path and the fallback decide the sentence.
  engine::config::ConfigReport shared;
  shared.path = report.path;
  engine::config::ConfigFallback fallback;
  switch (report.load_error->fallback) {
    case workspace::ConfigFallbackKind::LastLoaded: fallback = engine::config::ConfigFallback::last_loaded(); break;
    case workspace::ConfigFallbackKind::EnclosingRoot:
      fallback = engine::config::ConfigFallback::enclosing(report.load_error->enclosing_folder);
      break;
    case workspace::ConfigFallbackKind::Defaults: fallback = engine::config::ConfigFallback::defaults(); break;
  }
  shared.load_error = engine::config::ConfigLoadError{report.load_error->message, {}, std::move(fallback)};
  return engine::config::config_fallback_sentence(shared, roots).value_or("");
}

namespace {

// The loader checks codes before any plug-in has loaded; a configuration naming a loaded
// plug-in's code is checked again with those codes, so that it is no unknown code.
std::vector<workspace::ConfigFileReport> config_reports_with_plugin_codes(const ServerState& state) {
  std::vector<workspace::ConfigFileReport> out = state.config->reports();
  const std::vector<std::string> codes = loaded_plugin_codes(state.plugins);
  if (codes.empty()) return out;
  const auto& raw_reports = state.config->config_set().reports();
  for (auto& report : out) {
    const auto raw = std::find_if(raw_reports.begin(), raw_reports.end(),
                                  [&](const auto& r) { return same_path(r.path, report.path); });
    // A report without a raw counterpart stays as the loader made it.
    if (raw != raw_reports.end()) report = workspace::config_file_report(*raw, codes);
  }
  return out;
}

}  // namespace

void report_config_problems(const Connection& connection, ServerState& state) {
  // Without a configuration both records stay untouched, and so do the diagnostics already
  // showing.
  if (!state.config) return;
  std::set<std::string> published;
  std::map<std::string, std::string> shown;
  std::vector<std::filesystem::path> current;
  const bool utf8 = utf8_positions();
  for (const auto& report : config_reports_with_plugin_codes(state)) {
    // Noted before the URI check, so that a file whose path gives no URI still counts as present
    // in the withdrawal loop below.
    current.push_back(report.path);
    auto uri = path_to_file_uri(report.path.string());
    if (!uri) continue;
    const std::string key = report.path.string();
    const LineTable starts(report.text);
    Json list = Json::array();
    auto record = [&](std::uint32_t start, std::uint32_t end, int severity, std::string message) {
      list.push_back({{"range", offsets_to_range(report.text, starts, start, end, utf8)},
                      {"severity", severity},
                      {"source", "orvane_ls"},
                      {"message", std::move(message)}});
    };
    std::string note = config_fallback_note(report, state.roots);
    // A file that failed to load gets this one error (severity 1) and none of its other problems;
    // warnings (severity 2) are listed only for a file that loaded.
    if (report.load_error) {
      record(report.load_error->start, report.load_error->end, 1,
             "This config couldn't be loaded: " + report.load_error->message + ". " + note);
    } else {
      for (const auto& p : report.problems) record(p.start, p.end, 2, p.message);
    }
    if (!list.empty()) {
      publish_diagnostic_list(connection, *uri, std::move(list));
      published.insert(key);
    } else if (state.config_diagnostics_published.contains(key)) {
      // Publishing replaces a file's whole list on the client, so an empty list clears it. It is
      // sent only when the last pass published something for this file.
      publish_diagnostic_list(connection, *uri, Json::array());
    }
    if (report.load_error) {
      auto before = std::min<std::size_t>(report.load_error->start, report.text.size());
      auto line = 1 + std::count(report.text.begin(), report.text.begin() + static_cast<std::ptrdiff_t>(before), '\n');
      std::string line_part = report.text.empty() ? "" : " (line " + std::to_string(line) + ")";
      std::string text = "orvane_ls couldn't load " + workspace::display_path_in_workspace(report.path, state.roots) + ": " +
                         report.load_error->message + line_part + ". " + note;
      auto old = state.config_messages_shown.find(key);
      // The whole sentence is compared, line number included, so the same error on another line is
      // shown again.
      if (old == state.config_messages_shown.end() || old->second != text) {
        connection.notify("window/showMessage", {{"type", 1}, {"message", text}});
      }
      // Recorded even when the window was not opened again, or the pass after this one would
      // repeat it. A file that loads drops out of the record, so a later failure is announced
      // afresh.
      shown[key] = std::move(text);
    }
  }
  // Files that are no longer among the reports were not visited above, so their old diagnostics
  // are cleared here.
  for (const auto& old : state.config_diagnostics_published) {
    std::filesystem::path p(old);
    bool still = std::any_of(current.begin(), current.end(), [&](const auto& c) { return same_path(c, p); });
    if (still) continue;
    if (auto uri = path_to_file_uri(p.string())) publish_diagnostic_list(connection, *uri, Json::array());
  }
  // Replaced only now, because both loops above still read the previous pass's records.
  state.config_diagnostics_published = std::move(published);
  state.config_messages_shown = std::move(shown);
}

}  // namespace orvane::server::lsp
