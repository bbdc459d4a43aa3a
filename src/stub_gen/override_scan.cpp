// The stub scan list with overrides, and the check that an override replaces one vendor file.
#include "stub_gen/override_scan.hpp"

#include <fmt/format.h>

#include <map>

#include "platform/log.hpp"
#include "stub_gen/lua_files.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Builds the ordered list of Lua files that a scan reads, and refuses override stems that would
// hide more than one vendor file. The first scan goes through `list_stub_files`, which gathers the
// override stems from disk, has them checked, adds the fixed stems and passes the set to
// `scan_paths_with_overrides`. A later scan calls that last function directly with the saved
// stems. The three global-data names are compared exactly, case included, and are filtered from
// the override files alone.
bool is_global_stub_file(const fs::path& path) {
  const std::string name = path.filename().string();
  return name == "GlobalStrings.lua" || name == "GlobalVariables.lua" || name == "GlobalColors.lua";
}

// A path that yields no stem matches nothing, so such a vendor file stays in the scan list.
bool stem_in(const fs::path& path, const std::set<std::string>& stems) {
  if (stems.empty()) return false;
  const std::optional<std::string> stem = file_stem_text(path);
  return stem && stems.contains(*stem);
}

std::vector<fs::path> lua_files_of(const fs::path& folder) {
  std::vector<fs::path> files;
  collect_lua_files(folder, files);
  return files;
}

}  // namespace

void drop_global_stub_files(const std::vector<fs::path>& paths, std::vector<fs::path>& out) {
  for (const fs::path& path : paths) {
    if (!is_global_stub_file(path)) out.push_back(path);
  }
}

std::vector<fs::path> scan_paths_with_overrides(const std::vector<fs::path>& vendor_folders,
                                                const fs::path& generated_root, const fs::path& overrides_root,
                                                const std::set<std::string>& dominated_stems,
                                                PathSet& override_paths) {
  std::vector<fs::path> list;
  for (const fs::path& folder : vendor_folders) {
    // The temporary vector lives as long as the loop, so its paths can be moved out instead of
    // copied.
    for (fs::path& file : lua_files_of(folder)) {
      if (!stem_in(file, dominated_stems)) list.push_back(std::move(file));
    }
  }
  collect_lua_files(generated_root, list);
  const std::vector<fs::path> overrides = lua_files_of(overrides_root);
  for (const fs::path& file : overrides) {
    // Paths are only added, never removed, so entries the caller put in before a second scan
    // survive it. The filter is the one used for the list below, which keeps set and list in step.
    if (!is_global_stub_file(file)) override_paths.insert(file);
  }
  drop_global_stub_files(overrides, list);
  return list;
}

// Matches are counted across all vendor folders together: one file with the stem in each of two
// folders already makes two and fails the check.
platform::Result<void> check_override_shadowing(const std::vector<fs::path>& vendor_folders,
                                                const std::set<std::string>& override_stems) {
  std::map<std::string, std::vector<fs::path>> shadowed;
  for (const fs::path& folder : vendor_folders) {
    for (fs::path& file : lua_files_of(folder)) {
      // The dereference cannot hit an empty optional, because `stem_in` is true only for a path
      // that has a stem.
      if (stem_in(file, override_stems)) shadowed[*file_stem_text(file)].push_back(std::move(file));
    }
  }
  std::size_t stems = 0;
  for (const auto& [stem, files] : shadowed) {
    // With three files under one stem and one under another, a single line is logged and `stems`
    // ends at 1.
    if (files.size() < 2) continue;
    ++stems;
    std::string joined;
    for (const fs::path& file : files) joined += (joined.empty() ? "" : ", ") + file.string();
    platform::log_error(STUB_GEN_UTIL_LOG_TARGET, "Override stem `{}` shadows {} vendor files: {}", stem, files.size(),
                        joined);
  }
  if (stems == 0) return {};
  return platform::fail(fmt::format(
      "Stub regeneration aborted \u2014 {} override stem(s) shadow multiple vendor files. An override dominates "
      "vendor files by file stem, so a stem matching more than one vendor file silently drops the content of every "
      "file it does not mean to replace. Give the override a unique stem (overrides win by last-registration, so "
      "the stem skip is not needed for correctness).",
      stems));
}

platform::Result<std::vector<fs::path>> list_stub_files(const std::vector<fs::path>& vendor_folders,
                                                        const fs::path& generated_root, const fs::path& overrides_root,
                                                        const std::vector<std::string>& fixed_stems,
                                                        PathSet& override_paths, std::set<std::string>* used_stems) {
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Scanning stubs...");
  std::set<std::string> stems;
  for (const fs::path& file : lua_files_of(overrides_root)) {
    if (std::optional<std::string> stem = file_stem_text(file)) stems.insert(std::move(*stem));
  }
  if (platform::Result<void> checked = check_override_shadowing(vendor_folders, stems); !checked.ok()) {
    return checked.failure();
  }
  // The fixed stems join after the check, so one that matches several vendor files does not stop
  // the run.
  stems.insert(fixed_stems.begin(), fixed_stems.end());
  // Copied out with the fixed stems included; a later scan given only the override stems would
  // take in vendor files that this one leaves out.
  if (used_stems != nullptr) *used_stems = stems;
  return scan_paths_with_overrides(vendor_folders, generated_root, overrides_root, stems, override_paths);
}

}  // namespace orvane::stub_gen
