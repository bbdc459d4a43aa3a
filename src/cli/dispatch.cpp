// The dispatcher: language-server launch test and the runner table.
#include "cli/dispatch.hpp"

#include <system_error>

#include "cli/check.hpp"
#include "cli/crossfile_types.hpp"
#include "cli/doc.hpp"
#include "cli/dump_stubs.hpp"
#include "cli/dump_types.hpp"
#include "cli/evaluate.hpp"
#include "cli/grammar.hpp"
#include "cli/profile.hpp"
#include "cli/regenerate_stubs.hpp"
#include "cli/test_query.hpp"
#include "engine/analysis/deferred/cross_file_tables.hpp"
#include "platform/invariant.hpp"

namespace orvane::cli {

namespace {

// Keeps the process arguments, decides from them whether to start the language server, and
// otherwise parses them and calls the matching runner. The arguments must be stored before
// dispatch runs, because an empty list counts as a server launch. Cross-file resolution is
// installed before a runner is chosen. The list lives in a function-local static, created on first
// use and shared by the setter and the getter.
std::vector<std::string>& stored_arguments() {
  static std::vector<std::string> args;
  return args;
}

// Inherits the call operators of all its lambdas so that std::visit picks one by the alternative's
// type. There is no catch-all among the lambdas below, so an alternative that none of them accepts
// fails to compile.
template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Lets the lambda types be deduced from the braces, since they cannot be written out.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

void set_process_arguments(std::vector<std::string> args) { stored_arguments() = std::move(args); }

const std::vector<std::string>& process_arguments() { return stored_arguments(); }

bool is_lsp_launch(const std::vector<std::string>& args) {
  // The program path alone starts the server, as does "--stdio" after it. "check" goes to the
  // parser, and so does an empty first argument.
  if (args.size() < 2) return true;
  const std::string& first = args[1];
  return !first.empty() && first[0] == '-' && first != "-h" && first != "--help";
}

std::filesystem::path absolute_or_given(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(path, ec);
  if (ec || full.empty()) return path;
  // Works on the text alone: "a/../b" becomes "b" without looking at the disk, so symbolic links
  // are not resolved.
  full = full.lexically_normal();
  // "dir/." normalises to "dir/"; the full-path form has no trailing separator.
  if (full.has_relative_path() && !full.has_filename()) full = full.parent_path();
  return full;
}

platform::Result<void> run_command(const CliCommand& command) {
  // Every command that analyses files reads the facts other workspace files write.
  engine::analysis::deferred::install_cross_file_resolution();
  // std::visit needs one return type from all the lambdas, so each yields a Result. Doc and
  // Evaluate hand their paths on as given, while the directory arguments of the other commands are
  // made absolute first.
  return std::visit(
      Overloaded{
          [](const Doc& c) { return run_doc(c.project_root, c.out_dir, c.class_names); },
          [](const TestQuery& c) {
            // Stays absent when no directory was given, so the runner can tell that apart from a
            // given path.
            std::optional<std::filesystem::path> scan_dir;
            if (c.scan_dir) scan_dir = absolute_or_given(*c.scan_dir);
            return run_test_query(c.location, c.with_stubs, scan_dir);
          },
          [](const Profile& c) { return run_profile(absolute_or_given(c.directory)); },
          [](const RegenerateStubs&) {
            regenerate_stubs();
            return platform::Result<void>();
          },
          [](const DumpTypes& c) { return run_dump_types(absolute_or_given(c.directory), c.with_stubs); },
          [](const CrossfileTypes& c) {
            std::vector<std::filesystem::path> dirs;
            dirs.reserve(c.directories.size());
            for (const auto& d : c.directories) dirs.push_back(absolute_or_given(d));
            return run_crossfile_types(dirs, c.accesses);
          },
          [](const DumpStubs&) { return run_dump_stubs(); },
          [](const Check& c) { return run_check(absolute_or_given(c.directory), c.severity); },
          [](const Evaluate& c) { return run_evaluate(c.file, c.with_stubs, c.rest); },
      },
      command);
}

platform::Result<void> dispatch(LanguageServer serve) {
  const std::vector<std::string>& args = process_arguments();
  // Tested before parsing, so transport flags never reach the command-line parser.
  if (is_lsp_launch(args)) return serve();
  const Cli cli = parse_cli_or_exit(args);
  if (!cli.command) {
    platform::invariant_stop(
        "internal error: entered unreachable code: bare and transport-flag launches are handled by is_lsp_launch");
  }
  return run_command(*cli.command);
}

}  // namespace orvane::cli
