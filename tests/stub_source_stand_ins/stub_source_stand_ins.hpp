// The three outside repositories of a regeneration laid out as bare repositories of
// a test's own, under the paths of their built-in addresses, a loopback HTTP server
// answering the downloads, and the environment that points a child's git at them
// (git's own URL rewriting) and its downloads at the server, and keeps every folder
// the command writes inside the test's folder.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "stub_source_stand_ins/git_fixture_repo.hpp"
#include "stub_source_stand_ins/loopback_http_server.hpp"

namespace orvane::stand_ins {

enum class AnnotationsSize {
  // A few hand-made stub files, short of every minimum of a real build, and a small
  // submodule at Annotations/FrameXML (as the real repository has one there).
  Small,
  // The shared annotation set's Core and FrameXML folders.
  Full,
};

// The shared annotation set beside the project (Annotations/Core and Annotations/FrameXML).
std::filesystem::path shared_annotations_dir();

// The full annotations repository, made once per process in a folder of its own
// and shared by every stand-in that asks for it. Throws when the shared set is
// missing, naming the folder.
const GitFixtureRepo& full_annotations_repo();

class StubSourceStandIns {
 public:
  // Lays the repositories out under `root` (which the caller owns and removes).
  StubSourceStandIns(std::filesystem::path root, AnnotationsSize size);

  const std::filesystem::path& root() const { return root_; }
  // The folder ORVANE_LS_REGEN_OUTPUT_DIR names: a copy of the project's stubs/overrides.
  std::filesystem::path output_dir() const { return root_ / "out"; }
  // The cache folder the command keeps its clones in.
  std::filesystem::path clones_dir() const { return root_ / "cache" / "orvane-ls" / "clones"; }
  std::filesystem::path temp_dir() const { return root_ / "tmp"; }

  GitFixtureRepo& annotations() { return *annotations_; }
  GitFixtureRepo& ui_source() { return *ui_source_; }
  GitFixtureRepo& resources() { return *resources_; }
  // The small annotations' submodule (none with the full annotations).
  GitFixtureRepo* annotations_submodule() { return submodule_.get(); }
  const GitFixtureRepo& annotations() const { return *annotations_; }
  const GitFixtureRepo& ui_source() const { return *ui_source_; }
  const GitFixtureRepo& resources() const { return *resources_; }

  // Answers the wiki listing, the game data and the resource files (route_stand_in_http_sources);
  // tests may re-route.
  LoopbackHttpServer& http() { return *http_; }

  // Variables to set (a value) or remove (nothing) for the command's process: the
  // downloads go to http()'s origin, and no proxy variable reaches libcurl.
  std::map<std::string, std::optional<std::string>> child_env() const;

 private:
  std::filesystem::path root_;
  const GitFixtureRepo* shared_annotations_ = nullptr;
  std::unique_ptr<GitFixtureRepo> own_annotations_;
  GitFixtureRepo* annotations_ = nullptr;
  std::unique_ptr<GitFixtureRepo> submodule_;
  std::unique_ptr<GitFixtureRepo> ui_source_;
  std::unique_ptr<GitFixtureRepo> resources_;
  std::unique_ptr<LoopbackHttpServer> http_;
};

}  // namespace orvane::stand_ins
