// Protocol diagnostics: order, filters, directives, severities, tags and related items.
#include "server/lsp/protocol_diagnostics.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "server/lsp/uri.hpp"
#include "support/temp_dir.hpp"

namespace orvane::server::lsp {
namespace {

using engine::annotations::DiagnosticDirective;
using engine::diagnostic_codes::Diagnostic;
using engine::diagnostic_codes::RelatedInfo;

// Checks how syntax errors, analysis findings and plug-in findings become one list of protocol
// records, in that order. Each test fills an Inputs value and calls run(), or passes the same
// parts with a limit. Configuration and directives drop records, and overrides change severities.
// Since every line of the sample text has ten bytes, expected positions can be worked out from the
// offsets by hand.
constexpr std::string_view kUri = "file:///w/a.lua";
// Ten lines of ten bytes each ("line N...\n").
const std::string kText = [] {
  std::string t;
  for (int i = 0; i < 10; ++i) t += fmt::format("line {}...\n", i);
  return t;
}();

std::uint64_t at_line(int line) { return static_cast<std::uint64_t>(line) * 10; }

// The span covers the word "line" at the start of the given line, columns 0 to 4.
Diagnostic diag(std::string_view code, int line, std::uint32_t severity = 2) {
  Diagnostic d;
  d.message = fmt::format("{} here", code);
  d.code = code;
  d.start = at_line(line);
  d.end = at_line(line) + 4;
  d.severity = severity;
  return d;
}

// Takes the kind first for readable calls, while the record itself is filled in the order codes,
// line, kind.
DiagnosticDirective directive(std::uint8_t kind, std::uint32_t line, std::vector<std::string> codes = {}) {
  return DiagnosticDirective{std::move(codes), line, kind};
}

// Owns everything a conversion needs, so the addresses of disabled and overrides that run() passes
// stay valid throughout the call.
struct Inputs {
  std::vector<syntax::SyntaxError> parse;
  std::vector<Diagnostic> diags;
  std::vector<PluginDiagnostic> plugins;
  std::vector<DiagnosticDirective> directives;
  std::set<std::string> disabled;
  std::map<std::string, std::uint32_t> overrides;

  std::vector<ProtocolDiagnostic> run() const {
    return to_protocol_diagnostics(
        {kUri, kText, parse, diags, plugins, directives, &disabled, &overrides});
  }
};

std::vector<std::string> messages(const std::vector<ProtocolDiagnostic>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.message);
  return out;
}

TEST(ProtocolDiagnostics, OrderAndRecordShape) {
  Inputs in;
  in.parse = {{"p1", 0, 2, false}, {"limit", 0, 1, true}, {"p2", 12, 14, false}, {"p3", 30, 31, false}};
  in.diags = {diag("unused-local", 4), diag("undefined-global", 5)};
  in.plugins = {{"my-check", "plugin says", at_line(6), at_line(6) + 2, 3}};
  auto out = in.run();
  EXPECT_EQ(messages(out), (std::vector<std::string>{"p1", "p2", "p3", "unused-local here",
                                                     "undefined-global here", "plugin says"}));
  // A syntax error's record has severity 1 and no "code" member at all.
  EXPECT_EQ(nlohmann::json(out[1]), nlohmann::json::parse(R"({
    "range": {"start": {"line": 1, "character": 2}, "end": {"line": 1, "character": 4}},
    "severity": 1, "source": "orvane_ls", "message": "p2"})"));
  EXPECT_EQ(nlohmann::json(out[3]), nlohmann::json::parse(R"({
    "range": {"start": {"line": 4, "character": 0}, "end": {"line": 4, "character": 4}},
    "severity": 2, "code": "unused-local", "source": "orvane_ls", "message": "unused-local here",
    "tags": [1]})"));
  EXPECT_EQ(out[5].severity, 3u);
  // An empty tag list is left out of the JSON rather than written as an empty array.
  EXPECT_FALSE(nlohmann::json(out[5]).contains("tags"));
}

// In the protocol, tag 1 means unnecessary code and 2 means deprecated. Unreachable code gets
// neither.
TEST(ProtocolDiagnostics, Tags) {
  Inputs in;
  in.diags = {diag("deprecated", 0), diag("unused-vararg", 0), diag("unused-function", 0),
              diag("unreachable-code", 0)};
  auto out = in.run();
  EXPECT_EQ(out[0].tags, std::vector<int>{2});
  EXPECT_EQ(out[1].tags, std::vector<int>{1});
  EXPECT_EQ(out[2].tags, std::vector<int>{1});
  EXPECT_TRUE(out[3].tags.empty());
}

TEST(ProtocolDiagnostics, ConfigurationFilters) {
  Inputs in;
  in.parse = {{"syntax problem", 0, 1, false}};
  in.diags = {diag("undefined-global", 1), diag("unused-local", 2, 2)};
  // Start and end are equal here, and the empty span is still reported.
  in.plugins = {{"my-check", "plugin", at_line(3), at_line(3), 2}};
  // "syntax" in the configuration does not silence parse problems; disabled wins over
  // an override; overrides apply to plug-in codes too.
  in.disabled = {"syntax", "undefined-global"};
  in.overrides = {{"undefined-global", 1}, {"unused-local", 4}, {"my-check", 1}};
  auto out = in.run();
  // The size and order are asserted because the next lines index into the list.
  ASSERT_EQ(messages(out), (std::vector<std::string>{"syntax problem", "unused-local here", "plugin"}));
  EXPECT_EQ(out[1].severity, 4u);
  EXPECT_EQ(out[2].severity, 1u);
}

TEST(ProtocolDiagnostics, DisableWithoutCodesSilencesEverythingBelowIt) {
  Inputs in;
  in.parse = {{"syntax problem", 12, 13, false}};
  in.diags = {diag("unused-local", 3)};
  in.directives = {directive(engine::annotations::DIRECTIVE_DISABLE, 0)};
  EXPECT_TRUE(in.run().empty());
}

TEST(ProtocolDiagnostics, ALimitKeepsTheFirstRecordsAndCountsTheOthersThatPassTheFilters) {
  Inputs in;
  in.parse = {{"p1", 0, 2, false}};
  in.diags = {diag("unused-local", 1), diag("undefined-global", 2), diag("unused-local", 3), diag("unused-local", 4)};
  in.plugins = {{"my-check", "plugin says", at_line(6), at_line(6) + 2, 3}};
  in.disabled = {"undefined-global"};
  in.directives = {directive(engine::annotations::DIRECTIVE_DISABLE_LINE, 4)};
  // Reuses the containers of the Inputs value, which must stay alive and unchanged while these
  // inputs are in use.
  const DocumentDiagnosticInputs inputs{kUri, kText, in.parse, in.diags, in.plugins, in.directives, &in.disabled,
                                        &in.overrides};
  const CappedDiagnostics capped = to_protocol_diagnostics(inputs, 2);
  EXPECT_EQ(messages(capped.records), (std::vector<std::string>{"p1", "unused-local here"}));
  // Line 3's finding and the plug-in's; the disabled code and the silenced line are not counted.
  EXPECT_EQ(capped.left_out, 2u);
  // A limit equal to the number of passing records leaves nothing out.
  EXPECT_EQ(to_protocol_diagnostics(inputs, 4).left_out, 0u);
  EXPECT_EQ(to_protocol_diagnostics(inputs, 4).records, in.run());
}

TEST(ProtocolDiagnostics, RelatedInformation) {
  test::TempDir dir;
  // The first line takes 8 bytes and the emoji bytes 8 to 11, so "y" is byte 12.
  const auto other = dir.write("other.lua", "local x\n\xF0\x9F\x98\x80y = 1\n");
  Inputs in;
  Diagnostic d = diag("redefined-local", 2);
  d.related = {RelatedInfo{"first here", std::nullopt, at_line(1), at_line(1) + 2},
               RelatedInfo{"missing", dir.path() / "nope.lua", 0, 1},
               RelatedInfo{"in other", other, 12, 13}};
  Diagnostic lonely = diag("unused-local", 3);
  // Its only related item points to a file that does not exist. The finding itself must remain,
  // with no related list in its JSON.
  lonely.related = {RelatedInfo{"gone", dir.path() / "nope.lua", 0, 1}};
  in.diags = {d, lonely};
  auto out = in.run();
  ASSERT_EQ(out.size(), 2u);
  // Three items went in: the one whose file is missing is dropped and the others keep their order.
  ASSERT_EQ(out[0].related.size(), 2u);
  // An item without a path refers to the document itself and gets its URI.
  EXPECT_EQ(out[0].related[0], (ProtocolRelatedInfo{std::string(kUri), Range{{1, 0}, {1, 2}}, "first here"}));
  EXPECT_EQ(out[0].related[1].uri, *path_to_file_uri(other.string()));
  // Converted in the other file's text: the emoji is two UTF-16 units.
  EXPECT_EQ(out[0].related[1].range, (Range{{1, 2}, {1, 3}}));
  EXPECT_FALSE(nlohmann::json(out[1]).contains("relatedInformation"));
}

}  // namespace
}  // namespace orvane::server::lsp
