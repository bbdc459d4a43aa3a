// Overload lines inserted above a function's definition in a stub text.
#include "stub_gen/wiki/overload_insertion.hpp"

#include <algorithm>

#include "stub_gen/line_transforms.hpp"
#include "stub_gen/shared_pieces.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {
namespace {

// Rebuilds a stub text with extra overload lines above one function's definition.
// insert_stub_overloads locates the definition, walks up over its doc comment, then asks
// is_new_overload about each candidate. That check compares parameter names in order and ignores
// types, so an overload differing from the definition only in types is left out. Both sides are
// therefore reduced to plain name lists first.
constexpr std::string_view OVERLOAD_FUN_LEAD = "---@overload fun(";

bool overload_opens_depth(char c) { return c == '(' || c == '<' || c == '[' || c == '{'; }
bool overload_closes_depth(char c) { return c == ')' || c == '>' || c == ']' || c == '}'; }

// The parameter names of "---@overload fun(...)", "self" left out; nested
// brackets (a function-typed parameter, a generic) keep their commas.
std::vector<std::string> overload_parameter_names(std::string_view line) {
  std::vector<std::string> names;
  if (!line.starts_with(OVERLOAD_FUN_LEAD)) return names;
  std::string_view rest = line.substr(OVERLOAD_FUN_LEAD.size());
  std::size_t depth = 0;
  std::size_t end = rest.size();
  for (std::size_t i = 0; i < rest.size(); ++i) {
    const char c = rest[i];
    // Tested before the depth changes: at depth 0 this is the list's own end, while the one
    // closing `cb: fun(a, b)` only lowers the depth.
    if (c == ')' && depth == 0) {
      end = i;
      break;
    }
    if (overload_opens_depth(c)) {
      ++depth;
    } else if (overload_closes_depth(c) && depth > 0) {
      --depth;
    }
  }
  const std::string_view params = rest.substr(0, end);

  const auto add_piece = [&](std::string_view piece) {
    // The name ends at the first colon: `unit?: string` becomes `unit?`, and the loop below then
    // leaves `unit`.
    if (const std::size_t colon = piece.find(':'); colon != piece.npos) piece = piece.substr(0, colon);
    piece = syntax::unicode::trim_white_space(piece);
    while (!piece.empty() && piece.back() == '?') piece.remove_suffix(1);
    if (!piece.empty() && piece != "self") names.emplace_back(piece);
  };
  depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < params.size(); ++i) {
    const char c = params[i];
    if (c == ',' && depth == 0) {
      add_piece(params.substr(start, i - start));
      start = i + 1;
    } else if (overload_opens_depth(c)) {
      ++depth;
    } else if (overload_closes_depth(c) && depth > 0) {
      --depth;
    }
  }
  // The last parameter has no comma after it. For an empty list this piece is empty and add_piece
  // drops it.
  add_piece(params.substr(start));
  return names;
}

}  // namespace

bool is_new_overload(std::string_view line, const std::vector<std::string>& definition_params,
                     const std::vector<std::string_view>& lines, std::size_t comment_start,
                     std::size_t definition_line) {
  // An overload with no parameters, or with `self` alone, gives an empty list and so equals a
  // definition without parameters.
  if (overload_parameter_names(line) == definition_params) return false;
  const std::size_t end = std::min(definition_line, lines.size());
  for (std::size_t i = comment_start; i < end; ++i) {
    if (lines[i] == line) return false;
  }
  return true;
}

std::optional<std::string> insert_stub_overloads(std::string_view text, std::string_view function_name,
                                                 const std::vector<std::string>& overload_lines) {
  // The open parenthesis keeps a search for `Foo` from stopping at `function Foobar(`.
  const std::string prefix = "function " + std::string(function_name) + "(";
  // The rows ask every vendor file about every overloaded name: most hold no such
  // line, and a search is far cheaper than splitting the file.
  if (!text.starts_with(prefix) && text.find("\n" + prefix) == std::string_view::npos) return std::nullopt;

  std::vector<std::string_view> lines = split_text_lines(text);
  const auto definition = std::find_if(lines.begin(), lines.end(),
                                       [&](std::string_view line) { return line.starts_with(prefix); });
  if (definition == lines.end()) return std::nullopt;
  // Kept as an index because the insertion below invalidates iterators into `lines`.
  const std::size_t definition_line = static_cast<std::size_t>(definition - lines.begin());

  std::string_view after = lines[definition_line].substr(prefix.size());
  if (const std::size_t close = after.find(')'); close != after.npos) after = after.substr(0, close);
  const std::vector<std::string> definition_params = split_parameter_list(after);

  std::size_t comment_start = definition_line;
  while (comment_start > 0 && lines[comment_start - 1].size() >= 3 && lines[comment_start - 1].starts_with("---")) {
    --comment_start;
  }

  // Views into the caller's strings, which outlive the join below. Candidates are checked while
  // `lines` is still unchanged, so both indices stay right.
  std::vector<std::string_view> added;
  for (const std::string& line : overload_lines) {
    if (is_new_overload(line, definition_params, lines, comment_start, definition_line)) added.emplace_back(line);
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(definition_line), added.begin(), added.end());

  std::string out;
  out.reserve(text.size() + 64 * added.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out += '\n';
    out += lines[i];
  }
  // The join puts breaks only between lines, so the text's final one has to be added back.
  if (text.ends_with('\n')) out += '\n';
  return out;
}

}  // namespace orvane::stub_gen
