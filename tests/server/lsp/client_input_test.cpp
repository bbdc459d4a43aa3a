// The server end to end against client input that must not be taken at face value.
#include <gtest/gtest.h>

#include "harness_client.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

TEST(ClientInput, NulInAFileUriNamesNoFile) {
  TempDir root;
  root.write("outside.txt", "local x = = 1\n");
  root.write("inside.lua", "local x = = 1\n");
  Client client(Json::object(), root);
  auto pull = [&](const std::string& uri) {
    return client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}})["items"];
  };
  EXPECT_FALSE(pull(root.uri("inside.lua")).empty());
  // The system would read "outside.txt" for this path.
  EXPECT_EQ(pull(root.uri("outside.txt") + "%00.lua"), Json::array());
  client.shutdown();
}

}  // namespace
}  // namespace orvane::server::lsp
