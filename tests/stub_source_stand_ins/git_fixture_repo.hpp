// Bare git repositories made from fixture folders, for tests and benchmarks of the
// stub generator's git access: one commit per branch with a fixed identity and
// fixed dates, more commits on demand, and damaged objects for the failure cases.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orvane::stand_ins {

// The environment that makes a git run here independent of the machine's own
// configuration: no system or global file, a fixed identity and fixed dates.
std::vector<std::pair<std::string, std::string>> isolated_git_environment();

class GitFixtureRepo {
 public:
  // (branch, folder whose tree becomes that branch's one commit); the first branch is HEAD.
  using BranchTrees = std::vector<std::pair<std::string, std::filesystem::path>>;

  // Makes the bare repository `bare` (a fresh folder); throws std::runtime_error on a git failure.
  GitFixtureRepo(std::filesystem::path bare, const BranchTrees& branches);

  const std::filesystem::path& path() const { return bare_; }
  // "file://" and the path, the form that shallow clones accept.
  std::string url() const;
  // The full commit at the head of `branch`.
  std::string head(const std::string& branch) const;

  // One more commit on `branch` that writes `text` to `relative`.
  void add_commit(const std::string& branch, const std::filesystem::path& relative, const std::string& text);
  // One more commit on `branch` that records `commit` of `url` as the submodule at `relative`.
  void add_submodule(const std::string& branch, const std::filesystem::path& relative, const std::string& url,
                     const std::string& commit);
  // Overwrites every object file with garbage, so that any fetch or clone fails midway.
  void damage_objects();

 private:
  std::filesystem::path bare_;
};

// Runs git with `args` in `folder` under the isolated environment; its standard
// output, or a std::runtime_error with its standard error.
std::string run_fixture_git(const std::filesystem::path& folder, const std::vector<std::string>& args);

}  // namespace orvane::stand_ins
