// Global functions whose returns depend on each other across files: the rounds of a cyclic
// group start from what each file knows alone, and an unknown value anywhere keeps the
// answer unknown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/analysis/cross_file/scanned_workspace.hpp"
#include "engine/analysis/cross_file/thread_context_checks.hpp"

namespace orvane::engine::analysis::cross_file {
namespace {

constexpr const char* kReader = "local probe = Ping(3)\nprint(probe)\n";

constexpr const char* kPing = R"lua(function Ping(n)
  if n > 0 then
    return Pong(n - 1)
  end
  return 0
end
)lua";

struct CyclicCase {
  const char* what;
  std::vector<LuaSource> files;
  const char* shown;  // the reader's probe
};

std::ostream& operator<<(std::ostream& out, const CyclicCase& c) { return out << c.what; }

const std::vector<CyclicCase> kCyclicCases = {
    // Each file alone gives one member; the second round joins them (in return order),
    // the third agrees.
    {"two files with different returns",
     {{"Ping.lua", kPing},
      {"Pong.lua", "function Pong(n)\n  if n > 0 then\n    return Ping(n - 1)\n  end\n  return \"x\"\nend\n"},
      {"Reader.lua", kReader}},
     "string | number"},
    // A value without a type in the cycle is no withheld answer: it stays unknown.
    {"a cycle one of whose returns is unknown",
     {{"Ping.lua", kPing},
      {"Pong.lua", "function Pong(n)\n  if n > 0 then\n    return Ping(n - 1)\n  end\n  return Missing\nend\n"},
      {"Reader.lua", kReader}},
     "<none>"},
    // No cycle: the writer's function returns what an opaque function of a third file gives.
    // Its discovery harvest, made before that answer existed, must not stand in for it.
    {"an acyclic chain through an opaque writer",
     {{"Opaque.lua", "function Pong() return Missing end\n"},
      {"Ping.lua", kPing},
      {"Reader.lua", kReader}},
     "<none>"},
};

class CyclicReturns : public ::testing::TestWithParam<CyclicCase> {};

TEST_P(CyclicReturns, ReaderSeesTheGroupsSettledReturns) {
  const CyclicCase& c = GetParam();
  const ScannedWorkspace ws(c.files);
  const std::optional<FileAnalysis> analysis = analyze_workspace_file(ws.store(), ws.path_of("Reader.lua"));
  ASSERT_TRUE(analysis);
  EXPECT_EQ(displayed_type_of(*analysis, "probe"), c.shown);
  expect_thread_context_idle();
}

INSTANTIATE_TEST_SUITE_P(Groups, CyclicReturns, ::testing::ValuesIn(kCyclicCases));

}  // namespace
}  // namespace orvane::engine::analysis::cross_file
