// Shared LSP records: workspace edits and the name inside an undefined-global message.
#include <gtest/gtest.h>

#include "server/lsp/handlers/record_conversions.hpp"

namespace orvane::server::lsp {
namespace {

TEST(RecordConversions, UndefinedGlobalNameReadsBetweenTheQuotes) {
  struct Case {
    std::string message;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {"undefined global 'x'", "x"},
      {"undefined global ''", ""},
      {"undefined global 'it's'", "it's"},
      {"undefined global '", std::nullopt},
      {"undefined global x", std::nullopt},
      {"undefined global 'x", std::nullopt},
      {"implicit global creation 'x'", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(undefined_global_name(c.message), c.name) << c.message;
}

TEST(RecordConversions, WorkspaceEditKeepsTheEditOrderUnderItsUri) {
  const TextEdit a{Range{{2, 0}, {2, 1}}, "a"}, b{Range{{0, 0}, {0, 0}}, "b"};
  EXPECT_EQ(build_workspace_edit("file:///x.lua", {a, b}),
            (nlohmann::json{{"changes", {{"file:///x.lua", nlohmann::json::array({a, b})}}}}));
  EXPECT_EQ(build_workspace_edit("file:///x.lua", {}), (nlohmann::json{{"changes", nlohmann::json::object()}}));
}

}  // namespace
}  // namespace orvane::server::lsp
