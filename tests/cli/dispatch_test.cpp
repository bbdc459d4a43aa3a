// Launch test, version request and making directory arguments absolute.
#include "cli/dispatch.hpp"

#include <gtest/gtest.h>

#include "cli/entry.hpp"

namespace {

using namespace orvane::cli;
namespace fs = std::filesystem;

TEST(Dispatch, LaunchTest) {
  struct Case {
    std::vector<std::string> args;
    bool server;
  };
  const std::vector<Case> cases = {
      {{"orvane_ls"}, true},
      {{}, true},
      {{"orvane_ls", "--stdio"}, true},
      {{"orvane_ls", "-"}, true},
      {{"orvane_ls", "-V"}, true},
      {{"orvane_ls", "--helpx"}, true},
      {{"orvane_ls", "-h"}, false},
      {{"orvane_ls", "--help"}, false},
      {{"orvane_ls", ""}, false},
      {{"orvane_ls", "check", "--stdio"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_lsp_launch(c.args), c.server) << (c.args.size() > 1 ? c.args[1] : "<none>");
  }
}

TEST(Dispatch, VersionRequestIsExactlyTheWord) {
  EXPECT_TRUE(is_version_request({"orvane_ls", "check", "x", "--version"}));
  EXPECT_TRUE(is_version_request({"--version"}));
  EXPECT_FALSE(is_version_request({"orvane_ls", "--Version"}));
  EXPECT_FALSE(is_version_request({"orvane_ls", "--versions"}));
  EXPECT_FALSE(is_version_request({"orvane_ls", "--version=1"}));
}

TEST(Dispatch, AbsoluteOrGiven) {
  const fs::path cwd = fs::current_path();
  EXPECT_EQ(absolute_or_given("."), cwd);
  EXPECT_EQ(absolute_or_given("a/./b/../c"), cwd / "a" / "c");
  EXPECT_EQ(absolute_or_given("a/"), cwd / "a");
  EXPECT_EQ(absolute_or_given("/x/y/../z"), fs::path("/x/z"));
  EXPECT_EQ(absolute_or_given("/"), fs::path("/"));
  EXPECT_EQ(absolute_or_given(""), fs::path(""));
}

}  // namespace
