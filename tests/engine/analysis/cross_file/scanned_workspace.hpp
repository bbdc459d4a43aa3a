// Test helper: a workspace layer built from Lua files the way the workspace builds it (the
// real per-file scans, then the layer over a small stub store), the files on disk in a
// temporary folder so that on-demand analyses read them.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis/analysis_context.hpp"
#include "engine/analysis/model/pre_resolved_globals.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::analysis::cross_file {

struct LuaSource {
  std::string path;  // relative to the workspace folder
  std::string text;
};

// The `.lua` files below `folder`, relative paths in path order.
std::vector<LuaSource> read_lua_folder(const std::filesystem::path& folder);

class ScannedWorkspace {
 public:
  explicit ScannedWorkspace(const std::vector<LuaSource>& files) : ScannedWorkspace(files, {}) {}
  // `adjust` changes the built layer before it is shared.
  ScannedWorkspace(const std::vector<LuaSource>& files, const std::function<void(model::PreResolvedGlobals&)>& adjust);

  // The workspace layer; its cross-file cache lives as long as the layer.
  const model::StoreRef& store() const { return store_; }
  // A copy of the layer, so with an empty cross-file cache of its own.
  model::StoreRef fresh_store() const;
  // A copy whose writer maps are empty: no cross-file question finds a writer.
  model::StoreRef store_without_writers() const;

  std::string path_of(std::string_view relative) const;
  const std::filesystem::path& folder() const { return dir_.path(); }
  const std::vector<std::string>& relative_paths() const { return relative_paths_; }

 private:
  orvane::test::TempDir dir_;
  std::vector<std::string> relative_paths_;
  model::StoreRef store_;
};

// The file at `path` read from disk and analysed through the per-file pipeline against `store`,
// with the settings an on-demand analysis gets. Nothing when the file cannot be read.
std::optional<FileAnalysis> analyze_workspace_file(const model::StoreRef& store, const std::string& path);

// The displayed type text of the value the last local or global `name` of the file holds;
// "<none>" without a type, "<missing>" without such a name.
std::string displayed_type_of(const FileAnalysis& analysis, std::string_view name);

// The file's dependency files as paths relative to `folder`, sorted.
std::vector<std::string> dependency_files_below(const FileAnalysis& analysis, const std::filesystem::path& folder);

}  // namespace orvane::engine::analysis::cross_file
