// Configuration problem reports: texts, line numbers, repeats and withdrawals.
#include "server/lsp/config_problems.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

class FixedConfig final : public workspace::ConfigView {
 public:
  std::vector<workspace::ConfigFileReport> files;
  std::set<std::string> disabled_codes_for(const fs::path&) const override { return {}; }
  std::map<std::string, std::uint32_t> severity_overrides_for(const fs::path&) const override { return {}; }
  bool is_excluded_path(const fs::path&) const override { return false; }
  std::vector<fs::path> plugin_paths() const override { return {}; }
  const std::vector<workspace::ConfigFileReport>& reports() const override { return files; }
};

struct Fixture {
  ServerState state;
  Connection connection;
  platform::Receiver<Message> sent;

  Fixture() {
    auto [tx, rx] = platform::channel<Message>();
    connection.sender = std::move(tx);
    sent = std::move(rx);
    state.roots = {"/ws"};
  }
  void run(std::vector<workspace::ConfigFileReport> files) {
    auto config = std::make_shared<FixedConfig>();
    config->files = std::move(files);
    state.config = config;
    report_config_problems(connection, state);
  }
  std::vector<Notification> take() {
    std::vector<Notification> out;
    while (auto m = sent.try_recv()) out.push_back(std::get<Notification>(*m));
    return out;
  }
};

workspace::ConfigFileReport broken(std::string text, std::uint32_t at, workspace::ConfigFallbackKind fallback, fs::path path = "/ws/.orvanerc.json",
                        fs::path enclosing = {}) {
  return {std::move(path), std::move(text), {}, workspace::ConfigLoadProblem{"bad value", at, at, fallback, std::move(enclosing)}};
}

TEST(ConfigProblems, LoadFailureShownOnceWithLineAndNote) {
  Fixture f;
  f.run({broken("{\n\n  x\n", 9, workspace::ConfigFallbackKind::Defaults)});
  auto sent = f.take();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "textDocument/publishDiagnostics");
  EXPECT_EQ(sent[0].params["diagnostics"][0]["message"],
            "This config couldn't be loaded: bad value. Until it's fixed, files in the workspace use the default "
            "settings.");
  EXPECT_EQ(sent[1].method, "window/showMessage");
  EXPECT_EQ(sent[1].params["message"],
            "orvane_ls couldn't load .orvanerc.json: bad value (line 4). Until it's fixed, files in the workspace "
            "use the default settings.");
  // Same failure again: the diagnostics again, no second window.
  f.run({broken("{\n\n  x\n", 9, workspace::ConfigFallbackKind::Defaults)});
  sent = f.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "textDocument/publishDiagnostics");
  // Fixed: one empty list, then silence.
  f.run({workspace::ConfigFileReport{"/ws/.orvanerc.json", "{}", {}, std::nullopt}});
  sent = f.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["diagnostics"], Json::array());
  f.run({workspace::ConfigFileReport{"/ws/.orvanerc.json", "{}", {}, std::nullopt}});
  EXPECT_TRUE(f.take().empty());
}

TEST(ConfigProblems, NotesAndWithdrawals) {
  Fixture f;
  f.run({broken("", 0, workspace::ConfigFallbackKind::EnclosingRoot, "/ws/AddonA/.orvanerc.json", "/ws"),
         workspace::ConfigFileReport{"/ws/B/.orvanerc.json", "{}", {{"unknown a", 0, 1}, {"unknown b", 1, 2}}, std::nullopt}});
  auto sent = f.take();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].params["message"],
            "orvane_ls couldn't load AddonA/.orvanerc.json: bad value. Until it's fixed, files in AddonA use "
            ".orvanerc.json instead.");
  EXPECT_EQ(sent[2].params["diagnostics"].size(), 2u);
  EXPECT_EQ(sent[2].params["diagnostics"][1]["severity"], 2);
  // Both files leave the set: both lists are withdrawn.
  f.run({});
  sent = f.take();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& n : sent) EXPECT_EQ(n.params["diagnostics"], Json::array());
}

// Reports one problem per key of 20,000 keys of 60 bytes (with characters of two and four
// bytes), `separator` after each; gives the time the report took and its diagnostics.
std::pair<std::chrono::steady_clock::duration, Json> report_many_keys(const std::string& separator) {
  std::string text = "{";
  std::vector<workspace::ConfigIssue> problems;
  for (int i = 0; i < 20000; ++i) {
    const auto at = static_cast<std::uint32_t>(text.size());
    char number[16];
    std::snprintf(number, sizeof number, "%06d", i);
    text += std::string("\"\xC3\xA9\xF0\x9F\x98\x80") + number + std::string(43, 'x') + "\":0" + separator;
    problems.push_back({"unknown setting", at, at + 57});
  }
  text += "\"x\":0}";
  Fixture f;
  const auto started = std::chrono::steady_clock::now();
  f.run({workspace::ConfigFileReport{"/ws/.orvanerc.json", text, std::move(problems), std::nullopt}});
  const auto took = std::chrono::steady_clock::now() - started;
  auto sent = f.take();
  EXPECT_EQ(sent.size(), 1u);
  return {took, sent.empty() ? Json() : sent[0].params["diagnostics"]};
}

TEST(ConfigProblems, ManyProblemsOnOneLongLineCostNoMoreThanOnManyLines) {
  const auto on_many_lines = report_many_keys(",\n").first;
  const auto [on_one_line, list] = report_many_keys(",");
  // Converting each from its line start made the 1.2 MB line take many times longer
  // than the same report with a line per key; now both build the same lists alike.
  EXPECT_LT(on_one_line, 3 * on_many_lines + std::chrono::seconds(1));

  ASSERT_EQ(list.size(), 20000u);
  const bool utf8 = utf8_positions();
  for (int i : {0, 1, 777, 19999}) {
    SCOPED_TRACE(i);
    // A quoted key is 57 bytes or 54 UTF-16 units; 60 bytes or 57 units with its ":0,".
    const int start = 1 + (utf8 ? 60 : 57) * i;
    EXPECT_EQ(list[i]["range"]["start"], (Json{{"line", 0}, {"character", start}}));
    EXPECT_EQ(list[i]["range"]["end"], (Json{{"line", 0}, {"character", start + (utf8 ? 57 : 54)}}));
  }
}

}  // namespace
}  // namespace orvane::server::lsp
