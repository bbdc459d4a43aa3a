// One access site, a path's sites grouped by type text, and the record of a path whose type
// texts disagree between files.
#include "cli/crossfile/disagreement.hpp"

namespace orvane::cli::crossfile {

std::string_view reason_label(DisagreementReason reason) {
  switch (reason) {
    case DisagreementReason::Untyped: return "untyped in some files";
    case DisagreementReason::TypedDifferently: return "typed differently";
    case DisagreementReason::Optional: return "optional in some files";
    case DisagreementReason::ParamsTyped: return "parameters typed in some files";
    case DisagreementReason::SelfTyped: return "self typed in some files";
  }
  return "typed differently";
}

int reason_rank(DisagreementReason reason) {
  switch (reason) {
    case DisagreementReason::Untyped:
    case DisagreementReason::TypedDifferently: return 0;
    case DisagreementReason::Optional: return 1;
    case DisagreementReason::ParamsTyped: return 2;
    case DisagreementReason::SelfTyped: return 3;
  }
  return 0;
}

std::uint64_t disagreement_score(const PathDisagreement& disagreement) {
  std::uint64_t score = disagreement.count;
  for (const PathDisagreement& child : disagreement.children) score += disagreement_score(child);
  return score;
}

}  // namespace orvane::cli::crossfile
