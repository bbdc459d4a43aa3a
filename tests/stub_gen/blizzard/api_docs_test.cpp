// Reading the generated API documentation folder into the model, with its secret marks.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "stub_gen/blizzard/api_docs.hpp"
#include "support/temp_dir.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Relative on purpose: the tests join it to a temporary root, which is the folder that
// parse_blizzard_api_docs takes.
const fs::path kApiDocsFolder = "Interface/AddOns/Blizzard_APIDocumentationGenerated";

// Holds one function, one event, one structure and one enumeration. The line breaks after
// "Functions =" and the other headers matter, since the reader finds a section by that layout.
const char* const kExampleSystem = R"(local ExampleSystem =
{
	Name = "ExampleSystem",
	Type = "System",
	Namespace = "C_ExampleSystem",

	Functions =
	{
		{
			Name = "GetExampleName",
			Type = "Function",

			Arguments =
			{
				{ Name = "exampleID", Type = "number", Nilable = false },
			},

			Returns =
			{
				{ Name = "info", Type = "ExampleInfo", Nilable = true },
			},
		},
	},

	Events =
	{
		{
			Name = "ExampleEvent",
			Type = "Event",
			LiteralName = "EXAMPLE_EVENT",
		},
	},

	Tables =
	{
		{
			Name = "ExampleKind",
			Type = "Enumeration",
			Fields =
			{
				{ Name = "First", Type = "ExampleKind", EnumValue = 0 },
			},
		},
		{
			Name = "ExampleInfo",
			Type = "Structure",
			Fields =
			{
				{ Name = "label", Type = "cstring", Nilable = false },
			},
		},
	},
};

APIDocumentation:AddDocumentationTable(ExampleSystem);
)";

// Runs the full folder reader on a single file, so a test sees the same file selection and section
// search as a real run.
ApiDocs parse_single_doc_file(const std::string& text, const char* file = "ExampleDocumentation.lua") {
  TempDir dir;
  dir.write(kApiDocsFolder / file, text);
  return parse_blizzard_api_docs(dir.path());
}

// The patterns are compiled at the first call and then shared by the tests that call the inner
// readers directly.
const ApiDocPatterns& doc_reading_patterns() {
  static const ApiDocPatterns compiled = compile_api_doc_patterns();
  return compiled;
}

TEST(ApiDocs, WorkedExampleSystemFile) {
  // The capture has to start before the parse, since the summary is written to stderr while the
  // folder is read. GetCapturedStderr also ends the capture.
  testing::internal::CaptureStderr();
  ApiDocs docs = parse_single_doc_file(kExampleSystem);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("  Parsed Blizzard API docs: 1 functions, 1 events, 1 structures, 0 script objects, 0 "
                     "predicates"),
            std::string::npos)
      << log;

  ASSERT_EQ(docs.functions.size(), 1u);
  const ApiFunction& function = docs.functions[0];
  EXPECT_EQ(function.Namespace, "C_ExampleSystem");
  EXPECT_EQ(function.Name, "GetExampleName");
  ASSERT_EQ(function.Arguments.size(), 1u);
  EXPECT_EQ(function.Arguments[0].Name, "exampleID");
  EXPECT_EQ(function.Arguments[0].Type, "number");
  EXPECT_FALSE(function.Arguments[0].Nilable);
  ASSERT_EQ(function.Returns.size(), 1u);
  EXPECT_EQ(function.Returns[0].Type, "ExampleInfo");
  EXPECT_TRUE(function.Returns[0].Nilable);
  EXPECT_FALSE(function.MayReturnNothing);
  // The entry has no key that speaks of secrets, so the flag list stays empty.
  EXPECT_TRUE(function.secret.flags.empty());

  ASSERT_EQ(docs.events.size(), 1u);
  EXPECT_EQ(docs.events[0].LiteralName, "EXAMPLE_EVENT");
  EXPECT_TRUE(docs.events[0].Payload.empty());

  // The Tables section has two records, but the Enumeration is not taken as a structure.
  ASSERT_EQ(docs.structures.size(), 1u);
  EXPECT_EQ(docs.structures[0].Name, "ExampleInfo");
  ASSERT_EQ(docs.structures[0].Fields.size(), 1u);
  EXPECT_EQ(docs.structures[0].Fields[0].Type, "cstring");
  EXPECT_TRUE(docs.script_objects.empty());
}

TEST(ApiDocs, MissingFolderWarnsOnceAndGivesNothing) {
  TempDir dir;
  testing::internal::CaptureStderr();
  ApiDocs docs = parse_blizzard_api_docs(dir.path());
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Blizzard_APIDocumentationGenerated not found at " + (dir.path() / kApiDocsFolder).string()),
            std::string::npos);
  // Without the folder the reader stops after the warning, so the summary line with its counts
  // must not appear either.
  EXPECT_EQ(log.find("Parsed Blizzard API docs"), std::string::npos);
  EXPECT_TRUE(docs.functions.empty() && docs.events.empty() && docs.structures.empty() &&
              docs.script_objects.empty() && docs.predicates.empty());
}

TEST(ApiDocs, OnlyDirectLuaFilesInByteOrderAreRead) {
  TempDir dir;
  // Builds a file with one function whose name tells which file it came from, so the list of names
  // at the end shows both the selection and the order.
  auto system = [](const char* name) {
    return std::string("local S =\n{\n\tFunctions =\n\t{\n\t\t{\n\t\t\tName = \"") + name +
           "\",\n\t\t\tType = \"Function\",\n\t\t},\n\t},\n};\n";
  };
  // B.lua and b.lua need a file system that tells case apart. Byte order puts "B" (0x42) before
  // "b" (0x62), although b.lua is written first here.
  dir.write(kApiDocsFolder / "b.lua", system("FromB"));
  dir.write(kApiDocsFolder / "B.lua", system("FromUpperB"));
  // The extension is compared exactly, so .LUA is passed over. The next two are left out because
  // one ends in .bak and the other lies in a subfolder.
  dir.write(kApiDocsFolder / "a.LUA", system("FromUpperExtension"));
  dir.write(kApiDocsFolder / "c.lua.bak", system("FromBackup"));
  dir.write(kApiDocsFolder / "sub/d.lua", system("FromSubFolder"));
  // The bytes FF FE can't occur in UTF-8. The file is dropped as a whole, although the Lua text
  // behind them would be readable.
  dir.write(kApiDocsFolder / "e.lua", "\xff\xfe" + system("FromBadUtf8"));
  ApiDocs docs = parse_blizzard_api_docs(dir.path());
  std::vector<std::string> names;
  for (const ApiFunction& f : docs.functions) names.push_back(f.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"FromUpperB", "FromB"}));
}

// In a file typed ScriptObject the functions become methods of that object and do not join the
// global list. Its events are ignored, while its predicates are still collected.
TEST(ApiDocs, ScriptObjectFiles) {
  const char* browser = R"(local SimpleBrowserAPI =
{
	Name = "SimpleBrowserAPI",
	Type = "ScriptObject",

	Functions =
	{
		{
			Name = "DoExample",
			Type = "Function",
		},
	},

	Events =
	{
		{ Name = "E", Type = "Event", LiteralName = "IGNORED_EVENT" },
	},

	Predicates =
	{
		{ Name = "P", Type = "Secret" },
	},
};
)";
  ApiDocs docs = parse_single_doc_file(browser);
  ASSERT_EQ(docs.script_objects.size(), 1u);
  EXPECT_EQ(docs.script_objects[0].Name, "SimpleBrowserAPI");
  ASSERT_EQ(docs.script_objects[0].methods.size(), 1u);
  // A method belongs to its object, so it carries no namespace.
  EXPECT_FALSE(docs.script_objects[0].methods[0].Namespace);
  EXPECT_TRUE(docs.events.empty());
  EXPECT_EQ(docs.predicates.size(), 1u);
  EXPECT_TRUE(docs.functions.empty());

  // The marker without any Name: nothing at all, not even the predicates.
  ApiDocs nameless = parse_single_doc_file("Type = \"ScriptObject\"\n\tPredicates =\n\t{\n\t\t{ Type = \"Secret\" },\n\t},\n");
  EXPECT_TRUE(nameless.script_objects.empty() && nameless.predicates.empty());

  // A record typed ScriptObject anywhere makes the whole file a script object.
  std::string system(kExampleSystem);
  // The 13 characters replaced are "ExampleInfo" with its two quotes. Searching for the text with
  // ", Nilable" behind it picks the return value; the structure of the same name is followed by a
  // line break and stays as it is.
  system.replace(system.find("\"ExampleInfo\", Nilable"), 13, "\"ScriptObject\"");
  ApiDocs turned = parse_single_doc_file(system);
  ASSERT_EQ(turned.script_objects.size(), 1u);
  // The object takes the name of the system, not that of the record whose type was changed.
  EXPECT_EQ(turned.script_objects[0].Name, "ExampleSystem");
  EXPECT_EQ(turned.script_objects[0].methods.size(), 1u);
  EXPECT_TRUE(turned.functions.empty() && turned.structures.empty());
}

// The mark depends on the name of the file, as both files have the same content except for the
// predicate's name.
TEST(ApiDocs, PredicatesFileMarksOnlyItsOwn) {
  TempDir dir;
  const char* predicates = "local P =\n{\n\tPredicates =\n\t{\n\t\t{ Name = \"%s\", Type = \"Secret\" },\n\t},\n};\n";
  char text[200];
  // The template is well under 200 bytes, so neither name is cut short.
  std::snprintf(text, sizeof text, predicates, "InFile");
  dir.write(kApiDocsFolder / "SecretPredicatesDocumentation.lua", text);
  std::snprintf(text, sizeof text, predicates, "Elsewhere");
  dir.write(kApiDocsFolder / "Other.lua", text);
  ApiDocs docs = parse_blizzard_api_docs(dir.path());
  ASSERT_EQ(docs.predicates.size(), 2u);
  // "Other.lua" sorts before "SecretPredicatesDocumentation.lua", so its predicate comes first
  // although it was written second.
  EXPECT_EQ(docs.predicates[0].Name, "Elsewhere");
  EXPECT_FALSE(docs.predicates[0].from_predicates_file);
  EXPECT_TRUE(docs.predicates[1].from_predicates_file);
}

TEST(ApiDocs, EntriesAndRecordsThatAreSkipped) {
  // Each part breaks one rule: an entry of the wrong type, a header without its blank, fields with
  // Documentation ahead of Nilable, an event without LiteralName and a structure that never
  // closes. The valid neighbours must survive, and the open end must not make the reader fail.
  const char* text = R"(local S =
{
	Namespace = "C_S",
	Functions =
	{
		{
			Name = "NotAFunction",
			Type = "Event",
		},
		{
			Name = "Kept",
			Type = "Function",
			MayReturnNothing = true,
			Arguments=
			{
				{ Name = "a", Type = "table", InnerType = "number", Nilable = false },
				{ Name = "noNilable", Type = "number" },
				{ Name = "docFirst", Type = "number", Documentation = { "has text" }, Nilable = true },
			},
			Returns =
			{
				{ Name = "r", Type = "number", Documentation = { "x" }, Nilable = false },
				{ Name = "ok", Type = "bool", Nilable = false },
			},
		},
	},
	Events =
	{
		{ Name = "NoLiteral", Type = "Event" },
	},
	Tables =
	{
		{ Name = "Unclosed", Type = "Structure", Fields = {
)";
  ApiDocs docs = parse_single_doc_file(text);
  ASSERT_EQ(docs.functions.size(), 1u);
  const ApiFunction& kept = docs.functions[0];
  EXPECT_EQ(kept.Name, "Kept");
  EXPECT_TRUE(kept.MayReturnNothing);
  EXPECT_TRUE(kept.Arguments.empty()) << "a header without the blank before '=' is not found";
  // Only "ok" is read. In "r" the Documentation list stands between Type and Nilable, and such a
  // record is not taken as a field.
  ASSERT_EQ(kept.Returns.size(), 1u);
  EXPECT_EQ(kept.Returns[0].Name, "ok");
  EXPECT_TRUE(docs.events.empty());
  EXPECT_TRUE(docs.structures.empty());

  // Calls the field reader directly, since the Arguments header in the file above is not found. An
  // InnerType between Type and Nilable is accepted, but "b" has no Nilable and is left out.
  std::string entry = "{\n\t\t\tArguments =\n\t\t\t{\n\t\t\t\t{ Name = \"a\", Type = \"table\", InnerType = \"number\", "
                      "Nilable = false },\n\t\t\t\t{ Name = \"b\", Type = \"number\" },\n\t\t\t},\n}";
  std::vector<ApiField> fields = parse_doc_fields(doc_reading_patterns(), entry, "Arguments");
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].Type, "table");
  EXPECT_EQ(fields[0].InnerType, "number");
  EXPECT_FALSE(fields[0].Nilable);
}

// "Events = {" is not seen as the start of a section, because its brace is not on the next line.
// "G" is typed Function so that it passes the type check of the list it lands in; with Type
// "Event" it would be skipped, as NotAFunction is above.
TEST(ApiDocs, HeaderWithItsBraceOnTheSameLineFallsIntoTheSectionBefore) {
  const char* text = "local S =\n{\n\tFunctions =\n\t{\n\t\t{ Name = \"F\", Type = \"Function\" },\n\t},\n"
                     "\tEvents = {\n\t\t{ Name = \"G\", Type = \"Function\" },\n\t},\n};\n";
  ApiDocs docs = parse_single_doc_file(text);
  // The second list sits at depth 1 again after the first closes, so its entry joins Functions.
  std::vector<std::string> names;
  for (const ApiFunction& f : docs.functions) names.push_back(f.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"F", "G"}));
}

TEST(ApiDocs, SplitDocEntriesCountsEveryBraceAndDropsAnOpenEntry) {
  // An entry runs from a brace that lifts the depth from 1 to 2 up to the one that brings it back
  // to 1. Quotes are not respected: the quoted brace ends the second entry early, the next one
  // then takes the depth to 0, and {c} only moves between 0 and 1, so it is no entry.
  EXPECT_EQ(split_doc_entries("{ {a} {b \"}\" } {c} }"), (std::vector<std::string_view>{"{a}", "{b \"}"}));
  // The stray first brace counts as -1, so it takes two openers to reach depth 1. {x} is then
  // complete, while "{open" never comes back to 1 and is dropped.
  EXPECT_EQ(split_doc_entries("} { { {x} {open"), (std::vector<std::string_view>{"{x}"}));
  // A deep nest and an unbalanced tail: a loop, no recursion, and nothing read past the end.
  std::string deep(5000, '{');
  deep += std::string(5000, '}');
  // The outermost brace is the list itself, so the other 4999 pairs form a single entry.
  EXPECT_EQ(split_doc_entries(deep).size(), 1u);
}

TEST(ApiDocs, CrLfLineEndsReadTheSame) {
  std::string crlf;
  // Puts a carriage return before each line feed, which turns the worked example into a file with
  // Windows line ends. The section headers span a line break, so they are what this could upset.
  for (char c : std::string(kExampleSystem)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ApiDocs docs = parse_single_doc_file(crlf);
  EXPECT_EQ(docs.functions.size(), 1u);
  EXPECT_EQ(docs.events.size(), 1u);
  EXPECT_EQ(docs.structures.size(), 1u);
}

TEST(ApiDocs, DocTypeToLua) {
  // "bool" is put among the enums on purpose: the built-in mapping must win and give "boolean",
  // not "Enum.bool".
  const std::set<std::string> enums{"ExampleKind", "bool"};
  struct Case {
    const char* type;
    std::optional<std::string> inner;
    // A pointer, so that each row can choose its set. With the empty one, ExampleKind is not known
    // as an enum and keeps its bare name.
    const std::set<std::string>* enums;
    const char* lua;
  };
  const std::set<std::string> none;
  const Case cases[] = {
      {"cstring", std::nullopt, &enums, "string"},
      {"bool", std::nullopt, &enums, "boolean"},
      {"luaIndex", std::nullopt, &enums, "number"},
      {"ExampleKind", std::nullopt, &enums, "Enum.ExampleKind"},
      {"ExampleKind", std::nullopt, &none, "ExampleKind"},
      {"table", "cstring", &enums, "string[]"},
      {"table", "ExampleKind", &enums, "Enum.ExampleKind[]"},
      {"table", "table", &enums, "table[]"},
      {"table", std::nullopt, &enums, "table"},
      {"ExampleInfo", std::nullopt, &enums, "ExampleInfo"},
  };
  for (const Case& c : cases) EXPECT_EQ(doc_type_to_lua(c.type, c.inner, *c.enums), c.lua) << c.type;
}

TEST(ApiDocSecrets, FieldFlagsNeedTheWholeKeyAndTrue) {
  struct Case {
    const char* record;
    bool never, conditional, value, never_contents, conditional_contents;
  };
  const Case cases[] = {
      {"{ NeverSecretContents = true }", false, false, false, true, false},
      {"{ SecretValue = false }", false, false, false, false, false},
      {"{ IsSecretValue = true }", false, false, false, false, false},
      {"{ SecretValue = trueish }", false, false, true, false, false},
      {"{ SecretValue_x = true }", false, false, false, false, false},
      {"{ _SecretValue = true }", false, false, true, false, false},
      {"{ \u00E9SecretValue = true }", false, false, false, false, false},
      {"{ ConditionalSecret\n=\u00A0true, NeverSecret = true }", true, true, false, false, false},
      {"{ ConditionalSecretContents = true }", false, false, false, false, true},
  };
  for (const Case& c : cases) {
    // A new field for each row, so a flag set by one record can't show up in the next.
    ApiField field;
    read_field_secret_flags(c.record, field);
    EXPECT_EQ(field.NeverSecret, c.never) << c.record;
    EXPECT_EQ(field.ConditionalSecret, c.conditional) << c.record;
    EXPECT_EQ(field.SecretValue, c.value) << c.record;
    EXPECT_EQ(field.NeverSecretContents, c.never_contents) << c.record;
    EXPECT_EQ(field.ConditionalSecretContents, c.conditional_contents) << c.record;
  }
}

TEST(ApiDocSecrets, EntryKeys) {
  // Some keys are repeated with care: SecretArguments has two different values, SecretWhenInCombat
  // appears twice, and the aspect Level comes three times across two lists.
  const char* entry =
      "{\n"
      "\t\t\tName = \"F\",\n"
      "\t\t\tSecretWhenInCombat = true,\n"
      "\t\t\tSecretArguments = \"AllowedWhenUntainted\",\n"
      "\t\t\tSecretArgumentsAddAspect = { Enum.SecretAspect.Name, Enum.SecretAspect.Level },\n"
      "\t\t\tSecretReturnsForAspect = { Enum.SecretAspect.Level, Enum.SecretAspect.Level, Guid },\n"
      "\t\t\tSecretArguments = \"AllowedWhenTainted\",\n"
      "\t\t\tSecretWhenInCombat = true,\n"
      "\t\t\tSecretReturns = false,\n"
      "\t\t\tArguments =\n"
      "\t\t\t{\n"
      "\t\t\t\t{ Name = \"a\", Type = \"number\", Nilable = false, SecretValue = true },\n"
      "\t\t\t\tDeepFlag = true,\n"
      "\t\t\t},\n"
      "}";
  ApiSecretInfo info = parse_secret_info(doc_reading_patterns(), entry);
  // Flags keep their duplicates. "SecretReturns = false" adds none, and neither does anything
  // nested in the Arguments block, such as the SecretValue of its field.
  EXPECT_EQ(info.flags, (std::vector<std::string>{"SecretWhenInCombat", "SecretWhenInCombat"}));
  // Aspects from both lists are merged in order of first appearance, without duplicates. Only the
  // part after the last dot is kept, so Enum.SecretAspect.Level becomes Level and the plain Guid
  // stays.
  EXPECT_EQ(info.aspects, (std::vector<std::string>{"Name", "Level", "Guid"}));
  // The later of the two values wins.
  EXPECT_EQ(info.SecretArguments, "AllowedWhenTainted");
  EXPECT_TRUE(info.adds_aspects);

  // Only SecretArgumentsAddAspect sets adds_aspects. An entry that merely ties its returns to an
  // aspect still lists that aspect.
  ApiSecretInfo returns_only =
      parse_secret_info(doc_reading_patterns(), "{\n\t\t\tSecretReturnsForAspect = { Enum.A.B },\n}");
  EXPECT_FALSE(returns_only.adds_aspects);
  EXPECT_EQ(returns_only.aspects, (std::vector<std::string>{"B"}));
}

// A predicate needs a Name but no Type: the first record is kept with an empty Type, and the last
// one, which has only a Type, is dropped. That leaves four of five.
TEST(ApiDocSecrets, Predicates) {
  const char* body = R"(
	{
		{ Name = "NoType", FailureMode = "ReturnNothing" },
		{ Name = "Documented", Type = "Precondition", Documentation = { "Say \"hi\",", "then \\go\n" } },
		{ Name = "EmptyDoc", Type = "Secret", Documentation = { "" } },
		{ Name = "NotStrings", Type = "Secret", Documentation = { Enum.X } },
		{ Type = "Secret" },
	},
)";
  std::vector<ApiPredicate> predicates;
  parse_doc_predicates(doc_reading_patterns(), body, predicates);
  ASSERT_EQ(predicates.size(), 4u);
  EXPECT_EQ(predicates[0].Type, "");
  EXPECT_EQ(predicates[0].FailureMode, "ReturnNothing");
  EXPECT_FALSE(predicates[0].Documentation);
  EXPECT_EQ(predicates[1].Documentation, "Say \"hi\", then \\gon");
  // An empty string, and a list without any string as in the next check, both count as no
  // documentation.
  EXPECT_FALSE(predicates[2].Documentation);
  EXPECT_FALSE(predicates[3].Documentation);
}

}  // namespace
}  // namespace orvane::stub_gen
