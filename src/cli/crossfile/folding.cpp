// Disagreements folded under a disagreeing ancestor, and the order in which the report lists
// them, their type lines and their children.
#include "cli/crossfile/folding.hpp"

#include <algorithm>
#include <utility>

#include "cli/crossfile/type_texts.hpp"

namespace orvane::cli::crossfile {

namespace {

// Reduces the map of disagreements to a two-level list and fixes the order in which it is
// reported. Folding is one pass in map order, so a path can join an ancestor only if the map's
// order visited that ancestor first. Folded records leave the top map and are no longer found as
// ancestors, so children never gain children here. Sorting is a separate step to run after
// folding, when the child lists are complete.
bool takes_children(DisagreementReason reason) {
  return reason == DisagreementReason::Untyped || reason == DisagreementReason::TypedDifferently;
}

}  // namespace

std::vector<PathDisagreement> fold_disagreements(DisagreementMap disagreements) {
  DisagreementMap top;
  for (auto& [path, disagreement] : disagreements) {
    PathDisagreement* receiver = nullptr;
    // A path without segments has no ancestor to look up, and a record with another reason stays
    // at the top level.
    if (takes_children(disagreement.reason) && !path.segments.empty()) {
      AccessPath ancestor = path;
      while (!ancestor.segments.empty() && receiver == nullptr) {
        ancestor.segments.pop_back();
        const auto found = top.find(ancestor);
        // An ancestor with another reason is passed over and the walk goes on upward. If a.b was
        // itself folded under a, then a.b.c also lands under a. The pointer stays valid because
        // inserting into a std::map does not move its nodes.
        if (found != top.end() && takes_children(found->second.reason)) receiver = &found->second;
      }
    }
    if (receiver != nullptr) {
      receiver->children.push_back(std::move(disagreement));
    } else {
      top.emplace(path, std::move(disagreement));
    }
  }
  std::vector<PathDisagreement> out;
  out.reserve(top.size());
  for (auto& [path, disagreement] : top) out.push_back(std::move(disagreement));
  return out;
}

void order_disagreements(std::vector<PathDisagreement>& top_level) {
  for (PathDisagreement& record : top_level) {
    std::stable_sort(record.children.begin(), record.children.end(),
                     [](const PathDisagreement& a, const PathDisagreement& b) {
                       if (a.count != b.count) return a.count > b.count;
                       return a.path < b.path;
                     });
  }
  std::stable_sort(top_level.begin(), top_level.end(), [](const PathDisagreement& a, const PathDisagreement& b) {
    if (reason_rank(a.reason) != reason_rank(b.reason)) return reason_rank(a.reason) < reason_rank(b.reason);
    const std::uint64_t score_a = disagreement_score(a);
    const std::uint64_t score_b = disagreement_score(b);
    if (score_a != score_b) return score_a > score_b;
    // Ties in rank and score fall back to the path, which keeps the order repeatable.
    return a.path < b.path;
  });
}

std::vector<const PathTypes::value_type*> ordered_type_lines(const PathTypes& types) {
  std::vector<const PathTypes::value_type*> lines;
  lines.reserve(types.size());
  // The result points into the caller's map, so that map must outlive the list and keep its
  // entries.
  for (const auto& entry : types) lines.push_back(&entry);
  std::stable_sort(lines.begin(), lines.end(), [](const auto* a, const auto* b) {
    const bool untyped_a = is_untyped_type(a->first);
    const bool untyped_b = is_untyped_type(b->first);
    if (untyped_a != untyped_b) return !untyped_a;
    // The size is the number of access sites with this text. With string at 5 sites, number at 3
    // and any at 9, the order is string, number, any.
    if (a->second.size() != b->second.size()) return a->second.size() > b->second.size();
    return a->first < b->first;
  });
  return lines;
}

}  // namespace orvane::cli::crossfile
