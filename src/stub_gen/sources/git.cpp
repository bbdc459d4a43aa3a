// Git clones, updates and branch heads.
#include "stub_gen/sources/git.hpp"

#include <stdlib.h>

#include <system_error>

#include "platform/log.hpp"
#include "platform/utf8_repair.hpp"
#include "stub_gen/sources/stub_sources.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Runs git as a child process to keep shallow clones current, to find the commit of each resource
// branch and to name a clone's checked-out commit. A clone is updated in place when it can be, and
// otherwise replaced by a new one built beside it. Commands that go to the remote carry stall
// limits, while local ones run plain. Output is repaired to valid UTF-8 before it is parsed or put
// into a message.
std::string_view trim_git_text(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Accepts only full names in lowercase hex: 40 digits for SHA-1 or 64 for SHA-256. An abbreviated
// hash is refused.
bool is_object_name(std::string_view hash) {
  if (hash.size() != 40 && hash.size() != 64) return false;
  for (char c : hash) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// True only when the child could be run and also succeeded; ok() alone says nothing of git's own
// outcome.
bool git_ran_clean(const platform::Result<platform::ChildOutcome>& run) { return run.ok() && run.value().succeeded(); }

// The command is taken by value, so its environment and output settings carry over while the
// caller's copy keeps its own arguments and folder.
platform::Result<platform::ChildOutcome> run_git_in(platform::ChildCommand command, const fs::path& folder,
                                                    std::vector<std::string> args) {
  command.args = std::move(args);
  command.cwd = folder;
  return platform::run_child(command);
}

platform::ChildCommand plain_git() {
  platform::ChildCommand command;
  command.program = "git";
  return command;
}

// Looks at the entry itself without following a link, and accepts a file as well as a folder. A
// status that can't be read counts as no entry, which leads to a new clone.
bool has_git_entry(const fs::path& folder) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(folder / ".git", ec));
}

void remove_tree_or_warn(const fs::path& folder) {
  std::error_code ec;
  // symlink_status also sees a dangling link, which would otherwise stay in the way of the rename.
  // remove_all deletes a link itself, not its target.
  if (!fs::exists(fs::symlink_status(folder, ec))) return;
  fs::remove_all(folder, ec);
  if (ec) {
    platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "failed to remove {}: {}", folder.string(), ec.message());
  }
}

// A fresh, empty sibling of `folder` to clone into.
std::optional<fs::path> make_clone_sibling(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder.parent_path(), ec);
  // Sharing the parent folder lets the finished clone be moved by a plain rename. For "cache/ui"
  // the pattern is "cache/.ui.clone-XXXXXX", and mkdtemp writes the chosen name over the X's in
  // place. A parent that couldn't be created shows up as mkdtemp failing.
  std::string pattern = (folder.parent_path() / ("." + folder.filename().string() + ".clone-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return fs::path(pattern);
}

}  // namespace

// Falls back to the given path when the current folder can't be determined. An absolute path also
// gives a bare name such as "ui" a parent for the sibling clone.
fs::path absolute_git_folder(const fs::path& folder) {
  std::error_code ec;
  fs::path out = fs::absolute(folder, ec);
  return ec ? folder : out;
}

platform::ChildCommand git_command(int seconds) {
  platform::ChildCommand command = plain_git();
  // Git gives up an HTTP transfer that stays below 1 byte per second for this many seconds. It
  // limits stalls, not the total time, so a slow but moving download goes on.
  command.env = {{"GIT_HTTP_LOW_SPEED_LIMIT", "1"}, {"GIT_HTTP_LOW_SPEED_TIME", std::to_string(seconds)}};
  return command;
}

bool update_or_clone_branch(std::string_view url, std::string_view branch, const fs::path& given_folder,
                            bool refresh) {
  const fs::path folder = absolute_git_folder(given_folder);
  if (!refresh && has_git_entry(folder)) {
    // The reset runs only after a successful fetch, since FETCH_HEAD would otherwise not name the
    // new commit. It discards local edits to tracked files.
    const bool updated =
        git_ran_clean(run_git_in(git_command(GIT_STALL_SECONDS), folder,
                                 {"fetch", "--depth", "1", "origin", std::string(branch)})) &&
        git_ran_clean(run_git_in(plain_git(), folder, {"reset", "--hard", "FETCH_HEAD"}));
    if (updated) {
      // Undeletable strays still leave a current checkout.
      (void)run_git_in(plain_git(), folder, {"clean", "-fdq"});
      return true;
    }
    platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "could not update cached clone at {}, recloning", folder.string());
  }

  // The new clone is completed before the old folder is touched, so a failed download returns
  // false with the old checkout still in place.
  const std::optional<fs::path> sibling = make_clone_sibling(folder);
  if (!sibling) return false;
  platform::ChildCommand clone = git_command(GIT_STALL_SECONDS);
  clone.args = {"clone", "--depth", "1", "--single-branch", "-b", std::string(branch), std::string(url),
                sibling->string()};
  if (!git_ran_clean(platform::run_child(clone))) {
    std::error_code ec;
    fs::remove_all(*sibling, ec);
    return false;
  }
  // The old folder has to go first, because a rename can't replace a folder that has contents. If
  // the removal failed, the rename reports it.
  remove_tree_or_warn(folder);
  std::error_code ec;
  fs::rename(*sibling, folder, ec);
  if (ec) {
    platform::log_warn(STUB_GEN_SOURCES_LOG_TARGET, "failed to move the new clone to {}: {}", folder.string(),
                       ec.message());
    fs::remove_all(*sibling, ec);
    return false;
  }
  return true;
}

// All or nothing: one branch without a valid line fails the whole call. On success the commits
// follow the order of RESOURCE_BRANCHES, whatever order git printed them in.
platform::Result<BranchCommits> read_ls_remote_heads(std::string_view url, std::string_view output) {
  BranchCommits commits;
  for (std::string_view branch : RESOURCE_BRANCHES) {
    // The full ref is compared because ls-remote matches a pattern against the end of a ref:
    // asking for "live" may also list "refs/heads/old/live".
    const std::string wanted = "refs/heads/" + std::string(branch);
    std::optional<std::string> found;
    std::string_view rest = output;
    while (!found && !rest.empty()) {
      const std::size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      // A last line without a line feed leaves rest empty, which ends the loop after that line has
      // been checked.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      const std::size_t tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      // Anything but an object name would reach file addresses and the provenance text.
      if (line.substr(tab + 1) == wanted && is_object_name(line.substr(0, tab))) found = std::string(line.substr(0, tab));
    }
    if (!found) return platform::fail(std::string(url) + " has no branch " + std::string(branch));
    commits.emplace_back(std::string(branch), std::move(*found));
  }
  return commits;
}

platform::Result<BranchCommits> resolve_resource_branches(std::string_view url) {
  platform::ChildCommand command = git_command(GIT_STALL_SECONDS);
  command.args = {"ls-remote", "--heads", std::string(url)};
  for (std::string_view branch : RESOURCE_BRANCHES) command.args.emplace_back(branch);
  // Both streams are needed later: out holds the heads to parse, err the text for the failure
  // message.
  command.output = platform::ChildOutput::Capture;
  platform::Result<platform::ChildOutcome> run = platform::run_child(command);
  if (!run.ok()) return platform::fail("git ls-remote " + std::string(url) + ": " + run.failure().message);
  if (!run.value().succeeded()) {
    return platform::fail("git ls-remote " + std::string(url) +
                          " failed: " + std::string(trim_git_text(platform::replace_invalid_utf8(run.value().err))));
  }
  return read_ls_remote_heads(url, platform::replace_invalid_utf8(run.value().out));
}

std::optional<std::string> git_short_head(const fs::path& folder) {
  platform::ChildCommand command = plain_git();
  command.output = platform::ChildOutput::Capture;
  // 12 is a minimum length; git prints more digits when 12 would be ambiguous. Trimming removes
  // the line feed it ends with.
  platform::Result<platform::ChildOutcome> run =
      run_git_in(command, absolute_git_folder(folder), {"rev-parse", "--short=12", "HEAD"});
  if (!git_ran_clean(run)) return std::nullopt;
  return std::string(trim_git_text(platform::replace_invalid_utf8(run.value().out)));
}

}  // namespace orvane::stub_gen
