// An edit of a file that another writer read: after the edited file is invalidated, readers
// see its new facts, not what the other writer's cached answer made of the old text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

void rewrite(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

TEST(CrossFileInvalidation, AReaderSeesTheEditedFileThroughAnotherWriter) {
  const ScannedWorkspace ws({
      {"Source.lua", "function GetValue()\n  return 1\nend\n"},
      {"Wrapper.lua", "function Wrap()\n  return GetValue()\nend\n"},
      {"Reader.lua", "local probe = Wrap()\nprint(probe)\n"},
  });
  std::optional<FileAnalysis> before = analyze_workspace_file(ws.store(), ws.path_of("Reader.lua"));
  ASSERT_TRUE(before);
  ASSERT_EQ(displayed_type_of(*before, "probe"), "number");

  rewrite(ws.path_of("Source.lua"), "function GetValue()\n  return \"text\"\nend\n");
  deferred::deferred_state_of(*ws.store())->invalidate_file(ws.path_of("Source.lua"));

  std::optional<FileAnalysis> after = analyze_workspace_file(ws.store(), ws.path_of("Reader.lua"));
  ASSERT_TRUE(after);
  EXPECT_EQ(displayed_type_of(*after, "probe"), "string");
}

}  // namespace
}  // namespace orvane::engine::analysis::cross_file
