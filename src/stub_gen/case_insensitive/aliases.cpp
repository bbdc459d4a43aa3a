// Marks the listed alias declarations "(case-insensitive)" in place, file by file.
#include "stub_gen/case_insensitive/aliases.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "engine/pre_globals/blob/replace_file.hpp"
#include "platform/log.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace fs = std::filesystem;

namespace {

// Adds a case-insensitive mark to the declarations of a fixed list of aliases and rewrites only
// the files that change. Each line goes through mark_case_insensitive_alias_line, which reports
// through two outputs: `found` collects names over all files, while `changed` is reset for each
// file. Lines that are already marked count as found but not as changed, so a second run writes
// nothing. Once the files are done, the names in `found` are compared with the list, and any
// missing one makes the call fail.
constexpr std::string_view ALIAS_DECLARATION_LEAD = "---@alias ";
constexpr std::string_view CASE_INSENSITIVE_MARK = "(case-insensitive) ";

std::optional<std::string> read_alias_file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// The length of the alias name at the start of `rest`: up to its first white space.
std::size_t alias_name_length(std::string_view rest) {
  std::size_t at = 0;
  while (at < rest.size()) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(rest, at);
    // Bytes that do not decode are counted as part of the name, so only genuine white space ends
    // it.
    if (decoded.valid && syntax::unicode::is_white_space(decoded.code_point)) break;
    at += decoded.length;
  }
  return at;
}

// The system's error text of a failed replacement, without the path that it leads with.
std::string alias_write_error_text(const platform::Failure& failure, const fs::path& path) {
  // The caller's message already names the path, so the same lead is cut off to avoid giving it
  // twice. A message of another form is passed on whole.
  const std::string lead = "failed to write " + path.string() + ": ";
  if (failure.message.rfind(lead, 0) == 0) return failure.message.substr(lead.size());
  return failure.message;
}

}  // namespace

std::string mark_case_insensitive_alias_line(std::string_view line, NameSet& found, bool& changed) {
  if (!line.starts_with(ALIAS_DECLARATION_LEAD)) return std::string(line);
  std::string_view rest = line.substr(ALIAS_DECLARATION_LEAD.size());
  const bool marked = rest.starts_with(CASE_INSENSITIVE_MARK);
  // With the mark removed, marked and unmarked lines are handled alike from here on, and the mark
  // cannot be added twice.
  if (marked) rest.remove_prefix(CASE_INSENSITIVE_MARK.size());
  const std::string_view name = rest.substr(0, alias_name_length(rest));
  if (name.empty()) return std::string(line);
  if (std::find(CASE_INSENSITIVE_ALIAS_NAMES.begin(), CASE_INSENSITIVE_ALIAS_NAMES.end(), name) ==
      CASE_INSENSITIVE_ALIAS_NAMES.end()) {
    return std::string(line);
  }
  found.emplace(name);
  if (!marked) changed = true;
  std::string out;
  out.reserve(ALIAS_DECLARATION_LEAD.size() + CASE_INSENSITIVE_MARK.size() + rest.size());
  // "---@alias Foo string" becomes "---@alias (case-insensitive) Foo string"; everything after the
  // name is carried over as it was.
  out.append(ALIAS_DECLARATION_LEAD).append(CASE_INSENSITIVE_MARK).append(rest);
  return out;
}

platform::Result<void> write_case_insensitive_aliases(const fs::path& core_dir) {
  std::vector<fs::path> files;
  collect_lua_files(core_dir, files);
  NameSet found;
  for (const fs::path& path : files) {
    const std::optional<std::string> text = read_alias_file_text(path);
    if (!text) continue;
    // Only declaration lines can change: a file without one is passed over unsplit.
    if (text->find(ALIAS_DECLARATION_LEAD) == std::string::npos) continue;
    bool changed = false;
    std::string rewritten;
    rewritten.reserve(text->size() + 64);
    const std::vector<std::string_view> lines = split_text_lines(*text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) rewritten.push_back('\n');
      rewritten += mark_case_insensitive_alias_line(lines[i], found, changed);
    }
    if (!changed) continue;
    // The loop puts newlines only between lines, so the final newline of the file is added back
    // here.
    if (!text->empty() && text->back() == '\n') rewritten.push_back('\n');
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(rewritten.data()),
                                              rewritten.size());
    // A failure stops the run at once; files replaced before it keep their new text.
    if (platform::Result<void> written = engine::pre_globals::blob::replace_file(path, bytes); !written.ok()) {
      return platform::fail("Case-insensitive aliases: writing " + path.string() + ": " +
                            alias_write_error_text(written.failure(), path));
    }
  }
  std::string missing;
  // This check comes after the writing, so a missing declaration is reported as a failure even
  // though the other aliases have been marked on disk.
  for (std::string_view name : CASE_INSENSITIVE_ALIAS_NAMES) {
    if (found.contains(std::string(name))) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  if (!missing.empty()) return platform::fail("Case-insensitive aliases: no declaration found for " + missing);
  // The count is of distinct names found, including those that already carried the mark.
  platform::log_info(STUB_GEN_CASE_INSENSITIVE_LOG_TARGET, "  Case-insensitive aliases: marked {}", found.size());
  return {};
}

}  // namespace orvane::stub_gen
