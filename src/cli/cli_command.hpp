// The parsed command line: the chosen subcommand with its arguments.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/severity_filter.hpp"

namespace orvane::cli {

// Plain data for the parsed command line: one struct per subcommand, gathered in the `CliCommand`
// variant, so that exactly one set of arguments exists at a time. Subcommands without arguments
// are empty structs whose type alone carries the choice.
struct Doc {
  std::filesystem::path project_root;
  std::filesystem::path out_dir;
  std::vector<std::string> class_names;  // `--class`, in command-line order
};

struct TestQuery {
  // Kept as text here; splitting it into file, line and column is left to the code that uses it.
  std::string location;  // FILE:LINE:COL as typed
  bool with_stubs = false;
  std::optional<std::filesystem::path> scan_dir;
};

struct Profile {
  std::filesystem::path directory;
};

struct RegenerateStubs {};

struct DumpTypes {
  std::filesystem::path directory;
  bool with_stubs = false;
};

struct CrossfileTypes {
  std::vector<std::filesystem::path> directories;  // at least one
  bool accesses = false;
};

struct DumpStubs {};

struct Check {
  std::filesystem::path directory;
  // Applies when no other severity is set.
  SeverityFilter severity = SeverityFilter::Warning;
};

struct Evaluate {
  std::filesystem::path file;
  bool with_stubs = false;
  std::vector<std::string> rest;
};

using CliCommand =
    std::variant<Doc, TestQuery, Profile, RegenerateStubs, DumpTypes, CrossfileTypes, DumpStubs, Check, Evaluate>;

// `command` is empty when no subcommand was chosen, so test it before visiting the variant.
struct Cli {
  std::optional<CliCommand> command;
};

}  // namespace orvane::cli
