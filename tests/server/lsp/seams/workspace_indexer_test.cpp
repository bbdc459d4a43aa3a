// The default services index the workspace with the workspace indexer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "server/lsp/seams/services.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

template <class Map>
Names relative_keys(const Map& map, const fs::path& base) {
  Names out;
  for (const auto& [path, value] : map) out.push_back(fs::path(path).lexically_relative(base).generic_string());
  return out;
}

TEST(WorkspaceIndexer, TheDefaultServicesUseIt) {
  test::TempDir dir;
  dir.write("a.lua", "GlobalA = 1\n");
  const ServerServices services = default_services();
  const workspace::WorkspaceScan scan = services.indexer->collect_workspace_files({dir.path()});
  const auto build = services.indexer->build_workspace_index(scan, nullptr, {});
  EXPECT_EQ(relative_keys(build.index.globals_by_file, dir.path()), Names{"a.lua"});
}

}  // namespace
}  // namespace orvane::server::lsp
