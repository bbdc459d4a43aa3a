// The folder's accesses grouped by path and type text, the receivers of the accesses without a
// path, and the paths that more than one file uses.
#include "cli/crossfile/path_table.hpp"

#include <algorithm>
#include <utility>

#include "cli/crossfile/classification.hpp"

namespace orvane::cli::crossfile {

namespace {

constexpr std::string_view kTableShape = "{\xE2\x80\xA6}";

// The type display names a table after the place holding it; that reads as a literal's shape.
bool type_is_last_name(const AccessPath& path, std::string_view type_text) {
  if (!path.segments.empty()) return path.segments.back() != "[]" && path.segments.back() == type_text;
  return path.root != AccessRoot::Namespace && path.name == type_text;
}

}  // namespace

GatheredAccesses gather_accesses(std::vector<AccessRecord> records) {
  GatheredAccesses gathered;
  for (AccessRecord& record : records) {
    if (record.path.root == AccessRoot::NoPath) {
      ++gathered.receivers[record.path.receiver];
      continue;
    }
    if (record.is_write && record.type_text == "table") continue;
    if (type_is_last_name(record.path, record.type_text)) record.type_text = kTableShape;
    const AccessSite site{record.file, record.line, record.column, static_cast<std::uint8_t>(record.is_write)};
    gathered.paths[std::move(record.path)][std::move(record.type_text)].push_back(site);
  }
  return gathered;
}

DisagreementMap shared_disagreements(PathTable paths, FolderCounters& counters) {
  DisagreementMap found;
  std::vector<std::uint64_t> files;
  for (auto& [path, types] : paths) {
    files.clear();
    std::uint64_t sites = 0;
    for (const auto& [text, list] : types) {
      sites += list.size();
      for (const AccessSite& site : list) files.push_back(site.file);
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    if (files.size() < 2) continue;
    ++counters.shared_paths;
    counters.shared_accesses += sites;
    if (types.size() < 2) continue;
    const std::optional<Classified> classified = classify_path_types(types);
    if (!classified) continue;
    PathDisagreement disagreement{path, std::move(types), classified->reason, classified->count, {}};
    found.emplace(path, std::move(disagreement));
  }
  counters.disagreements = found.size();
  return found;
}

}  // namespace orvane::cli::crossfile
