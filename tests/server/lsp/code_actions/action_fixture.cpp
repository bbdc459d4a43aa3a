// Code actions over a Lua fixture analysed by the server's own pipeline.
#include "action_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "server/lsp/line_table.hpp"
#include "syntax/parser.hpp"

namespace orvane::server::lsp::code_actions::testing {

Json ActionFixture::of_code(std::string_view code) const {
  Json out = Json::array();
  for (const Json& d : diagnostics)
    if (d["code"] == code) out.push_back(d);
  return out;
}

// EXPECT_FALSE records the failure but does not stop, so the empty case needs its own return;
// indexing an empty constant array would be undefined.
Json ActionFixture::first(std::string_view code) const {
  const Json all = of_code(code);
  EXPECT_FALSE(all.empty()) << "no " << code << " diagnostic in:\n" << diagnostics.dump(1);
  return all.empty() ? Json::object() : all[0];
}

Json ActionFixture::actions(const Json& context, Range range, const ConfigFileContext* config,
                            bool with_analysis) const {
  // Callers may pass one diagnostic or a whole list; a lone object becomes a list of one. Without
  // analysis, the tree and file go in as null, while the text and diagnostics stay the same.
  const Json list = context.is_array() ? context : Json::array({context});
  return code_actions_for_range(kFixtureUri, text, range, list, with_analysis ? analysis->tree.get() : nullptr,
                                with_analysis ? analysis->file.get() : nullptr, config, false);
}

Range ActionFixture::range_of(std::string_view marker, int nth) const {
  std::size_t at = text.find(marker);
  // nth counts from zero, and each search resumes one byte after the last match, so overlapping
  // matches count: "aa" in "aaa" is found at 0 and, for nth 1, at 1.
  for (int i = 0; i < nth && at != std::string::npos; ++i) at = text.find(marker, at + 1);
  EXPECT_NE(at, std::string::npos) << "no " << marker;
  if (at == std::string::npos) return {};
  const LineTable lines(text);
  // The last argument must agree with the one in analyse_for_actions and apply_action, or offsets
  // and positions would not convert back to each other.
  return offsets_to_range(text, lines, at, at + marker.size(), false);
}

ActionFixture analyse_for_actions(std::string text, const workspace::StoreRef& store) {
  ActionFixture f;
  f.text = std::move(text);
  f.analysis = make_pipeline_analyzer()->analyze(std::filesystem::path("/addon/fixture.lua"), f.text, nullptr, store,
                                                 AnalysisPlugins{});
  // Built from f.text because the parameter has been moved from by now. The diagnostics' offsets
  // refer to this same text.
  const LineTable lines(f.text);
  for (const auto& d : f.analysis->diagnostics) {
    f.diagnostics.push_back(Json{{"range", offsets_to_range(f.text, lines, d.start, d.end, false)},
                                 {"severity", d.severity},
                                 {"code", std::string(d.code)},
                                 {"source", "orvane_ls"},
                                 {"message", d.message}});
  }
  return f;
}

// Carries no "severity", unlike the diagnostics that come from the analysis.
Json hand_diagnostic(std::string code, std::string message, Range range, std::string source) {
  return Json{{"range", range}, {"code", std::move(code)}, {"source", std::move(source)}, {"message", std::move(message)}};
}

std::vector<std::string> titles(const Json& actions) {
  std::vector<std::string> out;
  for (const Json& a : actions) out.push_back(a["title"].get<std::string>());
  return out;
}

std::vector<std::string> fix_titles(const Json& actions) {
  std::vector<std::string> out;
  for (const Json& a : actions) {
    const std::string title = a["title"];
    // Suppressions and fix-all actions are recognised by how their titles begin, so rewording
    // those titles would make them show up here as ordinary fixes.
    if (a["kind"] == "quickfix" && !title.starts_with("Disable `") && !title.starts_with("Fix all '")) {
      out.push_back(title);
    }
  }
  return out;
}

void expect_fix(const FixCase& c, const workspace::StoreRef& store) {
  SCOPED_TRACE(c.name);
  const auto f = analyse_for_actions(c.text, store);
  const Json of_code = f.of_code(c.code);
  // nth counts from zero, so nth 1 needs two diagnostics. The assertion leaves this function
  // before the index below could run past the end, but the calling test goes on.
  ASSERT_GT(of_code.size(), static_cast<std::size_t>(c.nth)) << f.diagnostics.dump(1);
  const Json actions = f.actions(of_code[c.nth]);
  EXPECT_EQ(fix_titles(actions), c.titles);
  // An empty title list states that no fix is offered, and there is then nothing to apply.
  // Otherwise only the first title's edit is checked against the expected text.
  if (c.titles.empty()) return;
  const std::string fixed = apply_action(f.text, action_titled(actions, c.titles[0]));
  EXPECT_EQ(fixed, c.fixed);
  // The fixture may start out with syntax errors, so the fix is held to adding none, not to
  // leaving none.
  EXPECT_LE(syntax::parser::parse(fixed).errors().size(), f.analysis->tree->errors().size()) << fixed;
}

Json action_titled(const Json& actions, std::string_view title) {
  for (const Json& a : actions)
    if (a["title"] == title) return a;
  // The failure does not stop the test. The empty object returned has no "edit", so apply_action
  // hands the text back unchanged.
  ADD_FAILURE() << "no action " << title << " among " << ::testing::PrintToString(titles(actions));
  return Json::object();
}

std::string apply_action(std::string_view text, const Json& action, const std::string& uri) {
  std::string out(text);
  // An action without an edit, or with edits for other URIs only, leaves the text as it was.
  if (!action.contains("edit")) return out;
  const Json& changes = action["edit"]["changes"];
  if (!changes.contains(uri)) return out;
  struct Span {
    std::uint32_t start, end;
    std::string text;
  };
  std::vector<Span> spans;
  for (const Json& e : changes[uri]) {
    const auto range = range_from_json(e["range"]);
    EXPECT_TRUE(range);
    if (!range) continue;
    // Offsets are taken from the original text, never from the copy being edited, since all ranges
    // of one edit refer to the document before any change.
    spans.push_back({position_to_offset(text, range->start, false), position_to_offset(text, range->end, false),
                     e["newText"].get<std::string>()});
  }
  // Later edits first, so earlier offsets stay right; of edits at one place the last goes in
  // first, so the texts end up in their order.
  std::reverse(spans.begin(), spans.end());
  // The sort must be stable to keep the reversed order among equal starts. Inserting "a" then "b"
  // at 5 becomes b, a here; b goes in first, a lands before it, and the text reads "ab".
  std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.start > b.start; });
  // An insertion has equal start and end and replaces nothing. Working from the back only holds
  // for spans that do not overlap.
  for (const auto& s : spans) out.replace(s.start, s.end - s.start, s.text);
  return out;
}

// Stricter than the check in expect_fix: a single syntax error is enough to fail.
bool parses_cleanly(const std::string& text) { return syntax::parser::parse(text).errors().empty(); }

}  // namespace orvane::server::lsp::code_actions::testing
