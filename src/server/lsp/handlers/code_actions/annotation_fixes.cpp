// Writing a function's `---@param`, `---@generic` and `---@return` lines: the missing
// annotations of a diagnostic, stubs at the cursor, and folding `---@return` lines into a
// single tuple line.
#include <string>

#include "engine/analysis/queries/display.hpp"
#include "engine/annotations/type_text.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

using engine::analysis::FileAnalysis;
using engine::analysis::Function;
using engine::analysis::FunctionIndex;

// Turns what the analysis knows about a function into annotation comment lines and wraps them as
// edits. The two generating actions pick the innermost function around an offset, collect lines
// through `signature_lines`, add return lines when none are declared and insert the block above
// the function. The combining action works on the document text instead, and needs the analysis
// only to find the return lines above a function when the cursor is not on one. An action with
// nothing to offer gives no value.
bool has_definition_site(const Function& f) { return f.def_node.start < f.def_node.end; }

// A position past the recorded annotations counts as unannotated, and so does an empty simple
// text. A null simple text means the annotation has another form, which still counts as annotated.
bool parameter_annotated(const Function& f, std::size_t position) {
  if (position >= f.param_annotations.size()) return false;
  const std::string* simple = f.param_annotations[position].simple_text();
  return simple == nullptr || !simple->empty();
}

const std::string* parameter_name(const FileAnalysis& file, const Function& f, std::size_t position) {
  return file.symbol(f.args[position]).name.text();
}

// Reads the parameter's last version, while `generic_annotation_line` reads its first. An
// unresolved, Any or Nil type is written as `any`.
std::string parameter_type_text(const FileAnalysis& file, const Function& f, std::size_t position) {
  const auto& type = file.last_version(f.args[position]).resolved;
  if (!type || type->is(core::TypeKind::Any) || type->is(core::TypeKind::Nil)) return "any";
  return engine::analysis::queries::type_to_text(file, *type, 0);
}

// The lines both generating actions share: generics, unannotated parameters, the vararg.
std::vector<std::string> signature_lines(const FileAnalysis& file, const Function& f) {
  std::vector<std::string> lines;
  // The generic line goes first so that the type variables are declared above the `---@param`
  // lines that may use them.
  if (auto generic = generic_annotation_line(file, f)) lines.push_back(std::move(*generic));
  for (std::size_t i = 0; i < f.args.size(); ++i) {
    const std::string* name = parameter_name(file, f, i);
    if (name == nullptr || *name == "self" || parameter_annotated(f, i)) continue;
    lines.push_back("---@param " + *name + " " + parameter_type_text(file, f, i));
  }
  if (f.is_vararg && !f.vararg_annotation.has_value()) lines.emplace_back("---@param ... any");
  return lines;
}

// An explicit annotation is only one of three ways to declare returns; the two flags also keep the
// generating actions from adding a `---@return` line.
bool declares_returns(const Function& f) { return !f.return_annotations.empty() || f.returns_self || f.returns_built; }

// The lines indented like the function's first line, inserted above it.
TextEdit insert_above_function(const ActionDocument& doc, const Function& f, const std::vector<std::string>& lines) {
  // The block goes in at the start of the line that holds the function, so for a function that
  // begins mid-line it lands above the whole statement. Each line ends with its own newline, which
  // leaves the function's line unchanged.
  const std::uint32_t line = doc.line_of(f.def_node.start);
  const std::string indent(leading_ws(doc.line_text(line)));
  std::string block;
  for (const auto& l : lines) block += indent + l + "\n";
  return doc.insert_at(doc.lines.line_start(line), std::move(block));
}

// The innermost function with a definition site around the offset; `inclusive_end` also
// takes a function that ends at the offset. On equal lengths the earlier one.
std::optional<FunctionIndex> innermost_function_at(const FileAnalysis& file, std::uint32_t offset, bool inclusive_end) {
  std::optional<FunctionIndex> best;
  std::uint32_t best_length = 0;
  for (std::size_t i = 0; i < file.functions.size(); ++i) {
    const Function& f = file.functions[i];
    if (!has_definition_site(f) || f.def_node.start > offset) continue;
    // For a function spanning [10, 40), offset 40 is accepted only with `inclusive_end`; offset 39
    // is accepted either way.
    if (inclusive_end ? offset > f.def_node.end : offset >= f.def_node.end) continue;
    const std::uint32_t length = f.def_node.end - f.def_node.start;
    if (!best || length < best_length) {
      best = FunctionIndex(i);
      best_length = length;
    }
  }
  return best;
}

}  // namespace

// Names the type variables that unannotated parameters were given. Two such parameters resolved to
// T1 and T2 give `---@generic T1, T2`; with none there is no line at all.
std::optional<std::string> generic_annotation_line(const FileAnalysis& file, const Function& f) {
  std::string names;
  for (std::size_t i = 0; i < f.args.size(); ++i) {
    if (parameter_annotated(f, i)) continue;
    // The parameter's own version: the first, made by the parameter list.
    const auto& versions = file.symbol(f.args[i]).versions;
    // A parameter without versions or without a resolved type is skipped here, before `front()` or
    // the type is read.
    if (versions.empty() || !versions.front().resolved || !versions.front().resolved->is(core::TypeKind::TypeVariable)) {
      continue;
    }
    if (!names.empty()) names += ", ";
    names += versions.front().resolved->text();
  }
  if (names.empty()) return std::nullopt;
  return "---@generic " + names;
}

OptionalAction generate_missing_annotations_fix(const ActionDocument& doc, const ContextDiagnostic& d) {
  if (!doc.file) return std::nullopt;
  // The rule reports at a parameter or the `function` keyword of its own function, which
  // may be nested in another: the innermost one is meant.
  const auto index = innermost_function_at(*doc.file, d.start, /*inclusive_end=*/true);
  if (!index) return std::nullopt;
  const Function& f = doc.file->functions[index->value()];
  std::vector<std::string> lines = signature_lines(*doc.file, f);
  // Only a placeholder is written here, unlike the stubs action, which writes the inferred return
  // types.
  if (!declares_returns(f)) lines.emplace_back("---@return any");
  if (lines.empty()) return std::nullopt;
  // A single line is short enough to be quoted in the title; several share a general one.
  const std::string title = lines.size() == 1 ? "Add `" + lines[0] + "`" : "Generate missing annotations";
  return quick_fix_action(doc.uri, d, title, insert_above_function(doc, f, lines));
}

OptionalAction generate_annotation_stubs(const ActionDocument& doc, std::uint32_t offset) {
  if (!doc.file) return std::nullopt;
  const auto index = innermost_function_at(*doc.file, offset, /*inclusive_end=*/false);
  if (!index) return std::nullopt;
  const Function& f = doc.file->functions[index->value()];
  std::vector<std::string> lines = signature_lines(*doc.file, f);
  if (!declares_returns(f)) {
    // Each inferred return text becomes its own line, and an unknown one, given as `?`, is written
    // as `any`. A function with no inferred returns adds nothing, so the list can still be empty
    // below.
    for (const auto& t : engine::analysis::queries::function_signature_text(*doc.file, *index, 0)) {
      lines.push_back("---@return " + (t == "?" ? std::string("any") : t));
    }
  }
  if (lines.empty()) return std::nullopt;
  return Json{{"title", "Generate annotation stubs"},
              {"kind", "source"},
              {"edit", build_workspace_edit(doc.uri, {insert_above_function(doc, f, lines)})}};
}

// Gives the trimmed text after the tag: `  ---@return integer n` gives `integer n`. A bare
// `---@return` gives an empty view, which is different from no value, so callers must test the two
// separately. Extra dashes and spaces before the tag are accepted.
std::optional<std::string_view> return_annotation_rest(std::string_view line) {
  std::string_view t = trim_ws_start(line);
  if (!t.starts_with("---")) return std::nullopt;
  t.remove_prefix(3);
  while (!t.empty() && t.front() == '-') t.remove_prefix(1);
  t = trim_ws_start(t);
  constexpr std::string_view tag = "@return";
  if (!t.starts_with(tag)) return std::nullopt;
  t.remove_prefix(tag.size());
  if (!t.empty() && trim_ws_start(t).size() == t.size()) return std::nullopt;  // "@returns" and the like
  return trim_ws(t);
}

// Finds one return line, grows it to the whole run of adjacent return lines and replaces that run.
// A line in the run that cannot become a tuple item cancels the whole action, so no annotation is
// lost halfway.
OptionalAction combine_tuple_return(const ActionDocument& doc, Position position) {
  const std::uint32_t o = doc.offset_of(position);
  const std::uint32_t count = doc.lines.line_count();
  const auto is_return_line = [&](std::uint32_t line) {
    // The bound check also ends the downward search below at the last line of the document.
    return line < count && return_annotation_rest(doc.line_text(line)).has_value();
  };
  std::uint32_t anchor = doc.line_of(o);
  if (!is_return_line(anchor)) {
    if (!doc.file) return std::nullopt;
    const auto index = innermost_function_at(*doc.file, o, /*inclusive_end=*/false);
    if (!index) return std::nullopt;
    const std::uint32_t first = doc.line_of(doc.file->functions[index->value()].def_node.start);
    // The zero test must come first, since `first - 1` would wrap around for a function on the
    // first line.
    if (first == 0 || !is_return_line(first - 1)) return std::nullopt;
    anchor = first - 1;
  }
  std::uint32_t k = anchor, m = anchor + 1;
  while (k > 0 && is_return_line(k - 1)) --k;
  while (is_return_line(m)) ++m;
  // The run is the half-open range [k, m), and a single line has nothing to combine with.
  if (m - k < 2) return std::nullopt;

  std::string items;
  for (std::uint32_t line = k; line < m; ++line) {
    const std::string_view r = *return_annotation_rest(doc.line_text(line));
    // An empty rest has no type to copy, and one that opens with a parenthesis may already be a
    // tuple.
    if (r.empty() || r.starts_with("(")) return std::nullopt;
    const std::string_view r2 = engine::annotations::cut_before_description(r);
    // Variadic and `built` returns are refused rather than folded in as ordinary items.
    if (r2.starts_with("...") || r2 == "built" || r2.starts_with("built ") || r2.starts_with("built:")) {
      return std::nullopt;
    }
    const std::size_t type_end = engine::annotations::find_type_expression_end(r2);
    const std::string_view type = r2.substr(0, type_end);
    if (type.empty()) return std::nullopt;
    std::string_view after = trim_ws_start(r2.substr(type_end));
    std::size_t word_end = 0;
    // Trimming leaves the length unchanged only while the next byte is not whitespace, so this
    // stops at the end of the first word, which is taken as the return's name.
    while (word_end < after.size() && trim_ws_start(after.substr(word_end)).size() == after.size() - word_end) {
      ++word_end;
    }
    const std::string_view name = after.substr(0, word_end);
    if (!items.empty()) items += ", ";
    // The lines `---@return integer n` and `---@return string` build up `integer n, string`, which
    // is written as `---@return (integer n, string)`.
    items += std::string(type);
    if (!name.empty()) items += " " + std::string(name);
  }
  const std::string indent(leading_ws(doc.line_text(k)));
  const std::uint32_t from = doc.lines.line_start(k);
  // The replaced range includes the last line's newline, or runs to the end of the text when no
  // line follows.
  const std::uint32_t to = m < count ? doc.lines.line_start(m) : static_cast<std::uint32_t>(doc.text.size());
  return Json{{"title", "Combine into single-line tuple return"},
              {"kind", "refactor.rewrite"},
              {"edit", build_workspace_edit(doc.uri, {doc.replace(from, to, indent + "---@return (" + items + ")\n")})}};
}

}  // namespace orvane::server::lsp::code_actions
