// The grammar of the orvane_ls command line and its parse into Cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/arg_parser.hpp"
#include "cli/cli_command.hpp"

namespace orvane::cli {

// A query offset of `evaluate`: decimal digits after one optional "+", at most 4294967295.
std::optional<std::uint32_t> parse_byte_offset(std::string_view text);

// The root command with its nine subcommands.
CommandDef command();

using CliParse = std::variant<Cli, HelpRequest, UsageError>;

// Parses a whole argument list (program name first).
CliParse parse_cli(const std::vector<std::string>& argv);

// As parse_cli, but help requests (status 0) and usage errors (status 2)
// print their text and end the process.
Cli parse_cli_or_exit(const std::vector<std::string>& argv);

}  // namespace orvane::cli
