// The diagnostics one file shows the editor are capped, and the log says how many there were.
#include <gtest/gtest.h>

#include <string>

#include "harness_client.hpp"
#include "server/lsp/analysis_diagnostics.hpp"
#include "support/run_process.hpp"

namespace orvane::server::lsp {
namespace {

using namespace harness;

// The bodies of the framed messages in `out`.
std::vector<Json> messages_of(const std::string& out) {
  // Each pass reads one frame: the number after the 16 characters of "Content-Length: " gives the
  // body's size in bytes, and the body starts just past the blank line's four.
  std::vector<Json> messages;
  std::size_t at = 0;
  while ((at = out.find("Content-Length: ", at)) != std::string::npos) {
    const std::size_t length = std::stoul(out.substr(at + 16));
    const std::size_t body = out.find("\r\n\r\n", at) + 4;
    messages.push_back(Json::parse(out.substr(body, length)));
    // Resumes after the body, so the header's name inside a JSON text is never taken for another
    // frame.
    at = body + length;
  }
  return messages;
}

TEST(DiagnosticCap, AFileWithMoreFindingsThanTheCapPublishesTheFirstAndNotesTheRest) {
  TempDir root;
  // One undefined global on each line.
  std::string text;
  // 250 above the cap, so the count in the log differs from the count published.
  const std::size_t lines = kMaxFileDiagnostics + 250;
  // Each name carries its zero-based line number, which lets the checks below tell which findings
  // were kept.
  for (std::size_t i = 0; i < lines; ++i) text += "missing" + std::to_string(i) + "()\n";
  const std::string uri = root.uri("many.lua");
  test::ProcessOptions options;
  // No `shutdown`: the input's end ends the server after everything before it was handled.
  options.stdin_text =
      framed({{"jsonrpc", "2.0"},
              {"id", 1},
              {"method", "initialize"},
              {"params", {{"processId", nullptr}, {"rootUri", root.uri()}, {"capabilities", Json::object()}}}}) +
      framed({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", Json::object()}}) +
      framed({{"jsonrpc", "2.0"},
              {"method", "textDocument/didOpen"},
              {"params", {{"textDocument", {{"uri", uri}, {"languageId", "lua"}, {"version", 1}, {"text", text}}}}}});
  options.env["ORVANE_LS_LOG"] = std::nullopt;
  const auto r = test::run_orvane_ls({}, options);
  ASSERT_FALSE(r.timed_out);
  const Json* published = nullptr;
  const std::vector<Json> sent = messages_of(r.out);
  for (const Json& m : sent) {
    // A reply has no "method", so the default keeps it from reaching the "params" lookup. The last
    // match wins, and the pointer stays valid only while `sent` is unchanged.
    if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri) published = &m;
  }
  ASSERT_NE(published, nullptr) << r.out;
  const Json& list = (*published)["params"]["diagnostics"];
  ASSERT_EQ(list.size(), kMaxFileDiagnostics);
  EXPECT_EQ(list.front()["message"], "undefined global 'missing0'");
  // Finding i sits on zero-based line i, so this and the check of missing0 show that the front of
  // the list was kept.
  EXPECT_EQ(list.back()["range"]["start"]["line"], kMaxFileDiagnostics - 1);
  // The note gives the count before the cut, cap + 250, not the length of the published list.
  const std::string note = uri + ": " + std::to_string(lines) + " diagnostics, only the first " +
                           std::to_string(kMaxFileDiagnostics) + " are shown";
  EXPECT_NE(r.err.find(note), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orvane::server::lsp
