// The text of one folder's section: the optional access listing, the summary, the receivers,
// the function lines and one block per remaining disagreement.
#pragma once

#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "cli/crossfile/path_table.hpp"

namespace orvane::cli::crossfile {

// One line per record, then one empty line (also for no records).
std::string access_listing(std::span<const AccessRecord> records, std::span<const std::filesystem::path> files,
                           const std::filesystem::path& folder);

struct FolderReport {
  std::filesystem::path folder;
  std::span<const std::filesystem::path> files;
  FolderCounters counters;
  std::map<ReceiverKind, std::uint64_t> receivers;
  std::vector<PathDisagreement> top_level;  // folded and ordered
};

std::string folder_report_text(const FolderReport& report);

}  // namespace orvane::cli::crossfile
