// The state of one regeneration run, owned by the command and lent to its steps,
// and the labels of its timed rows.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stub_gen/orchestrate/regeneration_data.hpp"
#include "stub_gen/sources/git.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

// The timing label of each row, in run order; rows 17 to 20 run only with the retail checkout.
inline constexpr std::array<std::string_view, 23> REGENERATION_ROW_LABELS = {
    "clone vscode-wow-api + submodules",
    "clone wow-ui-source (4 branches)",
    "parse_blizzard_api_docs (retail)",
    "fetch_branch_resources (HTTP)",
    "extract retail constants/enums (FrameXML walk)",
    "scan FrameXML utility tables",
    "generate_global_stubs (join wago CSV + CPU)",
    "join wiki_function_names (overlapped w/ clones)",
    "fetch_wiki_pages (HTTP, batch)",
    "generate_classic_stubs (LE_*, XML, fields walks)",
    "enrich widgets + CVar fetch (HTTP)",
    "gen wiki/blizzard stubs",
    "generate FrameXML template classes",
    "write generated stubs + enum/constants merge",
    "scan_paths_with_overrides (pass 1)",
    "PreResolvedGlobals::build (pass 1)",
    "infer_fxml_return_types",
    "discover_runtime_fields",
    "scan_paths_with_overrides (pass 2)",
    "PreResolvedGlobals::build (pass 2)",
    "embed file contents + serialize/compress files blob",
    "serialize/compress main blob + write",
    "TOTAL",
};

// The label of row `row` (1-based).
constexpr std::string_view row_label(std::size_t row) { return REGENERATION_ROW_LABELS[row - 1]; }

inline constexpr std::string_view ANNOTATIONS_BRANCH = "master";
inline constexpr std::string_view RETAIL_UI_BRANCH = "live";
inline constexpr std::array<std::string_view, 3> NON_RETAIL_UI_BRANCHES = {"classic_era", "classic", "forever"};

struct RegenerationRun {
  StubSources sources;

  // Folders. `stubs_root` comes from the sources; the work folders are made per run.
  std::filesystem::path stubs_root;
  std::filesystem::path overrides_dir;
  std::filesystem::path blob_path;
  std::filesystem::path work_dir;
  std::filesystem::path scan_dir;
  std::filesystem::path generated_dir;
  std::filesystem::path combined_dir;
  std::filesystem::path clones_dir;

  bool refresh_clones = false;
  // One text per failed or insufficient data source; only appended to, judged in row 21.
  std::vector<std::string> source_failures;
  std::chrono::steady_clock::time_point run_start;

  // The checkouts.
  BranchCommits resource_commits;
  std::filesystem::path annotations_checkout;
  std::string annotations_commit;
  std::filesystem::path retail_checkout;
  bool retail_cloned = false;
  std::vector<std::pair<std::string, std::filesystem::path>> non_retail_checkouts;
  std::vector<std::filesystem::path> ui_source_dirs;
  std::vector<std::uint8_t> ui_flavor_masks;
  std::vector<std::pair<std::string, std::string>> ui_source_heads;

  // The data steps' products.
  RegenerationData data;
};

}  // namespace orvane::stub_gen
