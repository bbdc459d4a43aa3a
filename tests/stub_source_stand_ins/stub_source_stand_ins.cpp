// The stand-ins of a regeneration's outside repositories.
#include "stub_source_stand_ins/stub_source_stand_ins.hpp"

#include <stdlib.h>

#include <stdexcept>

#include "stub_source_stand_ins/generated_sources.hpp"
#include "stub_source_stand_ins/http_source_routes.hpp"

#ifndef ORVANE_STAND_INS_SOURCE_DIR
#error "ORVANE_STAND_INS_SOURCE_DIR must name the project's source folder"
#endif

namespace orvane::stand_ins {

namespace fs = std::filesystem;

namespace {

const fs::path& stand_in_fixtures() {
  static const fs::path folder = fs::path(ORVANE_STAND_INS_SOURCE_DIR) / "tests" / "fixtures" / "stub_sources";
  return folder;
}

// Pairs each branch name with the subfolder of the same name, so "classic_era" takes its tree from
// folder/classic_era. A fixture set passed here needs all four folders.
GitFixtureRepo::BranchTrees four_branches(const fs::path& folder) {
  GitFixtureRepo::BranchTrees trees;
  for (const char* branch : {"live", "classic_era", "classic", "forever"}) trees.emplace_back(branch, folder / branch);
  return trees;
}

// The repositories' paths as the built-in addresses name them, below "origin/".
constexpr const char* ORIGIN_HOST = "github.com";

}  // namespace

// The path is normalized as text only, which folds the ".." away without touching the disk, so a
// missing folder goes unnoticed until full_annotations_repo() checks for it.
fs::path shared_annotations_dir() {
  return (fs::path(ORVANE_STAND_INS_SOURCE_DIR) / ".." / "shared" / "data" / "annotations").lexically_normal();
}

// The static pointer makes the build run once, even with several threads calling. If the lambda
// throws, the static stays unset and the next call tries again.
const GitFixtureRepo& full_annotations_repo() {
  static const GitFixtureRepo* repo = [] {
    const fs::path shared = shared_annotations_dir();
    // Checked before anything is created, so a missing set leaves no temporary folder behind.
    for (const char* part : {"Core", "FrameXML"}) {
      if (!fs::is_directory(shared / "Annotations" / part)) {
        throw std::runtime_error("the shared annotation set has no folder " + (shared / "Annotations" / part).string());
      }
    }
    std::string pattern = (fs::temp_directory_path() / "orvane-full-annotations-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so the folder's real name can be
    // read from pattern only after this call.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
    const fs::path folder(pattern);
    const fs::path tree = folder / "tree";
    fs::create_directories(tree / "Annotations");
    fs::copy(shared / "Annotations" / "Core", tree / "Annotations" / "Core", fs::copy_options::recursive);
    fs::copy(shared / "Annotations" / "FrameXML", tree / "Annotations" / "FrameXML", fs::copy_options::recursive);
    // Never deleted, so references handed out stay valid until the process ends; only the folder
    // on disk is cleaned up, by the static below.
    auto* made = new GitFixtureRepo(folder / "vscode-wow-api.git", {{"master", tree}});
    fs::remove_all(tree);
    // Removed when the process ends normally; a crashed test leaves it in the temporary folder.
    static const struct Remover {
      fs::path path;
      // The error_code overload keeps a failed removal from throwing out of a destructor during
      // process exit.
      ~Remover() {
        std::error_code ec;
        fs::remove_all(path, ec);
      }
    } remover{folder};
    return made;
  }();
  return *repo;
}

// Expects a root without earlier output: the plain recursive copies below fail on files that
// already exist. Members are filled in dependency order, since the submodule's head is needed by
// the annotations and the resources repository by the HTTP routes.
StubSourceStandIns::StubSourceStandIns(fs::path root, AnnotationsSize size) : root_(std::move(root)) {
  const fs::path origin = root_ / "origin" / ORIGIN_HOST;
  fs::create_directories(origin / "Ketho");
  fs::create_directories(origin / "Gethe");
  if (size == AnnotationsSize::Full) {
    shared_annotations_ = &full_annotations_repo();
    annotations_ = const_cast<GitFixtureRepo*>(shared_annotations_);
  } else {
    own_annotations_ = std::make_unique<GitFixtureRepo>(
        origin / "Ketho" / "vscode-wow-api.git",
        GitFixtureRepo::BranchTrees{{"master", stand_in_fixtures() / "annotations_small"}});
    annotations_ = own_annotations_.get();
    // Reached, like the rest, through its built-in address.
    submodule_ = std::make_unique<GitFixtureRepo>(
        origin / "Ketho" / "vscode-wow-api-framexml.git",
        GitFixtureRepo::BranchTrees{{"live", stand_in_fixtures() / "annotations_small_framexml"}});
    // The submodule is recorded under its https address and pinned to the head of "live", so its
    // repository has to be built first. A child's git reaches it through the rewrite rule from
    // child_env().
    annotations_->add_submodule("master", "Annotations/FrameXML",
                                std::string("https://") + ORIGIN_HOST + "/Ketho/vscode-wow-api-framexml.git",
                                submodule_->head("live"));
  }
  // The hand-made files and the seeded bulk, staged and committed, then dropped.
  const fs::path staged_ui_source = root_ / "staging" / "ui_source";
  fs::create_directories(staged_ui_source.parent_path());
  fs::copy(stand_in_fixtures() / "ui_source", staged_ui_source, fs::copy_options::recursive);
  // The generated files go into the staged copy, which keeps the fixtures in the project's source
  // folder unchanged. This must come before the repository is built from the same trees.
  for (const auto& [branch, tree] : four_branches(staged_ui_source)) add_generated_ui_source(tree, branch);
  ui_source_ = std::make_unique<GitFixtureRepo>(origin / "Gethe" / "wow-ui-source.git", four_branches(staged_ui_source));
  fs::remove_all(root_ / "staging");
  resources_ = std::make_unique<GitFixtureRepo>(origin / "Ketho" / "BlizzardInterfaceResources.git",
                                                four_branches(stand_in_fixtures() / "resources"));
  http_ = std::make_unique<LoopbackHttpServer>();
  route_stand_in_http_sources(*http_, *resources_);
  fs::create_directories(output_dir());
  fs::copy(fs::path(ORVANE_STAND_INS_SOURCE_DIR) / "stubs" / "overrides", output_dir() / "overrides",
           fs::copy_options::recursive);
  fs::create_directories(temp_dir());
  fs::create_directories(root_ / "home");
}

// A variable mapped to nothing is to be removed from the child's environment, which differs from
// setting it to an empty string.
std::map<std::string, std::optional<std::string>> StubSourceStandIns::child_env() const {
  std::map<std::string, std::optional<std::string>> env;
  // Laid down first, so a later assignment to the same name replaces the isolated value.
  for (const auto& [name, value] : isolated_git_environment()) env[name] = value;
  env["HOME"] = (root_ / "home").string();
  env["XDG_CACHE_HOME"] = (root_ / "cache").string();
  env["TMPDIR"] = temp_dir().string();
  env["ORVANE_LS_REGEN_OUTPUT_DIR"] = output_dir().string();
  env["LOCALAPPDATA"] = std::nullopt;
  env["ORVANE_LS_REFRESH_CLONES"] = std::nullopt;
  env["ORVANE_LS_PELLAM_CLONE"] = std::nullopt;
  env["ORVANE_LS_REGEN_HTTP_ORIGIN"] = http_->origin();
  for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "NO_PROXY",
                            "no_proxy"}) {
    env[proxy] = std::nullopt;
  }
  // Git's own rewriting turns the built-in addresses into these folders; the more
  // specific rule (the shared full annotations) wins over the host's.
  int count = 0;
  // Git reads these settings as numbered pairs starting at 0, so key and value share one index and
  // the counter moves only after both are set.
  const auto add = [&](const std::string& key, const std::string& value) {
    env["GIT_CONFIG_KEY_" + std::to_string(count)] = key;
    env["GIT_CONFIG_VALUE_" + std::to_string(count)] = value;
    ++count;
  };
  add("url.file://" + (root_ / "origin" / ORIGIN_HOST).string() + "/.insteadOf", std::string("https://") + ORIGIN_HOST + "/");
  if (shared_annotations_ != nullptr) {
    // Needed in full mode because no annotations repository exists below the root's origin folder
    // then. Git picks the longest matching prefix, so this whole address beats the host rule.
    add("url." + shared_annotations_->url() + ".insteadOf", "https://github.com/Ketho/vscode-wow-api.git");
  }
  // Git by default refuses the file transport for clones it starts itself, such as submodules, and
  // the rewritten addresses use that transport.
  add("protocol.file.allow", "always");
  // Written after the last add() call, since git ignores pairs numbered at or above the count: 2
  // with small annotations, 3 with the full set.
  env["GIT_CONFIG_COUNT"] = std::to_string(count);
  return env;
}

}  // namespace orvane::stand_ins
