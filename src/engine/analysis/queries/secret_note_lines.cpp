// Secret predicate note lines.
#include "engine/analysis/queries/secret_note_lines.hpp"

namespace orvane::engine::analysis::queries {

// Formats secret predicates as list lines, with the lead text supplied by the caller, so that
// payload_secret_lines and other callers share one layout.
std::string secret_predicate_line(std::string_view lead, const core::SecretPredicate& predicate) {
  std::string line = "- ";
  line.append(lead).append(": `").append(predicate.name).append("`");
  // Without a doc the line ends at the closing backtick, with no trailing dash.
  if (predicate.doc) line.append(" \u2014 ").append(*predicate.doc);
  return line;
}

std::vector<std::string> payload_secret_lines(std::span<const core::SecretPredicate> predicates) {
  std::vector<std::string> lines;
  lines.reserve(predicates.size());
  for (const core::SecretPredicate& predicate : predicates)
    lines.push_back(secret_predicate_line("Payload may be secret", predicate));
  return lines;
}

}  // namespace orvane::engine::analysis::queries
