// Bare fixture repositories.
#include "stub_source_stand_ins/git_fixture_repo.hpp"

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/child_process.hpp"

namespace orvane::stand_ins {

namespace fs = std::filesystem;

// Builds bare git repositories from folders of files and changes them later, by running the git
// program. Each git call goes through one helper that sets this environment and throws when git
// fails. The fixed author and dates keep commit ids the same for the same content and history, and
// the machine's own git settings are shut out. The bare repository holds the lasting state;
// changes are made in a temporary work folder beside it, pushed, and the folder is then removed.
std::vector<std::pair<std::string, std::string>> isolated_git_environment() {
  return {{"GIT_CONFIG_NOSYSTEM", "1"},
          {"GIT_CONFIG_GLOBAL", "/dev/null"},
          {"GIT_AUTHOR_NAME", "Fixture Author"},
          {"GIT_AUTHOR_EMAIL", "fixture@example.invalid"},
          {"GIT_COMMITTER_NAME", "Fixture Author"},
          {"GIT_COMMITTER_EMAIL", "fixture@example.invalid"},
          {"GIT_AUTHOR_DATE", "2024-01-01T00:00:00Z"},
          {"GIT_COMMITTER_DATE", "2024-01-01T00:00:00Z"},
          {"GIT_TERMINAL_PROMPT", "0"}};
}

// Runs git in the given folder and returns its standard output as it came, final newline included.
// It throws both when git cannot be started and when it reports failure; the second message
// carries the full command and git's error output.
std::string run_fixture_git(const fs::path& folder, const std::vector<std::string>& args) {
  platform::ChildCommand command;
  command.program = "git";
  command.args = args;
  command.cwd = folder;
  command.env = isolated_git_environment();
  command.output = platform::ChildOutput::Capture;
  platform::Result<platform::ChildOutcome> run = platform::run_child(command);
  if (!run.ok()) throw std::runtime_error("git could not start: " + run.failure().message);
  if (!run.value().succeeded()) {
    std::string line = "git";
    for (const std::string& arg : args) line += " " + arg;
    throw std::runtime_error(line + " failed: " + run.value().err);
  }
  return run.value().out;
}

namespace {

// Empties the work folder but keeps .git, where the history and the index live. Without this step
// the files of one branch would end up in the next.
void clear_work_tree(const fs::path& work) {
  for (const fs::directory_entry& entry : fs::directory_iterator(work)) {
    if (entry.path().filename() != ".git") fs::remove_all(entry.path());
  }
}

}  // namespace

// Makes one commit per branch in a work folder and pushes it to the bare repository. If a git call
// throws, the work folder stays behind, which is why it is also removed before use.
GitFixtureRepo::GitFixtureRepo(fs::path bare, const BranchTrees& branches) : bare_(std::move(bare)) {
  fs::create_directories(bare_);
  run_fixture_git(bare_, {"init", "-q", "--bare"});
  const fs::path work = bare_.parent_path() / (bare_.filename().string() + ".work");
  fs::remove_all(work);
  fs::create_directories(work);
  run_fixture_git(work, {"init", "-q"});
  for (const auto& [branch, tree] : branches) {
    // An orphan branch starts without a parent, so the branches share no history and their order
    // does not affect their commits.
    run_fixture_git(work, {"checkout", "-q", "--orphan", branch});
    clear_work_tree(work);
    fs::copy(tree, work, fs::copy_options::recursive);
    // Adding everything also records deletions, which matters because the index still holds the
    // files of the branch before.
    run_fixture_git(work, {"add", "-A"});
    // Git refuses a commit without any files unless empty commits are allowed, so this lets a
    // branch tree be empty.
    run_fixture_git(work, {"commit", "-q", "--allow-empty", "-m", "Fixture " + branch});
    run_fixture_git(work, {"push", "-q", bare_.string(), branch});
  }
  // Points HEAD at the first branch, which a clone without a branch name then checks out. With no
  // branches there is no first one to name.
  if (!branches.empty()) run_fixture_git(bare_, {"symbolic-ref", "HEAD", "refs/heads/" + branches.front().first});
  fs::remove_all(work);
}

std::string GitFixtureRepo::url() const { return "file://" + bare_.string(); }

// Asks for the full ref name, so a tag with the same name as the branch cannot be picked instead.
// The line end is cut off to leave the bare commit id.
std::string GitFixtureRepo::head(const std::string& branch) const {
  std::string out = run_fixture_git(bare_, {"rev-parse", "refs/heads/" + branch});
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// Writes one file in a new clone and pushes it as a commit on top of the branch, replacing the
// file if it exists. Empty commits are not allowed here, so text equal to the present content
// makes git fail and this throw.
void GitFixtureRepo::add_commit(const std::string& branch, const fs::path& relative, const std::string& text) {
  const fs::path work = bare_.parent_path() / (bare_.filename().string() + ".add");
  fs::remove_all(work);
  run_fixture_git(bare_.parent_path(), {"clone", "-q", "-b", branch, bare_.string(), work.string()});
  fs::create_directories((work / relative).parent_path());
  std::ofstream(work / relative, std::ios::binary) << text;
  run_fixture_git(work, {"add", "-A"});
  run_fixture_git(work, {"commit", "-q", "-m", "Fixture update of " + relative.generic_string()});
  run_fixture_git(work, {"push", "-q", "origin", branch});
  fs::remove_all(work);
}

// Records a submodule without fetching it, so neither the url nor the commit has to exist.
void GitFixtureRepo::add_submodule(const std::string& branch, const fs::path& relative, const std::string& url,
                                   const std::string& commit) {
  const fs::path work = bare_.parent_path() / (bare_.filename().string() + ".add");
  fs::remove_all(work);
  run_fixture_git(bare_.parent_path(), {"clone", "-q", "-b", branch, bare_.string(), work.string()});
  const std::string path = relative.generic_string();
  // Appending keeps the entries of submodules added earlier.
  std::ofstream(work / ".gitmodules", std::ios::app)
      << "[submodule \"" << path << "\"]\n\tpath = " << path << "\n\turl = " << url << "\n";
  run_fixture_git(work, {"add", ".gitmodules"});
  // Mode 160000 marks an entry that names a commit of another repository. It goes straight into
  // the index because the work folder has nothing at that path, and for the same reason only
  // .gitmodules is added above.
  run_fixture_git(work, {"update-index", "--add", "--cacheinfo", "160000," + commit + "," + path});
  run_fixture_git(work, {"commit", "-q", "-m", "Fixture submodule " + path});
  run_fixture_git(work, {"push", "-q", "origin", branch});
  fs::remove_all(work);
}

void GitFixtureRepo::damage_objects() {
  // Overwrites each regular file below objects, loose or packed, and leaves the refs alone, so the
  // branches still name commits whose data can no longer be read.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bare_ / "objects")) {
    if (!entry.is_regular_file()) continue;
    ::chmod(entry.path().c_str(), 0644);
    std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << "damaged object";
  }
}

}  // namespace orvane::stand_ins
