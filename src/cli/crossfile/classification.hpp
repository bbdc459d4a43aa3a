// Why the type texts of one shared path disagree, and how many accesses stand out.
#pragma once

#include <cstdint>
#include <optional>

#include "cli/crossfile/disagreement.hpp"

namespace orvane::cli::crossfile {

struct Classified {
  DisagreementReason reason;
  std::uint64_t count;
  friend bool operator==(const Classified&, const Classified&) = default;
};

// `types` holds at least two texts; none when every text is untyped.
std::optional<Classified> classify_path_types(const PathTypes& types);

}  // namespace orvane::cli::crossfile
