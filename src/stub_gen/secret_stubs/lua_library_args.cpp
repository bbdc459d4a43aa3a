// The Lua library pass: "---@secret-args untainted" with the numeric parameters before
// each library function that has none yet.
#include "stub_gen/secret_stubs/lua_library_args.hpp"

#include <optional>
#include <string>
#include <vector>

#include "core/secrets.hpp"
#include "platform/log.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/secret_stubs/function_stub_line.hpp"
#include "stub_gen/secret_stubs/stub_line_names.hpp"
#include "stub_gen/shared_pieces.hpp"

namespace orvane::stub_gen {

namespace {

// math gets its policy from the rules' prefix; tostring and tonumber take anything.
bool lua_library_function_skipped(const std::string& name) {
  // A plain prefix test: whatever follows the four letters, the function is skipped.
  return name.starts_with("math") || name == "tostring" || name == "tonumber";
}

}  // namespace

// Copies each file line by line into `out` and puts the policy line between a function and the doc
// block above it. A file that gains no line is not written, so its bytes and line ends stay as
// they were. Running the pass again adds nothing, since the line it wrote is then part of the
// block and counts as a policy. A file that cannot be read is passed over silently.
void write_lua_library_secret_args(const std::filesystem::path& lua_dir) {
  std::vector<std::filesystem::path> files;
  collect_lua_files(lua_dir, files);
  std::uint64_t functions_given = 0;
  std::uint64_t files_written = 0;
  for (const std::filesystem::path& path : files) {
    std::optional<StubFileLines> file = read_stub_file_lines(path);
    if (!file) continue;
    std::vector<std::string> out;
    out.reserve(file->lines.size());
    // Index in `out` where the doc block directly above the current line begins; equal to
    // `out.size()` when there is none.
    std::size_t block_start = 0;
    bool modified = false;
    for (std::string& line : file->lines) {
      const std::optional<FunctionStubLine> function = parse_function_stub_line(line);
      if (!function) {
        // Tested before the move on the next line empties `line`.
        const bool doc = is_stub_doc_line(line);
        out.push_back(std::move(line));
        if (!doc) block_start = out.size();
        continue;
      }
      core::SecretArgs args{core::SecretArgPolicy::AllowedWhenUntainted, {}};
      bool has_policy = false;
      // The names come from the doc lines, not from the parsed parameter list, so an undocumented
      // parameter never reaches the policy.
      for (std::size_t i = block_start; i < out.size(); ++i) {
        if (std::optional<std::string> name = numeric_param_name(out[i])) args.params.push_back(std::move(*name));
        if (out[i].starts_with("---@secret-args")) has_policy = true;
      }
      if (!lua_library_function_skipped(function->name) && !args.params.empty() && !has_policy) {
        out.push_back("---@secret-args " + args.to_text());
        ++functions_given;
        modified = true;
      }
      out.push_back(std::move(line));
      // Closes the block, so a function directly below does not inherit these parameters.
      block_start = out.size();
    }
    if (!modified) continue;
    if (std::optional<std::string> error = write_stub_file_lines(path, out, file->final_line_end)) {
      platform::log_warn(STUB_GEN_SECRET_STUBS_LOG_TARGET, "Failed to write Lua library secret args to {}: {}",
                         path.string(), *error);
      continue;
    }
    ++files_written;
  }
  platform::log_info(STUB_GEN_SECRET_STUBS_LOG_TARGET,
                     "  Secret values: {} Lua library function(s) given numeric-argument policies in {} file(s)",
                     functions_given, files_written);
}

}  // namespace orvane::stub_gen
