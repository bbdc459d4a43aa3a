// The source checkouts of a regeneration.
#include "stub_gen/orchestrate/source_checkouts.hpp"

#include <cstdlib>
#include <system_error>

#include "platform/child_process.hpp"
#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/orchestrate/run_endings.hpp"
#include "stub_gen/override_scan.hpp"
#include "stub_gen/sources/git.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Pins the resource branches to commits and brings the git checkouts of a regeneration to disk,
// storing the results in the shared RegenerationRun. check_out_annotations has to run before
// check_out_ui_sources, which reuses the `refresh_clones` flag it reads. read_ui_source_heads
// comes last, because it turns the recorded checkouts into heads, folders and flavor masks.
// Trouble with the resource commits or the annotations ends the process, while a UI-source branch
// that cannot be cloned leaves the run going.
constexpr const char* REFRESH_CLONES_VARIABLE = "ORVANE_LS_REFRESH_CLONES";
constexpr const char* PELLAM_CLONE_VARIABLE = "ORVANE_LS_PELLAM_CLONE";

// The result is a view into `text` and must not outlive it. Blanks alone give an empty view;
// "ab12\n" has its first and last non-blank at 0 and 3, so 3 - 0 + 1 = 4 characters stay.
std::string_view trim_checkout_text(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// The annotations checkout's full commit; git that cannot start or says something not UTF-8 is internal.
void read_annotations_commit(RegenerationRun& run) {
  platform::ChildCommand command;
  command.program = "git";
  command.args = {"rev-parse", "HEAD"};
  command.cwd = run.annotations_checkout;
  command.output = platform::ChildOutput::Capture;
  platform::Result<platform::ChildOutcome> rev_parse = platform::run_child(command);
  if (!rev_parse.ok()) internal_error("Failed to run git rev-parse: " + rev_parse.failure().message);
  if (!rev_parse.value().succeeded()) fatal_stop("git rev-parse HEAD failed");
  if (!platform::is_valid_utf8(rev_parse.value().out)) internal_error("Invalid UTF-8 from git rev-parse");
  // The copy is needed because the trimmed view points into output held by `rev_parse`, which dies
  // with this function.
  run.annotations_commit = std::string(trim_checkout_text(rev_parse.value().out));
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Resolved vscode-wow-api commit: {}", run.annotations_commit);
}

// Works in whatever folder `annotations_checkout` names, so a clone given through
// ORVANE_LS_PELLAM_CLONE gets its submodules updated too.
void update_annotation_submodules(const RegenerationRun& run) {
  platform::ChildCommand command = git_command(GIT_STALL_SECONDS);
  command.args = {"submodule", "update", "--init", "--recursive", "--depth", "1"};
  command.cwd = run.annotations_checkout;
  platform::Result<platform::ChildOutcome> update = platform::run_child(command);
  if (!update.ok()) internal_error("Failed to run git submodule update: " + update.failure().message);
  if (!update.value().succeeded()) fatal_stop("git submodule update failed");
}

}  // namespace

// Matching is exact and case-sensitive; an unknown name gives no value and leaves the fallback to
// the caller.
std::optional<std::uint8_t> ui_branch_flavor_bit(std::string_view branch) {
  if (branch == "live") return 1;
  if (branch == "classic") return 2;
  if (branch == "classic_era") return 4;
  if (branch == "forever") return 8;
  return std::nullopt;
}

void resolve_resource_commits(RegenerationRun& run) {
  platform::Result<BranchCommits> commits = resolve_resource_branches(run.sources.resource_repo_url);
  if (!commits.ok()) fatal_stop("Could not resolve BlizzardInterfaceResources branches: " + commits.failure().message);
  for (const auto& [branch, commit] : commits.value()) {
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Resolved BlizzardInterfaceResources {} commit: {}", branch,
                       commit);
  }
  run.resource_commits = std::move(commits).value();
}

void check_out_annotations(RegenerationRun& run) {
  // Presence alone decides: an empty value, or 0, also asks for a refresh.
  run.refresh_clones = std::getenv(REFRESH_CLONES_VARIABLE) != nullptr;
  const char* pellam = std::getenv(PELLAM_CLONE_VARIABLE);
  // A value that is not Unicode counts as no value at all.
  if (pellam != nullptr && platform::is_valid_utf8(pellam)) {
    // An empty value is still a value: it makes an empty path, which is no directory, and so ends
    // in the fatal stop below instead of a clone.
    const fs::path folder(pellam);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      fatal_stop(std::string("ORVANE_LS_PELLAM_CLONE path does not exist or is not a directory: ") + pellam);
    }
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Using existing clone at {}", pellam);
    run.annotations_checkout = absolute_git_folder(folder);
  } else {
    std::error_code ec;
    fs::create_directories(run.clones_dir, ec);
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Shallow-cloning vscode-wow-api @ {}...", ANNOTATIONS_BRANCH);
    const fs::path folder = run.clones_dir / "vscode-wow-api";
    if (!update_or_clone_branch(run.sources.annotations_repo_url, ANNOTATIONS_BRANCH, folder, run.refresh_clones)) {
      fatal_stop("git clone failed");
    }
    run.annotations_checkout = folder;
  }
  // Both helpers use `annotations_checkout` as their working directory, so one of the branches
  // above has to set it first.
  read_annotations_commit(run);
  update_annotation_submodules(run);
}

void check_out_ui_sources(RegenerationRun& run) {
  platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "Cloning wow-ui-source branches...");
  for (std::string_view branch : NON_RETAIL_UI_BRANCHES) {
    const fs::path folder = run.clones_dir / ("wow-ui-source-" + std::string(branch));
    if (!update_or_clone_branch(run.sources.ui_source_repo_url, branch, folder, run.refresh_clones)) {
      platform::log_error(STUB_GEN_ORCHESTRATE_LOG_TARGET, "could not clone branch {}", branch);
      run.source_failures.push_back("wow-ui-source " + std::string(branch) + ": clone failed");
      // Skipping the rest keeps a failed branch out of `non_retail_checkouts` and
      // `ui_flavor_masks` alike, so the two stay matched by position. If classic fails but
      // classic_era and forever clone, the masks are 4 and 8.
      continue;
    }
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Cloned {}", branch);
    const std::optional<std::uint8_t> bit = ui_branch_flavor_bit(branch);
    if (!bit) {
      platform::log_warn(STUB_GEN_ORCHESTRATE_LOG_TARGET,
                         "Unrecognized NON_RETAIL_UI_BRANCHES entry '{}' — frame flavor mask will be 0", branch);
    }
    run.non_retail_checkouts.emplace_back(std::string(branch), folder);
    // An unknown branch still gets an entry of 0, because leaving it out would shift the masks of
    // later branches.
    run.ui_flavor_masks.push_back(bit.value_or(0));
  }
  // Set before the outcome is known, so later steps must test `retail_cloned` and not this path.
  run.retail_checkout = run.clones_dir / ("wow-ui-source-" + std::string(RETAIL_UI_BRANCH));
  if (update_or_clone_branch(run.sources.ui_source_repo_url, RETAIL_UI_BRANCH, run.retail_checkout,
                             run.refresh_clones)) {
    platform::log_info(STUB_GEN_ORCHESTRATE_LOG_TARGET, "  Cloned live (retail)");
    run.retail_cloned = true;
  } else {
    // No source failure is added here: parse_retail_api_docs records the missing retail clone.
    platform::log_warn(STUB_GEN_ORCHESTRATE_LOG_TARGET, "could not clone live branch");
  }
}

void read_ui_source_heads(RegenerationRun& run) {
  if (run.retail_cloned) {
    if (std::optional<std::string> head = git_short_head(run.retail_checkout)) {
      run.ui_source_heads.emplace_back(std::string(RETAIL_UI_BRANCH), std::move(*head));
    }
  }
  for (const auto& [branch, folder] : run.non_retail_checkouts) {
    if (std::optional<std::string> head = git_short_head(folder)) run.ui_source_heads.emplace_back(branch, std::move(*head));
  }
  // The folders are rebuilt, but the retail mask is appended to masks gathered earlier, so this
  // function is to run once, after check_out_ui_sources. Retail goes last in both lists, which
  // keeps folder i and mask i on the same branch.
  run.ui_source_dirs.clear();
  for (const auto& checkout : run.non_retail_checkouts) run.ui_source_dirs.push_back(checkout.second);
  if (run.retail_cloned) {
    run.ui_source_dirs.push_back(run.retail_checkout);
    run.ui_flavor_masks.push_back(1);
  }
}

}  // namespace orvane::stub_gen
