// The warm-up's per-file work: editor texts first, scripts skipped, unchanged files reused.
#include <gtest/gtest.h>

#include <map>

#include "server/lsp/seams/background_warm.hpp"
#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

const nlohmann::json kMarker = nlohmann::json::array({{{"message", "from the earlier warm-up"}}});

std::map<std::string, nlohmann::json> run_warm(const WarmSnapshot& snapshot) {
  auto result = make_analyzing_warm_runner(std::chrono::milliseconds(0))->run(snapshot);
  EXPECT_TRUE(result.results);
  std::map<std::string, nlohmann::json> out;
  if (result.results) {
    for (auto& [uri, list] : *result.results) out[uri] = list.to_json();
  }
  return out;
}

TEST(WarmRunner, EditorTextsScriptsAndReuseOfUnchangedFiles) {
  test::TempDir root;
  auto uses_foo = root.write("uses_foo.lua", "local x = {}\nreturn x.Foo\n");
  auto uses_foobar = root.write("uses_foobar.lua", "local v = FooBar\n");
  auto script = root.write("script.lua", "#!/usr/bin/lua\nlocal = 1\n");
  auto open = root.write("open.lua", "local fine = 1\n");
  auto uri = [](const std::filesystem::path& p) { return *path_to_file_uri(p.string()); };

  auto texts = std::make_shared<workspace::OpenTexts>();
  texts->texts[open.string()] = "local = broken\n";
  WarmSnapshot snapshot;
  snapshot.files = {uses_foo, uses_foobar, script, open};
  snapshot.analyzer = make_pipeline_analyzer();
  snapshot.open_texts = texts;

  // A full warm-up analyses every file; the open one with the editor's text.
  auto full = run_warm(snapshot);
  EXPECT_EQ(full.size(), 3u);
  EXPECT_FALSE(full.contains(uri(script)));
  EXPECT_FALSE(full[uri(open)].empty());
  EXPECT_EQ(full[uri(uses_foo)], nlohmann::json::array());

  // After "Foo" changed, only files naming it as a whole identifier are analysed again.
  snapshot.scope = std::set<std::string>{"Foo"};
  snapshot.previous =
      WarmFileResults{{uri(uses_foo), StoredDiagnostics(kMarker)}, {uri(uses_foobar), StoredDiagnostics(kMarker)}};
  auto scoped = run_warm(snapshot);
  EXPECT_EQ(scoped[uri(uses_foo)], nlohmann::json::array());
  EXPECT_EQ(scoped[uri(uses_foobar)], kMarker);
  EXPECT_FALSE(scoped[uri(open)].empty());  // no earlier list to reuse

  // A warm-up whose generation moved on analyses nothing and carries no references.
  auto cell = std::make_shared<std::atomic<std::uint64_t>>(2);
  snapshot.generation_cell = cell;
  snapshot.generation = 1;
  auto stale = make_analyzing_warm_runner(std::chrono::milliseconds(0))->run(snapshot);
  ASSERT_TRUE(stale.results);
  EXPECT_TRUE(stale.results->empty());
  EXPECT_FALSE(stale.crossfile.has_value());
}

}  // namespace
}  // namespace orvane::server::lsp
