// One access site, a path's sites grouped by type text, and the record of a path whose type
// texts disagree between files.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/crossfile/access_path.hpp"

namespace orvane::cli::crossfile {

struct AccessLocation {
  std::uint64_t file = 0;  // index into the folder's sorted file list
  std::uint64_t line = 0;  // 1-based
  std::uint64_t column = 0;  // 1-based, in bytes from the line start
  std::uint8_t is_write = 0;
  friend bool operator==(const AccessLocation&, const AccessLocation&) = default;
};
using AccessSite = AccessLocation;

// Type text (byte order) to its sites in gathering order.
using PathTypes = std::map<std::string, std::vector<AccessSite>, std::less<>>;

enum class DisagreementReason : std::uint8_t {
  Untyped = 0,
  TypedDifferently = 1,
  Optional = 2,
  ParamsTyped = 3,
  SelfTyped = 4,
};

std::string_view reason_label(DisagreementReason reason);
// 0 for reasons 0 and 1, then 1, 2, 3.
int reason_rank(DisagreementReason reason);

struct PathDisagreement {
  AccessPath path;
  PathTypes types;
  DisagreementReason reason = DisagreementReason::TypedDifferently;
  std::uint64_t count = 0;  // accesses that stand out under the reason
  std::vector<PathDisagreement> children;  // folded under this one
};

// Own count plus the children's scores.
std::uint64_t disagreement_score(const PathDisagreement& disagreement);

}  // namespace orvane::cli::crossfile
