// Configuration problem reports: texts, line numbers, repeats and withdrawals.
#include "server/lsp/config_problems.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "server/lsp/position_encoding.hpp"

namespace orvane::server::lsp {
namespace {

namespace fs = std::filesystem;

class FixedConfig final : public ConfigView {
 public:
  std::vector<ConfigFileReport> files;
  std::set<std::string> disabled_codes_for(const fs::path&) const override { return {}; }
  std::map<std::string, std::uint32_t> severity_overrides_for(const fs::path&) const override { return {}; }
  bool is_excluded_path(const fs::path&) const override { return false; }
  std::vector<fs::path> plugin_paths() const override { return {}; }
  const std::vector<ConfigFileReport>& reports() const override { return files; }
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
  void run(std::vector<ConfigFileReport> files) {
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

ConfigFileReport broken(std::string text, std::uint32_t at, ConfigFallbackKind fallback, fs::path path = "/ws/.orvanerc.json",
                        fs::path enclosing = {}) {
  return {std::move(path), std::move(text), {}, ConfigLoadProblem{"bad value", at, at, fallback, std::move(enclosing)}};
}

TEST(ConfigProblems, LoadFailureShownOnceWithLineAndNote) {
  Fixture f;
  f.run({broken("{\n\n  x\n", 9, ConfigFallbackKind::Defaults)});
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
  f.run({broken("{\n\n  x\n", 9, ConfigFallbackKind::Defaults)});
  sent = f.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "textDocument/publishDiagnostics");
  // Fixed: one empty list, then silence.
  f.run({ConfigFileReport{"/ws/.orvanerc.json", "{}", {}, std::nullopt}});
  sent = f.take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["diagnostics"], Json::array());
  f.run({ConfigFileReport{"/ws/.orvanerc.json", "{}", {}, std::nullopt}});
  EXPECT_TRUE(f.take().empty());
}

TEST(ConfigProblems, NotesAndWithdrawals) {
  Fixture f;
  f.run({broken("", 0, ConfigFallbackKind::EnclosingRoot, "/ws/AddonA/.orvanerc.json", "/ws"),
         ConfigFileReport{"/ws/B/.orvanerc.json", "{}", {{"unknown a", 0, 1}, {"unknown b", 1, 2}}, std::nullopt}});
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

TEST(ConfigProblems, ManyProblemsOnOneLongLineConvertInLinearTime) {
  // 50,000 unknown keys on one 850 KB line, each with characters of two and four bytes.
  constexpr int kKeys = 50000;
  std::string text = "{";
  std::vector<ConfigIssue> problems;
  for (int i = 0; i < kKeys; ++i) {
    const auto at = static_cast<std::uint32_t>(text.size());
    char number[16];
    std::snprintf(number, sizeof number, "%06d", i);
    text += std::string("\"\xC3\xA9\xF0\x9F\x98\x80") + number + "\":0,";
    problems.push_back({"unknown setting", at, at + 14});
  }
  text.back() = '}';
  Fixture f;
  const auto started = std::chrono::steady_clock::now();
  f.run({ConfigFileReport{"/ws/.orvanerc.json", text, std::move(problems), std::nullopt}});
  const auto took = std::chrono::steady_clock::now() - started;
  // Converting each from its line start takes half a minute; linear work, about a second
  // of building the lists on a slow allocator.
  EXPECT_LT(took, std::chrono::seconds(10));

  auto sent = f.take();
  ASSERT_EQ(sent.size(), 1u);
  const auto& list = sent[0].params["diagnostics"];
  ASSERT_EQ(list.size(), static_cast<std::size_t>(kKeys));
  const bool utf8 = utf8_positions();
  for (int i : {0, 1, 777, kKeys - 1}) {
    SCOPED_TRACE(i);
    // Each key is 17 bytes or 14 UTF-16 units with its ":0,"; the quoted key 14 bytes or 11 units.
    const int start = 1 + (utf8 ? 17 : 14) * i;
    EXPECT_EQ(list[i]["range"]["start"], (Json{{"line", 0}, {"character", start}}));
    EXPECT_EQ(list[i]["range"]["end"], (Json{{"line", 0}, {"character", start + (utf8 ? 14 : 11)}}));
  }
}

}  // namespace
}  // namespace orvane::server::lsp
