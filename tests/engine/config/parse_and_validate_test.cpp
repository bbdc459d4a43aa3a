// Validation of .orvanerc.json files: rejection messages with their ranges
// and lines, reported problems, conversion into settings, file reading.
#include "engine/config/report/parse_and_validate.hpp"

#include <gtest/gtest.h>

#include "support/markers.hpp"
#include "support/temp_dir.hpp"

namespace orvane::engine::config {
namespace {

using syntax::TextRange;

// Takes the text directly, so no file is needed. The root still matters: relative library and
// plugin entries are resolved against it, which is why expected paths below start with /proj.
ConfigLoaded validate(std::string text, const std::filesystem::path& root = "/proj") {
  return parse_and_validate_text(root, root / ".orvanerc.json", std::move(text));
}

// The text with its two "<|>" markers removed, and the range between them.
struct Marked {
  std::string text;
  TextRange range;
};
// Turns "{} <|>x<|>" into the text "{} x" and the range 3 to 4. Two adjacent markers give an empty
// range at that offset. EXPECT_EQ doesn't stop the function, but at() throws when a marker is
// absent, so a badly written case fails instead of reading past the marks.
Marked marked(std::string_view with_markers) {
  auto m = test::extract_markers(with_markers);
  EXPECT_EQ(m.marks.size(), 2u) << with_markers;
  return Marked{m.text, TextRange{m.marks.at(0), m.marks.at(1)}};
}

TEST(ParseAndValidate, RejectedFilesNameTheirPlace) {
  struct Case {
    const char* text;  // markers around the expected range
    const char* message;
    std::uint32_t line;
  };
  // Ranges count bytes: the two-byte "\xC3\xA9" after "{} " is marked as 3 to 5. A wrong type
  // deeper in the file gets its setting path in front of the message, as in "flavors[1]: ", while
  // one at the top level gets none. For a bad escape the range covers the character after the
  // backslash, not the backslash.
  const Case cases[] = {
      {"<|><|>", "EOF while parsing a value", 1},
      {"<|>// settings<|>\n{}", "comments aren't allowed: .orvanerc.json is plain JSON", 1},
      {"{\n  \"ignore\": [\"a\"] <|>/* old\n  */<|>\n}", "comments aren't allowed: .orvanerc.json is plain JSON", 2},
      {"{\"ignore\": [\"a\"<|>,<|>]}", "trailing comma", 1},
      {"{\"ignore\": [\"a\"<|>,<|>\n\n   ]}", "trailing comma", 1},
      {"{} <|>x<|>", "trailing characters", 1},
      {"{\"hint\": {\"enable\": <|>\"on\"<|>}}", "hint.enable: invalid type: string \"on\", expected a boolean", 1},
      {"{\n\"editor\": <|>[]<|>}", "editor: invalid length 0, expected struct RawEditorConfig with 1 element", 2},
      {"<|>null<|>", "invalid type: null, expected struct RawConfig", 1},
      {"<|>[]<|>", "invalid length 0, expected struct RawConfig with 14 elements", 1},
      {"{\"framexml\": <|>[1]<|>}", "framexml: invalid type: sequence, expected a boolean", 1},
      {"{\"hint\": <|>[true]<|>}", "hint: invalid length 1, expected struct RawHintConfig with 7 elements", 1},
      {"{\"hint\": null, <|>\"hint\"<|>: {}}", "duplicate field `hint`", 1},
      {"{\"flavors\": [\"retail\", <|>7<|>]}", "flavors[1]: invalid type: integer `7`, expected a string", 1},
      {"{\"x\": \"caf\xC3\xA9\\<|>q<|>\"}", "invalid escape", 1},
      {"{} <|>\xC3\xA9<|>", "trailing characters", 1},
      {"\r\n\r\n{\r<|><|>\n", "EOF while parsing an object", 3},
  };
  for (const auto& c : cases) {
    Marked m = marked(c.text);
    ConfigLoaded out = validate(m.text);
    // Stops the test here when no error was recorded, since the checks below dereference it.
    ASSERT_TRUE(out.report.load_error.has_value()) << c.text;
    EXPECT_FALSE(out.settings.has_value());
    EXPECT_EQ(out.report.load_error->message, c.message) << c.text;
    EXPECT_EQ(out.report.load_error->range, m.range) << c.text << " got " << syntax::to_debug_string(out.report.load_error->range);
    EXPECT_EQ(line_of_offset(m.text, out.report.load_error->range.start), c.line) << c.text;
    // A rejected file reports its load error alone: problems and code references stay empty even
    // if some were met before the error.
    EXPECT_TRUE(out.report.problems.empty());
    EXPECT_TRUE(out.report.code_references.empty());
  }
}

TEST(ParseAndValidate, HostileInputIsRejectedCleanly) {
  // Nesting this deep would exhaust the stack of a reader that recursed once per bracket without a
  // limit. The garbage string needs its explicit length: without it the leading null byte would
  // end the string at once. The length 15 covers the 14 written bytes and the literal's own
  // terminator.
  const std::string inputs[] = {
      std::string(300000, '['),
      "{\"$schema\": " + std::string(300000, '{'),
      "{\"a\": " + std::string(300000, '[') + std::string(300000, ']') + ", \"Hint\": 1, \"ignore\": 5}",
      std::string("\x00\x01\xFF\xFE garbage \x80", 15),
      "{\"ignore\": [\"" + std::string(1 << 20, 'a') + "\"], \"hint\": {\"enable\": 3}}",
  };
  for (const auto& text : inputs) {
    ConfigLoaded out = validate(text);
    ASSERT_TRUE(out.report.load_error.has_value());
    // The end may equal the size, because an error at the end of input sits just behind the last
    // byte.
    EXPECT_LE(out.report.load_error->range.end, text.size());
    EXPECT_FALSE(out.report.load_error->message.empty());
  }
  // The value of "$schema" is read under the nesting limit, so the limit is reported before the
  // reader could find out that the brackets are never closed.
  ConfigLoaded deep = validate("{\"$schema\": " + std::string(300000, '['));
  EXPECT_EQ(deep.report.load_error->message, "recursion limit exceeded");
  // Refers to the last input by index, so the order of the array matters. The megabyte string in
  // front of the wrong value must not change the message.
  ConfigLoaded long_value = validate(inputs[4]);
  EXPECT_EQ(long_value.report.load_error->message, "hint.enable: invalid type: integer `3`, expected a boolean");
}

TEST(ParseAndValidate, MutatedFilesNeverBreakTheReport) {
  // Deterministic byte mutations of a realistic file: every outcome must be a
  // report whose ranges stay inside the text.
  const std::string base = R"({
  "$schema": "https://example.invalid/schema.json",
  "ignore": ["build/**", "libs/"],
  "diagnostics": {"disable": ["unused-local"], "severity": {"undefined-global": "error"}},
  "globals": {"read": ["SLASH_*"], "allowSlashCommands": true},
  "hint": [true, false, null, true, null, null, false],
  "flavors": ["retail", "classic"],
  "editor": {"autoInsertEnd": false}
})";
  // Mostly JSON punctuation and pieces of literals and numbers, so that many edits hit the
  // structure and not just the inside of a string.
  const char alphabet[] = "{}[]\",:/*\\ \n\tun0-9e.";
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps modulo 2^32, which is well defined, and with the fixed seed each run
  // produces the same texts. Adding or moving a call to next() changes all the texts that follow.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 3000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // The modulo needs a text that isn't empty, and gives an index below its size.
      const std::size_t at = next() % text.size();
      switch (next() % 3) {
        // The array size includes the terminator; subtracting one keeps a null byte from being
        // picked.
        case 0: text[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
        // Removes one to three bytes; erase stops at the end of the string when fewer are left.
        case 1: text.erase(at, 1 + next() % 3); break;
        // Inserts any byte value, so the text may stop being valid UTF-8.
        default: text.insert(at, 1, static_cast<char>(next() % 256)); break;
      }
      // Erasing could in principle use up the whole text, and the next edit would then take a
      // remainder by zero.
      if (text.empty()) text = "x";
    }
    ConfigLoaded out = validate(text);
    // Ranges are offsets into the text held by the report, which decoding may have made longer or
    // shorter than the bytes passed in. Comparing with text.size() would be the wrong bound.
    const std::size_t size = out.report.text.size();
    if (out.report.load_error) {
      EXPECT_LE(out.report.load_error->range.start, out.report.load_error->range.end);
      EXPECT_LE(out.report.load_error->range.end, size) << text;
      EXPECT_FALSE(out.settings.has_value());
    } else {
      // Either outcome is fine for a mutated file, but settings and a load error exclude each
      // other.
      EXPECT_TRUE(out.settings.has_value());
      for (const auto& p : check_diagnostic_code(out.report, {})) EXPECT_LE(p.range.end, size) << text;
    }
  }
}

// No time is measured here: quadratic work would show only as a very slow run, while the checks
// make sure that the positions are still right at this size.
TEST(ParseAndValidate, LargeAcceptedFilesStayLinear) {
  // Many values deep down, and many unknown keys: positions and problems must
  // not grow with depth times count, nor lookups with count squared.
  std::string text = "{\"deep\": " + std::string(120, '[');
  // Puts 50001 values, counting the one added after the loop, inside 120 nested lists. Work per
  // value that depended on its depth would be multiplied by 120.
  for (int i = 0; i < 50000; ++i) text += "1,";
  text += "1" + std::string(120, ']');
  for (int i = 0; i < 20000; ++i) text += ",\"k" + std::to_string(i) + "\": 0";
  text += ", \"flavors\": [\"nope\"]}";
  ConfigLoaded out = validate(text);
  ASSERT_TRUE(out.settings.has_value());
  // One problem for "deep", 20000 for k0 to k19999 and one for the flavor make 20002. As "deep"
  // takes index 0, k19999 is at index 20000 and the flavor at 20001.
  ASSERT_EQ(out.report.problems.size(), 20002u);
  EXPECT_EQ(out.report.problems[0].message, "unknown setting 'deep'");
  EXPECT_EQ(out.report.problems[20000].message, "unknown setting 'k19999'");
  // The range of an unknown setting covers its key with both quotes.
  EXPECT_EQ(text.substr(out.report.problems[20000].range.start, out.report.problems[20000].range.len()), "\"k19999\"");
  EXPECT_EQ(out.report.problems[20001].message,
            "unknown flavor 'nope' (the flavors are retail, classic, classic_era and forever)");
}

TEST(ParseAndValidate, ProblemsOfAcceptedFiles) {
  // An unknown key is a problem and not an error: the file is still accepted and its settings are
  // available.
  Marked hint = marked("{\"hint\": {<|>\"enabled\"<|>: true}}");
  ConfigLoaded out = validate(hint.text);
  ASSERT_TRUE(out.settings);
  ASSERT_EQ(out.report.problems.size(), 1u);
  EXPECT_EQ(out.report.problems[0], (ConfigProblem{"unknown setting 'hint.enabled'", hint.range}));

  // Keys are case-sensitive, so "Hint" is not "hint". Being unknown, it may be repeated without
  // the duplicate field error that a known key would cause.
  Marked top = marked("{<|>\"Hint\"<|>: {}, \"Hint\": 2}");
  out = validate(top.text);
  ASSERT_EQ(out.report.problems.size(), 2u);  // one per occurrence
  EXPECT_EQ(out.report.problems[0], (ConfigProblem{"unknown setting 'Hint'", top.range}));

  // In the array form values belong to settings by position, so the path names the index instead
  // of a key: eight nulls come first, which puts the object at [8].
  Marked arr = marked("[null,null,null,null,null,null,null,null,{<|>\"enabled\"<|>:true},null,null,null,null,null]");
  out = validate(arr.text);
  ASSERT_EQ(out.report.problems.size(), 1u);
  EXPECT_EQ(out.report.problems[0], (ConfigProblem{"unknown setting '[8].enabled'", arr.range}));

  // For a severity the value is marked, not the diagnostic code in front of it. Severities are
  // compared with their case, so "Error" is as unknown as "warn".
  Marked sev = marked("{\"diagnostics\": {\"severity\": {\"unused-local\": <|>\"warn\"<|>, \"x\": \"Error\"}}}");
  out = validate(sev.text);
  ASSERT_TRUE(out.settings);
  ASSERT_EQ(out.report.problems.size(), 2u);
  EXPECT_EQ(out.report.problems[0],
            (ConfigProblem{"unknown severity 'warn' (the severities are error, warning, info and hint)", sev.range}));
  EXPECT_EQ(out.report.problems[1].message,
            "unknown severity 'Error' (the severities are error, warning, info and hint)");
  // Neither bad severity becomes an override, yet both codes are still recorded as references, so
  // that check_diagnostic_code can examine them later.
  EXPECT_TRUE(out.settings->severity_overrides.empty());
  ASSERT_EQ(out.report.code_references.size(), 2u);
  EXPECT_EQ(out.report.code_references[0].code, "unused-local");
  EXPECT_EQ(sev.text.substr(out.report.code_references[0].range.start, out.report.code_references[0].range.len()),
            "\"unused-local\"");

  Marked fl = marked("{\n\"flavors\": [\"retail\",\n <|>\"tbc\"<|>]}");
  out = validate(fl.text);
  ASSERT_EQ(out.report.problems.size(), 1u);
  EXPECT_EQ(out.report.problems[0],
            (ConfigProblem{"unknown flavor 'tbc' (the flavors are retail, classic, classic_era and forever)", fl.range}));
  EXPECT_EQ(line_of_offset(fl.text, fl.range.start), 3u);
  // The unknown name is dropped and the valid one beside it still counts.
  EXPECT_EQ(out.settings->flavors, core::FlavorSet::retail());
  // A list that is present but empty is taken at its word and selects no flavor.
  EXPECT_EQ(validate("{\"flavors\": []}").settings->flavors, core::FlavorSet::none());
  EXPECT_EQ(validate("{\"flavors\": [\" Mainline \", \"classic_era\"]}").settings->flavors, core::FlavorSet(5));
}

TEST(ParseAndValidate, UnknownDiagnosticCodesAndProblemOrder) {
  const std::string text =
      "{\n"
      "  \"diagnostics\": {\"disable\": [\"unused-local\", \"not-a-code\", \"invisible\", \"syntax\", \"my-plugin\"]},\n"
      "  \"flavors\": [\"tbc\"],\n"
      "  \"diagnostics2\": 1,\n"
      "  \"ignore\": []\n"
      "}";
  ConfigLoaded out = validate(text);
  ASSERT_TRUE(out.settings);
  // An unknown code is kept in the settings all the same; whether it is known is decided only by
  // the separate check below, which needs the plugin codes.
  EXPECT_TRUE(out.settings->disabled_codes.count("not-a-code"));
  const std::vector<std::string> plugin_codes{"my-plugin"};
  // "my-plugin" escapes the report because it is in the list passed here. Code problems are found
  // in this call, after the setting and flavor problems were stored, so the two groups have to be
  // merged by position.
  auto problems = check_diagnostic_code(out.report, plugin_codes);
  std::vector<std::string> messages;
  // Adds the line, so that one comparison checks text, order and place together.
  for (const auto& p : problems) messages.push_back(p.message + " @" + std::to_string(line_of_offset(text, p.range.start)));
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "unknown diagnostic code 'not-a-code' @2",
                          "unknown diagnostic code 'invisible' @2",
                          "unknown diagnostic code 'syntax' @2",
                          "unknown flavor 'tbc' (the flavors are retail, classic, classic_era and forever) @3",
                          "unknown setting 'diagnostics2' @4",
                      }));
  // Problems without a place come first, in the order they were found.
  ConfigReport report;
  // "b" is listed first but has a place, so it moves to the end. "x" and "y" tie, so the sort must
  // keep their original order.
  report.problems = {{"b", TextRange{5, 6}}, {"x", {}}, {"y", {}}};
  auto sorted = check_diagnostic_code(report, {});
  EXPECT_EQ(sorted[0].message, "x");
  EXPECT_EQ(sorted[1].message, "y");
  EXPECT_EQ(sorted[2].message, "b");
}

TEST(ParseAndValidate, ConversionOfPathsAndSwitches) {
  // Library entries are sorted by where they lead once resolved against /proj: "libs/../libs2"
  // ends in /proj/libs2 and is inside, "libs/../../x" ends in /x and is outside.
  ConfigLoaded out = validate(R"({
    "library": ["libs", "../shared", "/sdk", "libs/../libs2", "libs/../../x", "./a/./b"],
    "plugins": ["tools/./check.lua", "/abs//p.lua", "../up.lua"],
    "globals": {"read": ["A", "SLASH_*", "A"], "write": ["B?"]},
    "addon_root": true,
    "codeLens": {"references": false}
  })");
  ASSERT_TRUE(out.settings);
  const RootSettings& s = *out.settings;
  // Inside entries keep the spelling of the file, dots included, whereas outside entries are
  // stored as absolute, resolved paths.
  EXPECT_EQ(s.library_inside, (std::vector<std::string>{"libs", "libs/../libs2", "./a/./b"}));
  EXPECT_EQ(s.library_outside, (std::vector<std::string>{"/shared", "/sdk", "/x"}));
  // Plugin paths keep "..", unlike the outside libraries. Path comparison goes element by element,
  // so it would reject a leftover "." but can't see a doubled slash.
  EXPECT_EQ(s.plugin_paths, (std::vector<std::filesystem::path>{"/proj/tools/check.lua", "/abs/p.lua", "/proj/../up.lua"}));
  // "A" is listed twice and stored once. Names containing "*" or "?" go to the wildcards instead
  // of the exact names.
  EXPECT_EQ(s.read_globals.exact.size(), 1u);
  EXPECT_EQ(s.read_globals.wildcards, (std::vector<std::string>{"SLASH_*"}));
  EXPECT_EQ(s.write_globals.wildcards, (std::vector<std::string>{"B?"}));
  EXPECT_TRUE(s.addon_root);
  EXPECT_EQ(s.code_lens_references, Tristate::False);
  // A switch that isn't written stays Unset, which remains distinct from an explicit false.
  EXPECT_EQ(s.code_lens_enable, Tristate::Unset);
  EXPECT_EQ(s.hint_enable, Tristate::Unset);
  EXPECT_FALSE(validate(R"({"addonRoot": false})").settings->addon_root);
  EXPECT_FALSE(validate("{}").settings->addon_root);
}

TEST(ParseAndValidate, ReadsFilesFromDisk) {
  test::TempDir dir;
  // The folder exists but holds no configuration file yet, which is its own outcome and not an
  // error.
  EXPECT_TRUE(std::holds_alternative<ConfigMissing>(parse_and_validate(dir.path())));

  const auto bom = dir.path() / "bom";
  dir.write("bom/.orvanerc.json", "\xEF\xBB\xBF{\"flavors\": [\"x\"]}");
  auto outcome = parse_and_validate(bom);
  ASSERT_TRUE(std::holds_alternative<ConfigLoaded>(outcome));
  const auto& loaded = std::get<ConfigLoaded>(outcome);
  ASSERT_EQ(loaded.report.problems.size(), 1u);
  // The opening quote of "x" is at offset 13 once the three bytes of the byte-order mark are left
  // out; counting them would give 16.
  EXPECT_EQ(loaded.report.problems[0].range, (TextRange{13, 16}));  // offsets into the decoded text
  EXPECT_EQ(loaded.report.path, bom / ".orvanerc.json");

  // UTF-16 little-endian with its byte-order mark reads like UTF-8.
  std::string utf16 = "\xFF\xFE";
  // For ASCII characters the UTF-16 unit is the character itself followed by a zero byte, low byte
  // first.
  for (char c : std::string("{\"flavors\": [\"x\"]}")) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  dir.write("u16/.orvanerc.json", utf16);
  auto u16 = parse_and_validate(dir.path() / "u16");
  ASSERT_TRUE(std::holds_alternative<ConfigLoaded>(u16));
  // In the file the opening quote is at byte 28: two for the mark and two for each of the 13
  // characters before it. The range still says 13, as it refers to the decoded text.
  EXPECT_EQ(std::get<ConfigLoaded>(u16).report.problems.at(0).range, (TextRange{13, 16}));

  // A folder bearing the file's name exists, so the outcome has to be unreadable and not missing.
  std::filesystem::create_directories(dir.path() / "folder" / ".orvanerc.json");
  auto folder = parse_and_validate(dir.path() / "folder");
  ASSERT_TRUE(std::holds_alternative<ConfigUnreadable>(folder));
  EXPECT_EQ(std::get<ConfigUnreadable>(folder).message, "it is not a regular file");
}

}  // namespace
}  // namespace orvane::engine::config
