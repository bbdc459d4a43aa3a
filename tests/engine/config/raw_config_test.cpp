// Reading .orvanerc.json records: field kinds, both record forms, unknown
// keys, duplicates, and the reader's error texts and places.
#include "engine/config/report/raw_config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orvane::engine::config {
namespace {

// One reading together with the unknown keys reported while it ran.
struct Read {
  RawConfigReading reading;
  std::vector<std::string> unknown;  // formatted paths
};

// Unknown keys aren't part of the reading: the reader hands each one to the callback as it meets
// it, so the list keeps the order of the text. Each path is formatted right inside the callback.
Read read(std::string_view text) {
  Read r;
  r.reading = read_raw_config(text, [&](const ReaderPathLink& link) {
    r.unknown.push_back(format_setting_path(setting_path_from_reader_path(link)));
  });
  return r;
}

struct ErrorCase {
  const char* text;
  const char* message;
};

TEST(RawConfigReader, ErrorTexts) {
  // The reader's own messages carry no setting path; "invalid type: integer `3`" under severity
  // doesn't say where it was. Both spellings of a key are one field, so using both is a duplicate,
  // and a null counts as the first use. 18446744073709551616 is 2^64, one more than 64 bits can
  // hold, so it is read as floating point. 1e400 is out of range, but 1e-400 passes and the error
  // falls on the next key.
  const ErrorCase cases[] = {
      {R"({"addonRoot": true, "addon_root": false})", "duplicate field `addonRoot`"},
      {R"({"addon_root": true, "addonRoot": false})", "duplicate field `addonRoot`"},
      {R"({"hint": null, "hint": {}})", "duplicate field `hint`"},
      {R"({"hint": true})", "invalid type: boolean `true`, expected struct RawHintConfig"},
      {R"({"flavors": "retail"})", "invalid type: string \"retail\", expected a sequence"},
      {R"({"flavors": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"framexml": "yes"})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"framexml": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"framexml": -12})", "invalid type: integer `-12`, expected a boolean"},
      {R"({"framexml": 1.5})", "invalid type: floating point `1.5`, expected a boolean"},
      {R"({"framexml": 1e2})", "invalid type: floating point `100.0`, expected a boolean"},
      {R"({"framexml": 18446744073709551616})", "invalid type: floating point `18446744073709552000.0`, expected a boolean"},
      {R"({"framexml": {}})", "invalid type: map, expected a boolean"},
      {R"({"framexml": [true]})", "invalid type: sequence, expected a boolean"},
      {R"({"framexml": "a\"b\\c\n"})", R"(invalid type: string "a\"b\\c\n", expected a boolean)"},
      {R"({"diagnostics": {"severity": {"x": 3}}})", "invalid type: integer `3`, expected a string"},
      {R"({"diagnostics": {"severity": []}})", "invalid type: sequence, expected a map"},
      {"[]", "invalid length 0, expected struct RawConfig with 14 elements"},
      {R"({"editor": []})", "invalid length 0, expected struct RawEditorConfig with 1 element"},
      {R"({"hint": [true]})", "invalid length 1, expected struct RawHintConfig with 7 elements"},
      {R"({"diagnostics": [null, null, {"a": 1}]})", "invalid type: integer `1`, expected a string"},
      {R"({"globals": [null, null, null, null, null]})", "trailing characters"},
      {R"({"globals": [null, null, null, null,]})", "trailing comma"},
      {R"({"unknown": [1, 2,]})", "trailing comma"},
      {R"({"ignore": ["a",]})", "trailing comma"},
      {R"({"ignore": ["a"],})", "trailing comma"},
      {"null", "invalid type: null, expected struct RawConfig"},
      {"\"s\"", "invalid type: string \"s\", expected struct RawConfig"},
      {"", "EOF while parsing a value"},
      {"{", "EOF while parsing an object"},
      {"{} x", "trailing characters"},
      {R"({"a" 1})", "expected `:`"},
      {R"({1: 2})", "key must be a string"},
      {R"({"ignore": ["a" "b"]})", "expected `,` or `]`"},
      {R"({"ignore": ["a"] "x": 1})", "expected `,` or `}`"},
      {R"({"framexml": tru})", "expected ident"},
      {R"({"x": 01})", "invalid number"},
      {R"({"x": 1.})", "invalid number"},
      {R"({"x": -})", "invalid number"},
      {R"({"$schema": [1e400]})", "number out of range"},
      {R"({"$schema": 1e-400, "framexml": -0.0})", "invalid type: floating point `-0.0`, expected a boolean"},
      {R"({"framexml": 0.000125})", "invalid type: floating point `0.000125`, expected a boolean"},
      {R"({"x": "abc)", "EOF while parsing a string"},
      {"{\"x\": \"a\tb\"}", "control character (\\u0000-\\u001F) found while parsing a string"},
      {R"({"x": "\q"})", "invalid escape"},
      {R"({"x": "\u12G4"})", "invalid escape"},
      {R"({"x": "\ud83d"})", "lone leading surrogate in hex escape"},
      {R"({"x": "\ud83d\u0041"})", "lone leading surrogate in hex escape"},
      {R"({"x": "\ude00"})", "lone trailing surrogate in hex escape"},
      {R"({"x": 'a'})", "expected value"},
      {"// comment\n{}", "expected value"},
  };
  for (const auto& c : cases) {
    Read r = read(c.text);
    // The message is read through the optional next, so the test has to stop when no error was
    // recorded.
    ASSERT_TRUE(r.reading.error.has_value()) << c.text;
    EXPECT_EQ(r.reading.error->message, c.message) << c.text;
    // A reading holds either an error or a configuration, never a half-filled one beside the
    // error.
    EXPECT_FALSE(r.reading.config.has_value());
  }
}

TEST(RawConfigReader, ErrorPlaces) {
  struct Place {
    const char* text;
    std::uint32_t line, column;
    // True when the JSON is well formed so far but doesn't fit the settings, such as a wrong type
    // or a repeated key; false for syntax errors.
    bool data;
  };
  const Place cases[] = {
      {"", 1, 0, false},
      {"{} x", 1, 4, false},
      {"{\n\"framexml\": \"yes\"\n}", 2, 17, true},   // at the closing quote
      {"{\"editor\": []}", 1, 13, true},              // after the closing bracket
      {"{\"framexml\": [1]}", 1, 13, true},          // just before the bracket
      {"{\"hint\": null,\n \"hint\": 2}", 2, 7, true},   // the repeated key's closing quote
      {"{\n", 2, 0, false},
  };
  for (const auto& c : cases) {
    Read r = read(c.text);
    ASSERT_TRUE(r.reading.error) << c.text;
    EXPECT_EQ(r.reading.error->line, c.line) << c.text;
    EXPECT_EQ(r.reading.error->column, c.column) << c.text;
    EXPECT_EQ(r.reading.error->data_error, c.data) << c.text;
  }
  EXPECT_EQ(read("{} x").reading.error->display(), "trailing characters at line 1 column 4");
}

TEST(RawConfigReader, EmptyFormsSetNothing) {
  // The array form needs one entry for each of the 14 positions, and a null leaves its field unset
  // just as an absent key does.
  for (const char* text : {"{}", " [null,null,null,null,null,null,null,null,null,null,null,null,null,null] \n"}) {
    Read r = read(text);
    ASSERT_TRUE(r.reading.config) << text;
    const RawConfig& c = *r.reading.config;
    // Tests whether the optionals hold something, not what they hold, so even a stored false or an
    // empty list would fail here.
    EXPECT_FALSE(c.ignore || c.library || c.diagnostics || c.framexml || c.globals || c.flavors || c.inference ||
                 c.hint || c.code_lens || c.completion || c.addon_root || c.plugins || c.editor);
    EXPECT_TRUE(r.unknown.empty());
  }
}

TEST(RawConfigReader, FieldsAliasesAndArrayForms) {
  // Mixes both spellings and both record forms in one text. In the array form, values go to fields
  // by position, so the order of the fields is part of the format. The nested "$schema" value is
  // accepted and leads to no unknown keys.
  Read r = read(R"({
    "$schema": {"any": [1, 2.5, "x", null, {"deep": [[]]}]},
    "ignore": ["build/**"], "library": [],
    "diagnostics": {"disable": ["a"], "enable": [], "severity": {"x": "hint", "x": "error"}},
    "framexml": false,
    "globals": {"read": ["A"], "allow_slash_commands": true, "allowBindingGlobals": false},
    "inference": {"backward_param_types": false, "correlatedReturnOverloads": true, "implicit_protected_prefix": null},
    "hint": [true, false, null, true, null, null, false],
    "codeLens": [true, false, true, false],
    "completion": {"snippets": false},
    "addon_root": true,
    "plugins": ["p.lua"],
    "editor": [false]
  })");
  ASSERT_TRUE(r.reading.config) << r.reading.error->display();
  const RawConfig& c = *r.reading.config;
  EXPECT_EQ(c.ignore, StringList{"build/**"});
  // An absent list would not compare equal to an empty one, so this shows that "library": [] is
  // kept as given.
  EXPECT_EQ(c.library, StringList{});
  // "severity" is a map with free keys: a repeated key overwrites the earlier value instead of
  // being a duplicate field error, so "error" replaces "hint".
  EXPECT_EQ(c.diagnostics->severity->at("x"), "error");
  EXPECT_EQ(c.diagnostics->enable, StringList{});
  // An unset optional isn't equal to false either, so these comparisons also prove that the value
  // was present.
  EXPECT_EQ(c.framexml, false);
  EXPECT_EQ(c.globals->allow_slash_commands, true);
  EXPECT_EQ(c.globals->allow_binding_globals, false);
  EXPECT_FALSE(c.globals->write.has_value());
  EXPECT_EQ(c.inference->backward_param_types, false);
  EXPECT_EQ(c.inference->correlated_return_overloads, true);
  // An explicit null leaves the field unset instead of making it false.
  EXPECT_FALSE(c.inference->implicit_protected_prefix.has_value());
  EXPECT_EQ(c.hint->enable, true);
  EXPECT_EQ(c.hint->parameter_names, false);
  // The same holds for a null inside the array form: its position is used up, its field stays
  // unset.
  EXPECT_FALSE(c.hint->variable_types.has_value());
  EXPECT_EQ(c.hint->chained_return_types, false);
  EXPECT_EQ(c.code_lens->enable, true);
  EXPECT_EQ(c.code_lens->references, false);
  EXPECT_EQ(c.code_lens->implementations, true);
  EXPECT_EQ(c.code_lens->overrides, false);
  EXPECT_EQ(c.completion->snippets, false);
  EXPECT_EQ(c.addon_root, true);
  EXPECT_EQ(c.editor->auto_insert_end, false);
  EXPECT_TRUE(r.unknown.empty());
}

TEST(RawConfigReader, UnknownKeysInTextOrder) {
  // An unknown value is skipped whole: "unknown" is reported once and the keys nested in it
  // aren't. Known records are entered, so their unknown keys come with the full path.
  Read r = read(R"({"Hint": 1, "hint": {"enabled": true, "callSnippets": 1}, "codeLens": {"code_lens": 0},
                   "unknown": {"nested": {"deeper": [1, {"x": 2}]}}})");
  ASSERT_TRUE(r.reading.config) << r.reading.error->display();
  EXPECT_EQ(r.unknown, (std::vector<std::string>{"Hint", "hint.enabled", "hint.callSnippets",
                                                 "codeLens.code_lens", "unknown"}));
  // The near miss "enabled" is only reported; it doesn't set enable.
  EXPECT_FALSE(r.reading.config->hint->enable.has_value());

  // For a record in array form the path starts with the position in brackets, as no key is written
  // in the text.
  Read arr = read(R"([null, null, null, {"x": 1}, null, null, null, null, {"enabled": 1}, null, null, null, null, null])");
  ASSERT_TRUE(arr.reading.config);
  EXPECT_EQ(arr.unknown, (std::vector<std::string>{"[3].x", "[8].enabled"}));
}

TEST(RawConfigReader, StringEscapesDecode) {
  Read r = read(R"({"ignore": ["a\/b", "\u00e9\ud83d\ude00", "tab\there"]})");
  ASSERT_TRUE(r.reading.config);
  EXPECT_EQ(*r.reading.config->ignore, (StringList{"a/b", "\xC3\xA9\xF0\x9F\x98\x80", "tab\there"}));
}

TEST(RawConfigReader, NestingLimitAppliesToSchemaButNotToSkippedValues) {
  // Builds balanced lists, so that only the depth can be at fault.
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // The top-level object counts: 127 levels in all are fine, 128 are not.
  EXPECT_TRUE(read("{\"$schema\": " + nested(126) + "}").reading.config);
  // 127 lists and the enclosing object make 128 levels, the first depth to be refused.
  Read deep = read("{\"$schema\": " + nested(127) + "}");
  ASSERT_TRUE(deep.reading.error);
  EXPECT_EQ(deep.reading.error->message, "recursion limit exceeded");

  // An unknown value is skipped without a nesting limit, so the skipping must not use stack for
  // each level.
  EXPECT_TRUE(read("{\"skipped\": " + nested(100000) + "}").reading.config);
  // The first position of the array form belongs to a known field, so the limit applies there as
  // well.
  Read open = read("[" + std::string(200000, '['));
  ASSERT_TRUE(open.reading.error);
  EXPECT_EQ(open.reading.error->message, "recursion limit exceeded");
  // Under an unknown key the same run of brackets reaches the end of the text, and the error is
  // the unclosed list instead of the depth.
  Read unclosed = read("{\"x\": " + std::string(200000, '['));
  ASSERT_TRUE(unclosed.reading.error);
  EXPECT_EQ(unclosed.reading.error->message, "EOF while parsing a list");
}

}  // namespace
}  // namespace orvane::engine::config
