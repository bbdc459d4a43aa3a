// The command-line grammar: what each command line parses into, help and usage errors.
#include "cli/grammar.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvane::cli;
namespace fs = std::filesystem;

// Puts the program name first, as in a real argument vector, so the tests list only what a user
// types after it.
std::vector<std::string> argv_of(const std::vector<const char*>& args) {
  std::vector<std::string> v = {"orvane_ls"};
  for (const char* a : args) v.emplace_back(a);
  return v;
}

// Returns the record of the expected subcommand, or records a failure and returns an empty T. T
// must therefore be default-constructible, and the caller's own checks still run on the empty
// record.
template <class T>
T parsed_as(const std::vector<const char*>& args) {
  const CliParse p = parse_cli(argv_of(args));
  // ADD_FAILURE doesn't leave the function, so a usage error reports its text here and "wrong
  // variant" below.
  if (const auto* e = std::get_if<UsageError>(&p)) ADD_FAILURE() << "usage error: " << e->text;
  if (std::get_if<HelpRequest>(&p)) ADD_FAILURE() << "help instead of a parse";
  const Cli* cli = std::get_if<Cli>(&p);
  // The order matters: the pointer is null for help and errors, and the command may be empty, so
  // both are tested before it is read.
  if (!cli || !cli->command || !std::holds_alternative<T>(*cli->command)) {
    ADD_FAILURE() << "wrong variant";
    // An ASSERT can't be used here, because it returns void and this function returns a value.
    return T{};
  }
  return std::get<T>(*cli->command);
}

// Gives "" when the line parses or asks for help. A case that expects a message then fails,
// because no part of a message is found in an empty string.
std::string usage_error(const std::vector<const char*>& args) {
  const CliParse p = parse_cli(argv_of(args));
  const auto* e = std::get_if<UsageError>(&p);
  return e ? e->text : std::string();
}

// Gives "" when the result isn't help. Two such results would compare equal, so tests that compare
// help texts also need a check against fixed words.
std::string help_text(const std::vector<const char*>& args) {
  const CliParse p = parse_cli(argv_of(args));
  const auto* h = std::get_if<HelpRequest>(&p);
  return h ? h->text : std::string();
}

TEST(Grammar, CheckSeverityDefaultsAndPlacement) {
  EXPECT_EQ(parsed_as<Check>({"check", "addon"}).severity, SeverityFilter::Warning);
  EXPECT_EQ(parsed_as<Check>({"check", "addon"}).directory, fs::path("addon"));
  // The option may follow or precede the directory, and its value may be a separate argument or
  // joined with "=".
  for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
           {"check", "addon", "--severity", "hint"},
           {"check", "--severity=hint", "addon"},
           {"check", "--severity", "hint", "addon"}}) {
    const Check c = parsed_as<Check>(args);
    EXPECT_EQ(c.severity, SeverityFilter::Hint);
    EXPECT_EQ(c.directory, fs::path("addon"));
  }
}

TEST(Grammar, OtherSubcommandsFillTheirRecords) {
  // The repeatable --class collects its values in the order typed, in both spellings. A second
  // --severity, by contrast, is a usage error.
  const Doc d = parsed_as<Doc>({"doc", "proj", "--out-dir", "out", "--class", "A", "--class=B"});
  EXPECT_EQ(d.project_root, fs::path("proj"));
  EXPECT_EQ(d.out_dir, fs::path("out"));
  EXPECT_EQ(d.class_names, (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(parsed_as<Doc>({"doc", "proj", "--out-dir=out"}).class_names.empty());

  // The flag doesn't end the list of directories: "c" after it still joins "a" and "b".
  const CrossfileTypes c = parsed_as<CrossfileTypes>({"crossfile-types", "a", "--accesses", "b", "c"});
  EXPECT_EQ(c.directories, (std::vector<fs::path>{"a", "b", "c"}));
  EXPECT_TRUE(c.accesses);
  EXPECT_FALSE(parsed_as<CrossfileTypes>({"crossfile-types", "a"}).accesses);

  // The flag takes no value, so the 20 after it goes to rest beside the 10.
  const Evaluate e = parsed_as<Evaluate>({"evaluate", "f.lua", "10", "--with-stubs", "20"});
  EXPECT_EQ(e.file, fs::path("f.lua"));
  EXPECT_EQ(e.rest, (std::vector<std::string>{"10", "20"}));
  EXPECT_TRUE(e.with_stubs);
  const Evaluate alone = parsed_as<Evaluate>({"evaluate", "f.lua"});
  EXPECT_TRUE(alone.rest.empty());
  EXPECT_FALSE(alone.with_stubs);
  // Offsets are checked while parsing but kept as typed: "+7" keeps its sign. 4294967295 is the
  // largest one accepted.
  EXPECT_EQ(parsed_as<Evaluate>({"evaluate", "f.lua", "+7", "4294967295"}).rest,
            (std::vector<std::string>{"+7", "4294967295"}));

  const TestQuery q = parsed_as<TestQuery>({"test-query", "a.lua:3:7", "--scan-dir", "ws"});
  // The location stays one string here; the parser doesn't split it into file, line and column.
  EXPECT_EQ(q.location, "a.lua:3:7");
  EXPECT_FALSE(q.with_stubs);
  // An ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(q.scan_dir.has_value());
  EXPECT_EQ(*q.scan_dir, fs::path("ws"));
  EXPECT_FALSE(parsed_as<TestQuery>({"test-query", "a.lua:1:1", "--with-stubs"}).scan_dir.has_value());

  EXPECT_EQ(parsed_as<Profile>({"profile", "dir"}).directory, fs::path("dir"));
  EXPECT_TRUE(parsed_as<DumpTypes>({"dump-types", "dir", "--with-stubs"}).with_stubs);
  // These two records have no field to compare. The call is the whole check, since parsed_as
  // records a failure for any other result.
  parsed_as<RegenerateStubs>({"regenerate-stubs"});
  parsed_as<DumpStubs>({"dump-stubs"});
  // Paths are kept as typed, bytes that are not UTF-8 included.
  EXPECT_EQ(parsed_as<Check>({"check", "add\xff" "on"}).directory, fs::path("add\xff" "on"));
}

TEST(Grammar, UsageErrors) {
  struct Case {
    std::vector<const char*> args;
    const char* message;  // expected part of the error text
  };
  // Names must match exactly, in case and in full: "Check", "chec" and "--sev" are refused.
  // 4294967296 is one above the highest offset. After "--", "-5" is a value and fails as an
  // offset, while a bare "-3" is read as an option and fails as an unexpected argument.
  const std::vector<Case> cases = {
      {{"bogus"}, "unrecognized subcommand 'bogus'"},
      {{""}, "unrecognized subcommand ''"},
      {{"Check", "x"}, "unrecognized subcommand 'Check'"},
      {{"chec", "x"}, "unrecognized subcommand 'chec'"},
      {{"check"}, "<DIRECTORY>"},
      {{"check", "d", "--severity", "HINT"}, "[possible values: warning, hint]"},
      {{"check", "d", "--severity=error"}, "invalid value 'error' for '--severity <SEVERITY>'"},
      {{"check", "d", "--severity"}, "a value is required for '--severity <SEVERITY>'"},
      {{"check", "d", "--severity", "hint", "--severity", "hint"}, "cannot be used multiple times"},
      {{"check", "d", "e"}, "unexpected argument 'e' found"},
      {{"check", "d", "--sev", "hint"}, "unexpected argument '--sev' found"},
      {{"check", "d", "-V"}, "unexpected argument '-V' found"},
      {{"evaluate", "f.lua", "abc"},
       "error: invalid value 'abc' for '<REST>...': not a byte offset (a whole number from 0 to 4294967295)\n"},
      {{"evaluate", "f.lua", "12", "4294967296"}, "invalid value '4294967296' for '<REST>...'"},
      {{"evaluate", "f.lua", "--", "-5"}, "invalid value '-5' for '<REST>...'"},
      {{"evaluate", "f.lua", "+"}, "invalid value '+' for '<REST>...'"},
      {{"doc", "proj"}, "--out-dir <OUT_DIR>"},
      {{"doc", "proj", "--out-dir"}, "a value is required for '--out-dir <OUT_DIR>'"},
      {{"crossfile-types"}, "<DIRECTORIES>..."},
      {{"crossfile-types", "a", "--accesses", "--accesses"}, "cannot be used multiple times"},
      {{"evaluate", "f.lua", "10", "-3"}, "unexpected argument '-3' found"},
      {{"evaluate", "f.lua", "--with-stubs=true"}, "unexpected value 'true' for '--with-stubs'"},
      {{"regenerate-stubs", "x"}, "unexpected argument 'x' found"},
      {{"dump-stubs", "--with-stubs"}, "unexpected argument '--with-stubs' found"},
      {{"help", "bogus"}, "unrecognized subcommand 'bogus'"},
  };
  for (const auto& c : cases) {
    // Only for the failure message, to show which command line went wrong.
    std::string joined;
    for (const char* a : c.args) joined += std::string(a) + " ";
    const std::string text = usage_error(c.args);
    EXPECT_NE(text.find(c.message), std::string::npos) << joined << "\n" << text;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // without scanning the text.
    EXPECT_EQ(text.rfind("error: ", 0), 0u) << joined;
  }
}

TEST(Grammar, HelpTexts) {
  const std::string root = help_text({"--help"});
  EXPECT_EQ(root, help_text({"-h"}));
  EXPECT_EQ(root, help_text({"help"}));
  // A help flag beside `help` is one more way of asking for the same help.
  for (const std::vector<const char*>& args : std::vector<std::vector<const char*>>{
           {"help", "--help"}, {"help", "-h"}, {"help", "help", "--help"}}) {
    EXPECT_EQ(help_text(args), root) << args[1];
  }
  // Anchors root to real text; the comparisons above would also hold if each call had returned "".
  EXPECT_EQ(root.rfind("Orvane Language Server\n", 0), 0u);
  // Subcommands in declaration order, then help.
  std::size_t last = 0;
  for (const char* name : {"doc", "test-query", "profile", "regenerate-stubs", "dump-types", "crossfile-types",
                           "dump-stubs", "check", "evaluate", "help"}) {
    // The newline, the two spaces and the space after the name match only an entry of the list,
    // not the same word inside a description.
    const std::size_t at = root.find("\n  " + std::string(name) + " ");
    // Must stop here: npos is the largest size, so a missing name would pass the order check below
    // and spoil it for the names that follow.
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }

  // Help comes before the check for required arguments, so no directory is needed, yet giving one
  // changes nothing.
  const std::string check = help_text({"check", "--help"});
  EXPECT_EQ(check, help_text({"help", "check"}));
  EXPECT_EQ(check, help_text({"check", "dir", "-h"}));
  EXPECT_EQ(check, help_text({"help", "check", "--help"}));
  EXPECT_EQ(check, help_text({"help", "-h", "check"}));
  // The one help text compared in full, so it fixes column widths, the wrapping of the exit status
  // and the final newline. Literals without "\n" between them form one line.
  EXPECT_EQ(check,
            "Check all diagnostics across an addon directory\n"
            "\n"
            "Usage: orvane_ls check [OPTIONS] <DIRECTORY>\n"
            "\n"
            "Arguments:\n"
            "  <DIRECTORY>  Directory to check\n"
            "\n"
            "Options:\n"
            "      --severity <SEVERITY>  Minimum severity to report [default: warning] [possible values: warning, "
            "hint]\n"
            "  -h, --help                 Print help\n"
            "\n"
            "Exit status: 1 when any problem is printed (an error or a warning; with --severity hint a hint too,\n"
            "while hidden hints do not count), when a file or folder of the workspace couldn't be read, or when\n"
            "the check fails; 0 otherwise; 2 for a command line that cannot be parsed.\n");

  // For the other subcommands only the usage line and one description are checked, so their layout
  // may change without touching this test.
  const std::string doc = help_text({"help", "doc"});
  EXPECT_NE(doc.find("Usage: orvane_ls doc [OPTIONS] --out-dir <OUT_DIR> <PROJECT_ROOT>"), std::string::npos);
  EXPECT_NE(doc.find("Restrict output to specific class names (repeatable)"), std::string::npos);
  const std::string evaluate = help_text({"evaluate", "--help"});
  EXPECT_NE(evaluate.find("Usage: orvane_ls evaluate [OPTIONS] <FILE> [REST]..."), std::string::npos);
  EXPECT_NE(evaluate.find("Optional trailing byte offset(s) to query hover/def/signature at"), std::string::npos);
}

TEST(Grammar, MessagesRepairArgumentsThatAreNotUtf8) {
  // The byte 0xFF can't occur in UTF-8. The message shows U+FFFD in its place, written below as
  // its three bytes, whereas a path argument keeps the byte.
  const std::string text = usage_error({"check", "d", "--sev\xff"});
  EXPECT_NE(text.find("'--sev\xEF\xBF\xBD'"), std::string::npos) << text;
}

}  // namespace
