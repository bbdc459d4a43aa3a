// Deep chains of files reading each other, and a stop inside a nested writer's analysis:
// no stack overflow, the reader goes on, and nothing is left on the thread.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/cross_file/thread_context_checks.hpp"
#include "engine/analysis/deferred/deferred_state.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

// Step0 builds a record; every later file returns what the one before returns.
std::vector<LuaSource> chain_of(std::size_t length) {
  std::vector<LuaSource> files;
  files.push_back({"Step0.lua", "function Step0()\n  return { depth = 0, name = \"root\" }\nend\n"});
  for (std::size_t i = 1; i < length; ++i) {
    const std::string n = std::to_string(i);
    const std::string prev = std::to_string(i - 1);
    files.push_back({"Step" + n + ".lua", "function Step" + n + "()\n  return Step" + prev + "()\nend\n"});
  }
  files.push_back({"Reader.lua", "local probe = Step" + std::to_string(length - 1) + "()\nprint(probe)\n"});
  return files;
}

TEST(CrossFileNesting, AFiftyFileChainOfReadersResolvesWithoutOverflow) {
  const ScannedWorkspace ws(chain_of(50));
  std::optional<FileAnalysis> analysis;
  // On a thread of its own, as the server's analysis threads run.
  std::thread runner([&] {
    analysis = analyze_workspace_file(ws.store(), ws.path_of("Reader.lua"));
    expect_thread_context_idle();
  });
  runner.join();
  ASSERT_TRUE(analysis);
  EXPECT_EQ(displayed_type_of(*analysis, "probe"), "{ depth: number, name: string }");
  // Only the writer of the function read; the files behind it are that writer's dependencies.
  EXPECT_EQ(dependency_files_below(*analysis, ws.folder()), std::vector<std::string>{"Step49.lua"});
}

// `Broken` names a store symbol the layer does not have: reading it stops an analysis.
void add_dangling_global(model::PreResolvedGlobals& layer) {
  layer.scope0_symbols.insert_or_assign(model::SymbolName::name("Broken"), model::SymbolIndex::global(1u << 20));
}

TEST(CrossFileNesting, AStopInANestedWriterLeavesTheReaderGoingOn) {
  const ScannedWorkspace ws(
      {
          {"Deep.lua", "function Deep()\n  local b = Broken\n  return 1\nend\n"},
          {"Middle.lua", "function Middle()\n  return Deep()\nend\nfunction Other()\n  return \"x\"\nend\n"},
          {"Reader.lua", "local probe = Middle()\nlocal probe_other = Other()\nprint(probe, probe_other)\n"},
      },
      add_dangling_global);
  ::testing::internal::CaptureStderr();
  const std::optional<FileAnalysis> analysis = analyze_workspace_file(ws.store(), ws.path_of("Reader.lua"));
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(analysis);
  // The failed writer is logged once and remembered; what other writers give still arrives.
  EXPECT_NE(log.find("Internal error analyzing " + ws.path_of("Deep.lua")), std::string::npos) << log;
  EXPECT_TRUE(deferred::deferred_state_of(*ws.store())->is_failed(ws.path_of("Deep.lua")));
  EXPECT_EQ(displayed_type_of(*analysis, "probe_other"), "string");
  expect_thread_context_idle();
}

TEST(CrossFileNesting, AStopInTheReaderItselfUnwindsEverything) {
  const ScannedWorkspace ws(
      {
          {"Writer.lua", "function Make()\n  return { n = 1 }\nend\n"},
          {"Reader.lua", "local probe = Make()\nlocal b = Broken\nprint(probe, b)\n"},
      },
      add_dangling_global);
  EXPECT_ANY_THROW(analyze_workspace_file(ws.store(), ws.path_of("Reader.lua")));
  expect_thread_context_idle();
  // The thread is usable again: the next analysis answers as usual.
  const ScannedWorkspace clean({{"Writer.lua", "function Make()\n  return { n = 1 }\nend\n"},
                                {"Reader.lua", "local probe = Make()\nprint(probe)\n"}});
  const std::optional<FileAnalysis> analysis = analyze_workspace_file(clean.store(), clean.path_of("Reader.lua"));
  ASSERT_TRUE(analysis);
  EXPECT_EQ(displayed_type_of(*analysis, "probe"), "{ n: number }");
  expect_thread_context_idle();
}

}  // namespace
}  // namespace orvane::engine::analysis::cross_file
