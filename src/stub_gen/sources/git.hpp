// Git access of the stub generator: the `git` program run as a child process,
// never a git library, with a stall limit on everything that talks to a server.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/result.hpp"

namespace orvane::stub_gen {

// The resource repository's branches, in the order of every per-branch list.
inline constexpr std::array<std::string_view, 4> RESOURCE_BRANCHES = {"live", "classic_era", "classic", "forever"};

// (branch, full commit hash), one per entry of RESOURCE_BRANCHES and in that order.
using BranchCommits = std::vector<std::pair<std::string, std::string>>;

// Every network run of git is given this many seconds below one byte a second before it gives up.
inline constexpr int GIT_STALL_SECONDS = 120;

// `git` with GIT_HTTP_LOW_SPEED_LIMIT=1 and GIT_HTTP_LOW_SPEED_TIME=<seconds>; the
// caller adds the arguments, the folder and the output handling.
platform::ChildCommand git_command(int seconds);

// Leaves `folder` holding a shallow clone of `branch` of `url`: a cached clone is
// fetched, reset and cleaned in place (unless `refresh`); otherwise, or when that
// fails (one warn line), a fresh clone is made in a sibling folder and moved into
// place only once it is whole, so a failed clone keeps the old folder. False when
// the clone failed.
bool update_or_clone_branch(std::string_view url, std::string_view branch, const std::filesystem::path& folder,
                            bool refresh);

// The commits of RESOURCE_BRANCHES in `ls-remote --heads` output: per branch the
// first line "<hash>\t refs/heads/<branch>" whose hash is 40 or 64 lower-case hex
// digits; "<url> has no branch <branch>" for the first branch without one.
platform::Result<BranchCommits> read_ls_remote_heads(std::string_view url, std::string_view output);

// The heads of the resource repository's branches at `url`, without cloning.
platform::Result<BranchCommits> resolve_resource_branches(std::string_view url);

// HEAD of the clone at `folder` abbreviated to 12 hex digits; nothing when git fails.
std::optional<std::string> git_short_head(const std::filesystem::path& folder);

// `folder` made absolute (so it never reads as an option), left as it is when that fails.
std::filesystem::path absolute_git_folder(const std::filesystem::path& folder);

}  // namespace orvane::stub_gen
