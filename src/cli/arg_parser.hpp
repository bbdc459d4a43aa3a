// A small command-line parser: subcommands, long options and flags,
// repeatable options, multi-valued positionals, defaults, enumerated or checked
// values, help texts and usage errors.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvane::cli {

enum class ArgKind { Positional, Option, Flag };

struct ArgDef {
  std::string id;          // key of the parsed value
  ArgKind kind = ArgKind::Positional;
  std::string long_name;   // options and flags: written --long-name
  std::string value_name;  // options and positionals: shown as <VALUE_NAME>
  std::string help;
  bool required = false;
  bool multiple = false;   // repeatable option, or positional taking all remaining values
  std::optional<std::string> default_value;
  std::vector<std::string> possible_values;  // empty: any value
  // Why a value cannot be taken, or nothing when it can; empty: every value is taken.
  std::function<std::optional<std::string>(const std::string&)> refuse;
};

struct CommandDef {
  std::string name;
  std::string about;
  std::vector<ArgDef> args;
  std::vector<CommandDef> subcommands;
  bool help_subcommand = false;  // an automatic `help [SUBCOMMAND]`
  std::string after_help;        // a paragraph at the end of the help, when not empty
};

struct ArgMatches {
  std::string subcommand;  // empty when none was given
  std::map<std::string, std::vector<std::string>> values;  // flags hold one "true"

  bool flag(const std::string& id) const { return values.count(id) != 0; }
  std::optional<std::string> value(const std::string& id) const;
  std::vector<std::string> all(const std::string& id) const;
};

struct HelpRequest {
  std::string text;  // for standard output, status 0
};

struct UsageError {
  std::string text;  // for standard error, status 2
};

using ParseOutcome = std::variant<ArgMatches, HelpRequest, UsageError>;

// Parses `argv` (program name first) against `root`. Arguments are bytes;
// text that is not UTF-8 is accepted and shown repaired in messages.
ParseOutcome parse_args(const CommandDef& root, const std::vector<std::string>& argv);

// The help text of `cmd`; `path` is the command as written in usage lines.
std::string render_help(const CommandDef& cmd, const std::string& path, bool is_root);

}  // namespace orvane::cli
