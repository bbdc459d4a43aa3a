// The subcommands, their arguments and help texts.
#include "cli/grammar.hpp"

#include <cstdio>

#include "platform/process.hpp"

namespace orvane::cli {

// Describes the command line as data, runs parse_args over that description and turns the matches
// into one typed command. command() builds the subcommands, parse_cli passes help and usage
// results through unchanged, and to_command reads matched values back by the same id strings, so
// an id changed in one place must change in the other. parse_cli_or_exit adds the printing and the
// exit status. The offset parser below also serves as the check on the trailing arguments of
// evaluate, so bad ones are refused during parsing.
std::optional<std::uint32_t> parse_byte_offset(std::string_view text) {
  // Only one sign is dropped: "+5" gives 5, "++5" fails on its second sign, and "+" alone is left
  // empty and refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Ten digits reach at most 9999999999, which fits 64 bits, so the sum below cannot overflow and
  // the range test after the loop is exact. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (n > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

namespace {

ArgDef positional(const char* id, const char* value_name, const char* help, bool required = true,
                  bool multiple = false) {
  ArgDef a;
  a.id = id;
  a.kind = ArgKind::Positional;
  a.value_name = value_name;
  a.help = help;
  a.required = required;
  a.multiple = multiple;
  return a;
}

// Sets neither required nor multiple; a caller that needs them changes the returned ArgDef before
// adding it to a command.
ArgDef option(const char* id, const char* long_name, const char* value_name, const char* help) {
  ArgDef a;
  a.id = id;
  a.kind = ArgKind::Option;
  a.long_name = long_name;
  a.value_name = value_name;
  a.help = help;
  return a;
}

ArgDef flag(const char* id, const char* long_name, const char* help) {
  ArgDef a;
  a.id = id;
  a.kind = ArgKind::Flag;
  a.long_name = long_name;
  a.help = help;
  return a;
}

constexpr const char* kWithStubsHelp = "Load precomputed WoW API stubs";

}  // namespace

CommandDef command() {
  CommandDef root;
  root.name = "orvane_ls";
  root.about = "Orvane Language Server";
  root.help_subcommand = true;

  {
    CommandDef c{"doc", "Generate markdown API documentation for a project", {}, {}, false};
    c.args.push_back(positional("project_root", "PROJECT_ROOT", "Project root directory to document"));
    ArgDef out_dir = option("out_dir", "out-dir", "OUT_DIR", "Output directory for the generated markdown");
    // Has to happen before push_back, which stores a copy: a later change to out_dir would not
    // reach the command.
    out_dir.required = true;
    c.args.push_back(out_dir);
    ArgDef cls = option("class", "class", "CLASS", "Restrict output to specific class names (repeatable)");
    cls.multiple = true;
    c.args.push_back(cls);
    root.subcommands.push_back(std::move(c));
  }
  {
    CommandDef c{"test-query", "Run hover/definition/signature/completion/diagnostic queries at a location", {}, {},
                 false};
    c.args.push_back(positional("location", "LOCATION", "Location as FILE:LINE:COL (1-based)"));
    c.args.push_back(flag("with_stubs", "with-stubs", kWithStubsHelp));
    c.args.push_back(
        option("scan_dir", "scan-dir", "SCAN_DIR", "Scan a workspace directory for cross-file resolution"));
    root.subcommands.push_back(std::move(c));
  }
  {
    CommandDef c{"profile", "Profile parse + analysis timings across an addon directory", {}, {}, false};
    c.args.push_back(positional("directory", "DIRECTORY", "Directory to profile"));
    root.subcommands.push_back(std::move(c));
  }
  root.subcommands.push_back(CommandDef{"regenerate-stubs", "Regenerate the precomputed WoW API stub blob", {}, {}, false});
  {
    CommandDef c{"dump-types", "Dump hover types for every Name token in a workspace (baseline diffing)", {}, {},
                 false};
    c.args.push_back(positional("directory", "DIRECTORY", "Directory to analyze"));
    c.args.push_back(flag("with_stubs", "with-stubs", kWithStubsHelp));
    root.subcommands.push_back(std::move(c));
  }
  {
    CommandDef c{"crossfile-types",
                 "List the global and field paths whose type differs between the files using them (cross-file type "
                 "losses)",
                 {},
                 {},
                 false};
    // Required and multiple together: the list of directories may be long but not left out.
    c.args.push_back(positional("directories", "DIRECTORIES", "Workspace directories, each analyzed on its own", true,
                                true));
    c.args.push_back(flag("accesses", "accesses", "Also list every access with its path"));
    root.subcommands.push_back(std::move(c));
  }
  root.subcommands.push_back(
      CommandDef{"dump-stubs", "Dump every precomputed stub global with its resolved type", {}, {}, false});
  {
    CommandDef c{"check", "Check all diagnostics across an addon directory", {}, {}, false};
    c.args.push_back(positional("directory", "DIRECTORY", "Directory to check"));
    ArgDef severity = option("severity", "severity", "SEVERITY", "Minimum severity to report");
    severity.default_value = "warning";
    // to_command turns every value other than "hint" into the warning filter, so a further
    // severity listed here needs its own case there.
    severity.possible_values = {"warning", "hint"};
    c.args.push_back(severity);
    c.after_help =
        "Exit status: 1 when any problem is printed (an error or a warning; with --severity hint a hint too,\n"
        "while hidden hints do not count), when a file or folder of the workspace couldn't be read, or when\n"
        "the check fails; 0 otherwise; 2 for a command line that cannot be parsed.";
    root.subcommands.push_back(std::move(c));
  }
  {
    CommandDef c{"evaluate", "Evaluate a single file and print its tree, types, and diagnostics", {}, {}, false};
    c.args.push_back(positional("file", "FILE", "File to evaluate"));
    c.args.push_back(flag("with_stubs", "with-stubs", kWithStubsHelp));
    ArgDef rest = positional("rest", "REST", "Optional trailing byte offset(s) to query hover/def/signature at",
                             false, true);
    // An empty result accepts the value and a text refuses it with that reason: "12" passes, while
    // "4294967296" is one above the range and is refused.
    rest.refuse = [](const std::string& value) -> std::optional<std::string> {
      if (parse_byte_offset(value)) return std::nullopt;
      return "not a byte offset (a whole number from 0 to 4294967295)";
    };
    c.args.push_back(std::move(rest));
    root.subcommands.push_back(std::move(c));
  }
  return root;
}

namespace {

// An argument without a value becomes an empty path rather than an error; required arguments are
// left to the parser to enforce.
std::filesystem::path path_of(const ArgMatches& m, const char* id) { return std::filesystem::path(m.value(id).value_or("")); }

// Selects by the subcommand's name, which must match the spelling used in command().
CliCommand to_command(const ArgMatches& m) {
  const std::string& s = m.subcommand;
  if (s == "doc") return Doc{path_of(m, "project_root"), path_of(m, "out_dir"), m.all("class")};
  if (s == "test-query") {
    TestQuery q{m.value("location").value_or(""), m.flag("with_stubs"), std::nullopt};
    // Without the option scan_dir stays nullopt, which keeps "not given" apart from a path that
    // was given.
    if (auto dir = m.value("scan_dir")) q.scan_dir = std::filesystem::path(*dir);
    return q;
  }
  if (s == "profile") return Profile{path_of(m, "directory")};
  if (s == "regenerate-stubs") return RegenerateStubs{};
  if (s == "dump-types") return DumpTypes{path_of(m, "directory"), m.flag("with_stubs")};
  if (s == "crossfile-types") {
    CrossfileTypes c;
    for (const std::string& d : m.all("directories")) c.directories.emplace_back(d);
    c.accesses = m.flag("accesses");
    return c;
  }
  if (s == "dump-stubs") return DumpStubs{};
  if (s == "check") {
    // The fallback repeats the default set in command(), so both should change together.
    return Check{path_of(m, "directory"),
                 m.value("severity").value_or("warning") == "hint" ? SeverityFilter::Hint : SeverityFilter::Warning};
  }
  // Reached for every name not tested above, not just "evaluate": a subcommand added to command()
  // without a branch here would run as Evaluate.
  return Evaluate{path_of(m, "file"), m.flag("with_stubs"), m.all("rest")};
}

}  // namespace

CliParse parse_cli(const std::vector<std::string>& argv) {
  ParseOutcome outcome = parse_args(command(), argv);
  if (auto* help = std::get_if<HelpRequest>(&outcome)) return std::move(*help);
  if (auto* error = std::get_if<UsageError>(&outcome)) return std::move(*error);
  // Help and usage results have already returned, so get expects ArgMatches here; a further
  // alternative in ParseOutcome would make it throw.
  const ArgMatches& m = std::get<ArgMatches>(outcome);
  Cli cli;
  // With no subcommand given, cli.command keeps its default value, and the parse still counts as
  // successful.
  if (!m.subcommand.empty()) cli.command = to_command(m);
  return cli;
}

Cli parse_cli_or_exit(const std::vector<std::string>& argv) {
  CliParse parsed = parse_cli(argv);
  if (auto* help = std::get_if<HelpRequest>(&parsed)) {
    // Requested help goes to standard output with status 0, whereas a usage error goes to standard
    // error with status 2, so scripts can tell them apart.
    std::fwrite(help->text.data(), 1, help->text.size(), stdout);
    platform::end_process(0);
  }
  if (auto* error = std::get_if<UsageError>(&parsed)) {
    std::fwrite(error->text.data(), 1, error->text.size(), stderr);
    platform::end_process(2);
  }
  // Both other alternatives have ended the process by now, so parsed holds a Cli and get cannot
  // throw.
  return std::get<Cli>(std::move(parsed));
}

}  // namespace orvane::cli
