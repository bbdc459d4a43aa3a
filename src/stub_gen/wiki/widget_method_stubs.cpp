// The widget method scan: every method of a widget stub file under a link to its wiki page.
#include "stub_gen/wiki/widget_method_stubs.hpp"

#include <optional>
#include <string_view>
#include <system_error>

#include "platform/regex.hpp"
#include "platform/utf8.hpp"
#include "stub_gen/line_transforms.hpp"
#include "stub_gen/lua_files.hpp"
#include "stub_gen/sources/stub_sources.hpp"
#include "stub_gen/wiki/widget_stub_lines.hpp"
#include "syntax/unicode.hpp"

namespace orvane::stub_gen {
namespace {

namespace fs = std::filesystem;

// The link line's pattern: the wiki host the vendor stubs link to, quoted, so that
// its dots match only dots.
std::string widget_link_pattern() {
  std::string pattern = R"(---\[Documentation\]\()";
  for (const char c : WIKI_LINK_BASE) {
    // Letters, digits and "_" stay as they are and other ASCII characters get a backslash, so "."
    // becomes "\.". Bytes from 0x80 up belong to multi-byte UTF-8 characters, which a backslash
    // inside would break apart.
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word && static_cast<unsigned char>(c) < 0x80) pattern.push_back('\\');
    pattern.push_back(c);
  }
  // Group 1 is the page name without its "API_" prefix, up to the closing parenthesis:
  // "/wiki/API_Frame_Show)" gives "Frame_Show".
  pattern += R"(/wiki/API_([^)]+)\))";
  return pattern;
}

// Decides how far a comment block reaches: a blank line or a plain "--" comment ends it.
bool is_widget_doc_line(std::string_view line) { return line.size() >= 3 && line.starts_with("---"); }

struct WidgetCommentLine {
  std::size_t index;
  std::string_view text;
};

// A "?" on the name or on the type makes the parameter optional and is stripped, so "unit?" with
// "string" becomes unit, string, optional. Code that writes the annotation again can then add a
// single "?" itself.
ParamAnnotation widget_param_annotation(std::string_view name, std::string_view type) {
  ParamAnnotation param;
  param.optional = name.ends_with('?') || type.ends_with('?');
  while (name.ends_with('?')) name.remove_suffix(1);
  while (type.ends_with('?')) type.remove_suffix(1);
  param.name = std::string(name);
  param.type = std::string(type);
  return param;
}

// Only a colon method closed on the same line matches: "function Frame:SetX(a, b) end" gives a and
// b. Any other form gives no names, and "..." is left out.
std::vector<std::string> widget_definition_params(std::string_view definition) {
  static const platform::Regex method_definition(R"(^function \w+:(\w+)\(([^)]*)\)\s*end)");
  std::vector<std::string> names;
  const std::optional<platform::RegexMatch> match = method_definition.find(definition);
  if (!match) return names;
  std::string_view list = match->group(2).value_or(std::string_view{});
  while (true) {
    const std::size_t comma = list.find(',');
    const std::string_view piece = syntax::unicode::trim_white_space(list.substr(0, comma));
    if (!piece.empty() && piece != "...") names.emplace_back(piece);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return names;
}

// Finds each link line, walks down to the function under it, gathers the comment lines on both
// sides of the link and records the method. The line views point into `text`; what goes into `out`
// is copied.
void scan_widget_file(const fs::path& path, std::string_view text, const platform::Regex& link,
                      std::vector<WidgetMethodStub>& out) {
  const std::vector<std::string_view> lines = split_text_lines(text);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A plain text search spares most lines the regex.
    if (lines[k].find("---[Documentation](") == std::string_view::npos) continue;
    const std::optional<platform::RegexMatch> match = link.find(lines[k]);
    if (!match) continue;
    // The link may stand anywhere in the comment block, so the rest of the block is passed over
    // first. The next line must start with "function ", which rules out a blank line or "local
    // function".
    std::size_t function_line = k + 1;
    while (function_line < lines.size() && is_widget_doc_line(lines[function_line])) ++function_line;
    if (function_line >= lines.size() || !lines[function_line].starts_with("function ")) continue;

    std::vector<WidgetCommentLine> comment;
    for (std::size_t above = k; above > 0 && is_widget_doc_line(lines[above - 1]); --above) {
      comment.push_back({above - 1, lines[above - 1]});
    }
    for (std::size_t below = k + 1; below < function_line; ++below) comment.push_back({below, lines[below]});

    WidgetMethodStub method;
    bool annotated = false;
    for (const WidgetCommentLine& line : comment) {
      const std::string_view text_of = line.text;
      if (text_of.starts_with("---@param") || text_of.starts_with("---@return") ||
          text_of.starts_with("---@overload")) {
        annotated = true;
      }
      // 10 is the length of "---@param ", so "---@param unit string" yields the words unit and
      // string. A line with fewer than two words adds nothing.
      if (text_of.size() >= 10 && text_of.starts_with("---@param ")) {
        const std::vector<std::string_view> words = split_unicode_words(text_of.substr(10));
        if (words.size() >= 2) {
          // Parameters already optional, and "...", are no candidates for a mark but are still
          // kept in params.
          if (!words[0].ends_with('?') && !words[1].ends_with('?') && words[0] != "...") {
            method.required_params.emplace_back(line.index, std::string(words[0]));
          }
          method.params.push_back(widget_param_annotation(words[0], words[1]));
        }
      }
      if (text_of.size() >= 11 && text_of.starts_with("---@return ")) {
        const std::vector<std::string_view> words = split_unicode_words(text_of.substr(11));
        if (!words.empty()) method.returns.emplace_back(words[0]);
      }
      if (text_of.size() >= 12 && text_of.starts_with("---@overload")) method.has_overload = true;
    }
    // An annotated method without a required parameter has nothing to mark, for instance one with
    // only a "---@return" line. Dropping it also lets the enrichment read an empty required_params
    // as "unannotated".
    if (annotated && method.required_params.empty()) continue;

    method.path = path;
    method.page_name = std::string(match->group(1).value_or(std::string_view{}));
    method.param_names = widget_definition_params(lines[function_line]);
    // Both numbers are indices from split_text_lines; the enrichment splits the file the same way,
    // so they mean the same lines there.
    method.doc_line = k;
    method.function_line = function_line;
    out.push_back(std::move(method));
  }
}

}  // namespace

std::vector<WidgetMethodStub> scan_widget_method_stubs(const std::vector<fs::path>& folders) {
  static const platform::Regex link(widget_link_pattern());
  std::vector<fs::path> files;
  for (const fs::path& folder : folders) {
    // With the error code a missing folder is skipped instead of raising an exception.
    std::error_code ec;
    if (fs::is_directory(folder, ec)) collect_lua_files(folder, files);
  }
  std::vector<WidgetMethodStub> methods;
  for (const fs::path& path : files) {
    const std::string& native = path.native();
    // The test covers the whole path and is case-sensitive, so a folder with "Widget" in its name
    // admits all its Lua files.
    if (!platform::is_valid_utf8(native) || native.find("Widget") == std::string::npos) continue;
    const std::optional<std::string> text = read_widget_stub_file(path);
    if (!text) continue;
    scan_widget_file(path, *text, link, methods);
  }
  return methods;
}

}  // namespace orvane::stub_gen
