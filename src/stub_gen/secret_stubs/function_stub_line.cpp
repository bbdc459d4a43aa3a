// The one-line function definitions of stub files, and the line model the in-place
// secret-value editors share.
#include "stub_gen/secret_stubs/function_stub_line.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>

#include "engine/pre_globals/blob/replace_file.hpp"
#include "platform/utf8.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {

namespace {

// Turns a stub file into lines, recognises a function definition on one line, and writes edited
// lines back. An editor reads the file, parses line by line, and hands the lines back with the
// `final_line_end` it was given, so that the last newline is neither lost nor added. A "\r\n" file
// comes back with "\n" ends once written. Function names may hold letters and digits of any script
// besides dot, colon and underscore, hence the decoding by code point; a malformed byte rejects
// the name.
bool is_stub_function_name(std::string_view name) {
  for (std::size_t at = 0; at < name.size();) {
    const syntax::unicode::Decoded decoded = syntax::unicode::decode_utf8_at(name, at);
    const char32_t c = decoded.code_point;
    const bool allowed = decoded.valid && (c == '.' || c == ':' || c == '_' || syntax::unicode::is_alphabetic(c) ||
                                           syntax::unicode::is_numeric(c));
    if (!allowed) return false;
    at += decoded.length;
  }
  return true;
}

}  // namespace

std::optional<FunctionStubLine> parse_function_stub_line(std::string_view line) {
  static constexpr std::string_view LEAD = "function ";
  // An indented definition or a `local function` fails this test and counts as an ordinary line.
  if (line.size() < LEAD.size() || line.substr(0, LEAD.size()) != LEAD) return std::nullopt;
  const std::string_view rest = line.substr(LEAD.size());
  const std::size_t open = rest.find('(');
  // A parenthesis right after the lead means there is no name; the name check alone would accept
  // the empty text.
  if (open == std::string_view::npos || open == 0) return std::nullopt;
  const std::string_view name = rest.substr(0, open);
  if (!is_stub_function_name(name)) return std::nullopt;
  std::string_view params = rest.substr(open + 1);
  // When no ")" is on the line, `find` gives npos and everything after "(" is taken as parameters.
  params = params.substr(0, params.find(')'));
  FunctionStubLine result{std::string(name), {}};
  while (true) {
    // "a, b" gives `a` and `b`. An empty list gives one blank piece, which is dropped, so `params`
    // stays empty.
    const std::size_t comma = params.find(',');
    const std::string_view piece = syntax::unicode::trim_white_space(params.substr(0, comma));
    if (!piece.empty()) result.params.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    params.remove_prefix(comma + 1);
  }
  return result;
}

std::optional<StubFileLines> read_stub_file_lines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad() || !platform::is_valid_utf8(text)) return std::nullopt;
  StubFileLines file;
  // "a\nb" and "a\nb\n" split into the same two lines; this flag alone tells them apart when
  // writing.
  file.final_line_end = !text.empty() && text.back() == '\n';
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Text after the last "\n" is stored as it is, including a trailing "\r".
    if (end == std::string_view::npos) {
      file.lines.emplace_back(line);
      break;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    file.lines.emplace_back(line);
    rest.remove_prefix(end + 1);
  }
  return file;
}

std::optional<std::string> write_stub_file_lines(const std::filesystem::path& path, const std::vector<std::string>& lines,
                                                 bool final_line_end) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += '\n';
    text += lines[i];
  }
  if (final_line_end) text += '\n';
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  platform::Result<void> written = engine::pre_globals::blob::replace_file(path, std::span(bytes, text.size()));
  if (written.ok()) return std::nullopt;
  // The caller's warning names the path itself: keep only the system's error text.
  const std::string& message = written.failure().message;
  // A message that does not start with exactly this text is returned whole.
  const std::string lead = "failed to write " + path.string() + ": ";
  return message.starts_with(lead) ? message.substr(lead.size()) : message;
}

}  // namespace orvane::stub_gen
