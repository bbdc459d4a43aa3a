// Conversion of diagnostics into protocol records.
#include "server/lsp/protocol_diagnostics.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "server/lsp/line_table.hpp"
#include "server/lsp/position_encoding.hpp"
#include "server/lsp/uri.hpp"
#include "syntax/source_text.hpp"

namespace orvane::server::lsp {

namespace annotations = engine::annotations;

// Turns parse problems, rule diagnostics and plug-in diagnostics into one list of records and
// writes a record as JSON. The three inputs pass through similar loops: filters first, then the
// limit, then the building of the record, so left_out counts only records that would otherwise
// have been sent. Offsets in the document become positions through one line table and one encoding
// choice, both fixed at the start of the call.
void to_json(nlohmann::json& j, const ProtocolDiagnostic& d) {
  j = nlohmann::json::object();
  j["range"] = d.range;
  j["severity"] = d.severity;
  if (d.code) j["code"] = *d.code;
  j["source"] = kDiagnosticSource;
  j["message"] = d.message;
  if (!d.related.empty()) {
    auto& list = j["relatedInformation"] = nlohmann::json::array();
    for (const auto& r : d.related) {
      // nlohmann reads a braced list as an object when each element is a pair starting with a
      // string, so the nesting gives location (with uri and range) and message as keys.
      list.push_back({{"location", {{"uri", r.uri}, {"range", r.range}}}, {"message", r.message}});
    }
  }
  if (!d.tags.empty()) j["tags"] = d.tags;
}

namespace {

// The numbers are the protocol's DiagnosticTag values: 2 is Deprecated, 1 is Unnecessary. Other
// codes give an empty list, which to_json leaves out.
std::vector<int> tags_for(std::string_view code) {
  if (code == "deprecated") return {2};
  if (code == "unused-local" || code == "unused-vararg" || code == "unused-function") return {1};
  return {};
}

}  // namespace

std::vector<ProtocolDiagnostic> to_protocol_diagnostics(const DocumentDiagnosticInputs& in) {
  // With the largest size_t as limit full() never turns true, so left_out stays 0 and dropping it
  // loses nothing.
  return to_protocol_diagnostics(in, std::numeric_limits<std::size_t>::max()).records;
}

CappedDiagnostics to_protocol_diagnostics(const DocumentDiagnosticInputs& in, std::size_t limit) {
  const bool utf8 = utf8_positions();
  const LineTable lines(in.text);
  CappedDiagnostics capped;
  std::vector<ProtocolDiagnostic>& out = capped.records;
  // The min keeps the uncapped call from reserving the largest size_t, which would throw
  // length_error. A limit of 100 against 5000 inputs reserves 100.
  out.reserve(std::min(limit, in.parse_problems.size() + in.diagnostics.size() + in.plugin_diagnostics.size()));
  // A record past the limit is counted once it passed the filters, before anything is made of it.
  auto full = [&] {
    // Asking has a side effect, so each loop asks once per record and goes on with continue, not
    // break. Limit 2 with five records past the filters gives two records and left_out 3.
    if (out.size() < limit) return false;
    ++capped.left_out;
    return true;
  };

  auto range_of = [&](std::uint64_t start, std::uint64_t end) {
    return offsets_to_range(in.text, lines, start, end, utf8);
  };
  auto line_of = [&](std::uint64_t start) { return offset_to_line_col(in.text, lines, start).line; };
  // Files named by related records, each read and measured once however many name it.
  struct OtherFile {
    std::string text;
    LineTable lines;
  };
  std::map<std::filesystem::path, std::optional<OtherFile>> other_files;
  auto other_file = [&](const std::filesystem::path& file) -> const OtherFile* {
    // The new entry starts as an empty optional and stays so when the read fails, so a failure is
    // remembered too and the file is not tried again. Map nodes do not move, so the returned
    // pointer survives later insertions.
    auto [it, inserted] = other_files.try_emplace(file);
    if (inserted) {
      auto source = syntax::read_source_file(file);
      if (source.ok()) {
        std::string text = std::move(source).value();
        LineTable table(text);
        it->second = OtherFile{std::move(text), std::move(table)};
      }
    }
    return it->second ? &*it->second : nullptr;
  };
  auto disabled = [&](std::string_view code) {
    // A null set disables nothing.
    return in.disabled_codes && in.disabled_codes->count(std::string(code)) > 0;
  };
  auto severity_for = [&](std::string_view code, std::uint32_t own) {
    if (!in.severity_overrides) return own;
    auto it = in.severity_overrides->find(std::string(code));
    return it == in.severity_overrides->end() ? own : it->second;
  };

  for (const auto& problem : in.parse_problems) {
    if (problem.not_analyzed) continue;
    // Parse problems have no code of their own; directives reach them under the fixed name
    // "syntax". Disabled codes and severity overrides are not consulted here, and the severity is
    // always 1, the protocol's Error.
    if (annotations::is_diagnostic_suppressed("syntax", line_of(problem.start), in.directives)) continue;
    if (full()) continue;
    ProtocolDiagnostic d;
    d.range = range_of(problem.start, problem.end);
    d.severity = 1;
    d.message = problem.message;
    out.push_back(std::move(d));
  }

  for (const auto& diag : in.diagnostics) {
    if (disabled(diag.code)) continue;
    // Only the line where the diagnostic starts decides whether a directive covers it, even when
    // its range spans several lines.
    if (annotations::is_diagnostic_suppressed(diag.code, line_of(diag.start), in.directives)) continue;
    if (full()) continue;
    ProtocolDiagnostic d;
    d.range = range_of(diag.start, diag.end);
    d.severity = severity_for(diag.code, diag.severity);
    d.code = std::string(diag.code);
    d.message = diag.message;
    d.tags = tags_for(diag.code);
    for (const auto& rel : diag.related) {
      if (!rel.file) {
        d.related.push_back({std::string(in.uri), range_of(rel.start, rel.end), rel.message});
        continue;
      }
      // A related record without a usable URI or a readable file is dropped by itself; the
      // diagnostic is still sent. The URI comes first, so a file that cannot be named is not read.
      auto uri = path_to_file_uri(rel.file->string());
      if (!uri) continue;
      const OtherFile* other = other_file(*rel.file);
      if (!other) continue;
      // These offsets belong to the other file, so they need its text and line table, not
      // range_of, which measures this document.
      d.related.push_back({std::move(*uri), offsets_to_range(other->text, other->lines, rel.start, rel.end, utf8),
                           rel.message});
    }
    out.push_back(std::move(d));
  }

  for (const auto& plugin : in.plugin_diagnostics) {
    if (disabled(plugin.code)) continue;
    if (annotations::is_diagnostic_suppressed(plugin.code, line_of(plugin.start), in.directives)) continue;
    if (full()) continue;
    ProtocolDiagnostic d;
    d.range = range_of(plugin.start, plugin.end);
    d.severity = severity_for(plugin.code, plugin.severity);
    d.code = plugin.code;
    d.message = plugin.message;
    out.push_back(std::move(d));
  }
  return capped;
}

}  // namespace orvane::server::lsp
