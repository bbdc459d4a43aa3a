// The folder's accesses grouped by path and type text, the receivers of the accesses without a
// path, and the paths that more than one file uses.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "cli/crossfile/disagreement.hpp"
#include "cli/crossfile/file_accesses.hpp"

namespace orvane::cli::crossfile {

using PathTable = std::map<AccessPath, PathTypes>;
using DisagreementMap = std::map<AccessPath, PathDisagreement>;

struct FolderCounters {
  std::uint64_t accesses = 0;       // N
  std::uint64_t files = 0;          // F
  std::uint64_t shared_paths = 0;   // P
  std::uint64_t shared_accesses = 0;  // S
  std::uint64_t disagreements = 0;  // D
};

struct GatheredAccesses {
  PathTable paths;
  std::map<ReceiverKind, std::uint64_t> receivers;
};

// Takes the records over; a write typed exactly "table" is dropped, a type text equal to the
// path's last name reads "{…}".
GatheredAccesses gather_accesses(std::vector<AccessRecord> records);

// Counts P and S over the paths used by two or more files and classifies those with two or more
// type texts; the table is consumed.
DisagreementMap shared_disagreements(PathTable paths, FolderCounters& counters);

}  // namespace orvane::cli::crossfile
