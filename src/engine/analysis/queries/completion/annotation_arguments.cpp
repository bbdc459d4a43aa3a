// The cases go in a fixed order, and a name case that finds nothing leaves the text to the
// type position: `---@param a` offers parameter names, `---@param a ` type names.
#include "engine/analysis/queries/completion/annotation_arguments.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/analysis/queries/completion/annotation_tags.hpp"
#include "engine/analysis/queries/completion/annotation_text.hpp"
#include "engine/analysis/queries/completion/type_name_items.hpp"
#include "engine/diagnostic_codes/codes.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// Comments count as trivia, so the search for the documented function passes over the rest of the
// annotation block, and the scope lookup for casts passes over the lines above.
bool is_trivia_kind(SyntaxKind kind) {
  return kind == SyntaxKind::Whitespace || kind == SyntaxKind::Newline || kind == SyntaxKind::Comment;
}

CompletionItem plain_item(std::string label, CompletionItemKind kind) {
  CompletionItem item;
  item.label = std::move(label);
  item.kind = kind;
  return item;
}

// The argument of `tag` when `rest` starts with the tag word and a blank.
std::optional<std::string_view> tag_argument(std::string_view rest, std::string_view tag) {
  // For the tag `param`, `param a` gives `a`, `param` alone gives none because the word may still
  // be typed, and `params a` gives none because no blank follows the tag. The size test must come
  // before the index into `rest`.
  if (!rest.starts_with(tag) || rest.size() == tag.size() || !is_blank_char(rest[tag.size()])) return std::nullopt;
  return skip_leading_white_space(rest.substr(tag.size() + 1));
}

// The last piece after splitting at ",", trimmed; the others, trimmed and not empty, in `listed`.
std::string_view split_listed(std::string_view text, std::vector<std::string_view>& listed) {
  // `a, b, c` lists `a` and `b` and returns `c`; `a,` lists `a` and returns an empty text, which
  // as a prefix matches any name. The pieces are views into `text`.
  std::size_t from = 0;
  for (std::size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', from)) {
    const std::string_view piece = trim_annotation_text(text.substr(from, comma - from));
    if (!piece.empty()) listed.push_back(piece);
    from = comma + 1;
  }
  return trim_annotation_text(text.substr(from));
}

bool is_listed(const std::vector<std::string_view>& listed, std::string_view name) {
  return std::find(listed.begin(), listed.end(), name) != listed.end();
}

// ---- parameter names of the function below the block
std::optional<syntax::SyntaxNode> documented_function_node(const syntax::SyntaxTree& tree, std::uint32_t comment) {
  const syntax::TokenTable tokens = tree.tokens();
  std::size_t at = std::size_t{comment} + 1;
  while (at < tokens.size() && is_trivia_kind(tokens.kind(at))) ++at;
  // The comment may be the last thing in the file, with no statement below it to document.
  if (at >= tokens.size() || tokens.kind(at) == SyntaxKind::EoF) return std::nullopt;
  // Climbs from the statement's first token. At each level it tries the node itself, then its
  // direct children, then the values of an assignment.
  for (std::optional<syntax::SyntaxNode> node = syntax::SyntaxToken(&tree, static_cast<std::uint32_t>(at)).parent();
       node; node = node->parent()) {
    // The statement's own function only: a block holds its statements' functions, not this one.
    if (node->kind() == SyntaxKind::Block) return std::nullopt;
    if (node->kind() == SyntaxKind::FunctionDefinition) return node;
    if (std::optional<syntax::SyntaxNode> child = node->child_node_of_kind(SyntaxKind::FunctionDefinition))
      return child;
    // An assignment keeps its values one level down, in an expression list, so the direct child
    // test misses them. For `local f = function(a) end` the function is found here; of several
    // values, the first function is taken.
    if (node->kind() == SyntaxKind::AssignStatement || node->kind() == SyntaxKind::LocalAssignStatement) {
      for (const syntax::SyntaxElement list : node->children()) {
        if (!list.is_node() || list.kind() != SyntaxKind::ExpressionList) continue;
        if (auto function = list.as_node().child_node_of_kind(SyntaxKind::FunctionDefinition)) return function;
      }
    }
  }
  return std::nullopt;
}

// Keeps the order the parameters are declared in. An empty prefix offers them all; with no
// function below the block the result is empty, and the caller goes on to the other cases.
std::vector<CompletionItem> parameter_name_items(const syntax::SyntaxToken& comment, std::string_view prefix) {
  std::vector<CompletionItem> out;
  const std::optional<syntax::SyntaxNode> function = documented_function_node(comment.tree(), comment.index());
  if (!function) return out;
  const std::optional<syntax::SyntaxNode> params = function->parameter_list();
  if (!params) return out;
  for (std::string& name : params->parameter_names()) {
    if (name.starts_with(prefix)) out.push_back(plain_item(std::move(name), CompletionItemKind::Variable));
  }
  return out;
}

// ---- variables visible where the comment stands
std::vector<CompletionItem> cast_variable_items(const FileAnalysis& file, const syntax::SyntaxToken& comment,
                                                std::string_view prefix) {
  std::vector<CompletionItem> out;
  const syntax::TokenTable tokens = comment.tree().tokens();
  // The scope is looked up at the last token before the comment that is not trivia, since the
  // comment itself is trivia. If there is no such token, the comment's own start is used.
  syntax::TextSize position = comment.text_range().start;
  for (std::size_t at = comment.index(); at-- > 0;) {
    if (is_trivia_kind(tokens.kind(at))) continue;
    position = tokens.start(at);
    break;
  }
  const ScopeRange* best = nullptr;
  for (const ScopeRange& range : file.scope_ranges) {
    // Ranges are half open: a scope from 10 to 20 holds position 19 but not 20.
    if (range.start > position || position >= range.end) continue;
    // The narrowest enclosing range is the innermost scope. `<=` lets the later of two equally
    // long ranges win.
    if (best == nullptr || range.end - range.start <= best->end - best->start) best = &range;
  }
  if (best == nullptr) return out;
  // The walk goes from the inner scope outwards, so a name shadowed further in is offered once, at
  // its inner place.
  StringSet emitted;
  std::optional<ScopeIndex> scope = best->scope;
  // A scope chain is finite, but a damaged one must not spin.
  for (std::size_t hops = 0; scope && hops <= file.scopes.size(); ++hops) {
    const Scope& record = file.scope(*scope);
    // One scope's names in name order: its table is a hash map.
    std::vector<std::string_view> names;
    for (const auto& [name, symbol] : record.symbols) {
      const std::string* text = name.text();
      if (text != nullptr && text->starts_with(prefix)) names.push_back(*text);
    }
    // Sorted within one scope only: names of inner scopes stay ahead of those of outer ones.
    std::sort(names.begin(), names.end());
    for (const std::string_view name : names) {
      if (emitted.insert(std::string(name)).second) out.push_back(plain_item(std::string(name), CompletionItemKind::Variable));
    }
    // The outermost scope has no parent, which ends the walk.
    scope = record.parent;
  }
  return out;
}

// ---- fields of the block's `---@field` lines
std::vector<CompletionItem> correlated_field_items(const syntax::SyntaxToken& comment, std::string_view argument) {
  // In `a, b, c` the first two are already chosen and are not offered again; `c` is the prefix for
  // the next one.
  std::vector<std::string_view> listed;
  const std::string_view prefix = split_listed(argument, listed);
  std::vector<std::string> names;
  // At index 0 nothing comes before the comment, and the unsigned `index - 1` would wrap around.
  if (comment.index() > 0) names = neighbour_field_names(&comment.tree(), comment.index() - 1, TokenWalk::Backward);
  for (std::string& name : neighbour_field_names(&comment.tree(), comment.index() + 1, TokenWalk::Forward))
    names.push_back(std::move(name));
  std::vector<CompletionItem> out;
  for (std::string& name : names) {
    if (name.starts_with(prefix) && !is_listed(listed, name))
      out.push_back(plain_item(std::move(name), CompletionItemKind::Field));
  }
  return out;
}

// ---- diagnostic codes after `enable:`, `disable:` or `disable-next-line:`
std::vector<CompletionItem> diagnostic_code_items(std::string_view argument) {
  std::vector<CompletionItem> out;
  // Shorter than `enable`, the shortest of the three words, so none of them can match.
  if (argument.size() < 6) return out;
  if (argument.starts_with("enable")) {
    argument.remove_prefix(6);
  } else if (argument.size() >= 17 && argument.starts_with("disable-next-line")) {
    // Has to be tested before `disable`, which is a prefix of it: cutting 7 characters would leave
    // `-next-line:` and fail the colon test below.
    argument.remove_prefix(17);
  } else if (argument.starts_with("disable")) {
    argument.remove_prefix(7);
  } else {
    return out;
  }
  // The colon must follow the word directly. Until it is typed no codes are offered.
  if (!argument.starts_with(':')) return out;
  std::vector<std::string_view> listed;
  // For `disable: x, y` the code `x` is left out and those starting with `y` are offered.
  const std::string_view prefix = split_listed(skip_leading_white_space(argument.substr(1)), listed);
  for (const std::string_view code : completion_diagnostic_codes()) {
    if (code.starts_with(prefix) && !is_listed(listed, code))
      out.push_back(plain_item(std::string(code), CompletionItemKind::EnumMember));
  }
  return out;
}

// ---- type positions
// The text after the first word and the white space after it; none while the word is typed.
std::optional<std::string_view> after_first_word(std::string_view text) {
  // `a` gives none, `a ` gives an empty text and `a str` gives `str`. The difference between none
  // and empty matters: none means there is no type position yet, empty means any type fits.
  const std::size_t end = first_white_space(text);
  if (end == std::string_view::npos) return std::nullopt;
  return skip_leading_white_space(text.substr(end));
}

std::string_view without_leading_marker(std::string_view text, std::initializer_list<std::string_view> markers) {
  // Removes at most one marker, the first in the list that matches.
  for (const std::string_view marker : markers) {
    if (text.starts_with(marker)) return skip_leading_white_space(text.substr(marker.size()));
  }
  return text;
}

std::optional<std::string_view> after_colon(std::string_view text) {
  // Cuts at the first colon and keeps what follows it, blanks included: `T: str` gives ` str`.
  // Without a colon there is no type position yet.
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return text.substr(colon + 1);
}

// The text typed in the type position of `tag`, or none when the tag has none there.
std::optional<std::string_view> type_position_text(std::string_view tag, std::string_view argument) {
  if (tag == "param") return after_first_word(argument);
  // Only the piece after the last comma is being typed: `string, nu` gives `nu`.
  if (tag == "return") {
    std::vector<std::string_view> ignored;
    return split_listed(argument, ignored);
  }
  if (tag == "type") return argument;
  // The visibility keyword goes first, or it would be taken for the field name and the name itself
  // for the type.
  if (tag == "field") return after_first_word(strip_visibility_keyword(argument));
  // The marker goes first for the same reason: `(opaque) Id str` must give `str`, not `Id str`.
  if (tag == "alias") return after_first_word(without_leading_marker(argument, {"(opaque)", "(case-insensitive)"}));
  if (tag == "generic") return after_colon(argument);
  if (tag == "class") return after_colon(without_leading_marker(argument, {"(partial)", "(exact)"}));
  if (tag == "cast") {
    std::optional<std::string_view> type = after_first_word(argument);
    // A cast may put a sign before its type, so `x +str` gives `str`. Only one sign is removed.
    if (type && (type->starts_with('+') || type->starts_with('-'))) type->remove_prefix(1);
    return type;
  }
  return std::nullopt;
}

std::vector<CompletionItem> type_position_items(const FileAnalysis& file, std::string_view text) {
  const std::string_view prefix = completion_word_before(text);
  std::vector<CompletionItem> out;
  // Passed on to each source below, so the first one to offer a name sets the item's kind. The
  // order is built-in types, classes, aliases, then parameterized aliases, with the file's own
  // ahead of the shared ones in each group.
  StringSet seen;
  for (const std::string_view name : BUILTIN_TYPE_NAMES) {
    if (name.starts_with(prefix) && seen.insert(std::string(name)).second)
      out.push_back(plain_item(std::string(name), CompletionItemKind::Keyword));
  }
  add_class_items(file.classes, prefix, CompletionItemKind::Class, seen, out);
  if (file.shared) add_shared_class_items(file.shared->classes, prefix, CompletionItemKind::Class, seen, out);
  add_alias_items(file.aliases, prefix, CompletionItemKind::Interface, seen, out);
  if (file.shared) add_shared_alias_items(file.shared->aliases, prefix, CompletionItemKind::Interface, seen, out);
  add_parameterized_alias_items(file.parameterized_aliases, prefix, CompletionItemKind::Interface, seen, out);
  if (file.shared) {
    add_parameterized_alias_items(file.shared->parameterized_aliases, prefix, CompletionItemKind::Interface, seen,
                                  out);
  }
  // Labels are unique, so the order is the labels' alone, whatever order the maps gave.
  std::stable_sort(out.begin(), out.end(),
                   [](const CompletionItem& a, const CompletionItem& b) { return a.label < b.label; });
  return out;
}

}  // namespace

const std::vector<std::string_view>& completion_diagnostic_codes() {
  // Filled on the first call; later calls return the same list, so callers may keep the reference.
  static const std::vector<std::string_view> codes = diagnostic_codes::known_diagnostic_codes();
  return codes;
}

// `rest` starts at the tag word. The name cases run first and return only when they found
// something; the loop over the tags then handles type positions.
std::vector<CompletionItem> complete_tag_argument(const FileAnalysis& file, std::string_view rest,
                                                  const syntax::SyntaxToken& comment) {
  // A blank in the argument means the name is finished and the type is being typed, so parameter
  // names are no longer offered.
  if (const auto argument = tag_argument(rest, "param"); argument && !has_blank(*argument)) {
    std::vector<CompletionItem> items = parameter_name_items(comment, *argument);
    if (!items.empty()) return items;
  }
  // The same split for casts: variables while the first word is typed, types after it.
  if (const auto argument = tag_argument(rest, "cast"); argument && !has_blank(*argument)) {
    std::vector<CompletionItem> items = cast_variable_items(file, comment, *argument);
    if (!items.empty()) return items;
  }
  // No blank test here, since the list may have blanks after its commas. This tag is not in the
  // loop below, so finding nothing ends in an empty answer.
  if (const auto argument = tag_argument(rest, "correlated")) {
    std::vector<CompletionItem> items = correlated_field_items(comment, *argument);
    if (!items.empty()) return items;
  }
  // This tag has no type position either, so an unknown code prefix offers nothing.
  if (const auto argument = tag_argument(rest, "diagnostic")) {
    std::vector<CompletionItem> items = diagnostic_code_items(*argument);
    if (!items.empty()) return items;
  }
  for (const std::string_view tag : {"param", "return", "type", "field", "alias", "generic", "class", "cast"}) {
    const std::optional<std::string_view> argument = tag_argument(rest, tag);
    if (!argument) continue;
    const std::optional<std::string_view> text = type_position_text(tag, *argument);
    // The tag matched but its type has not been reached. For `param a` with no parameter starting
    // with `a`, nothing is offered until a blank follows the name.
    if (!text) return {};
    return type_position_items(file, *text);
  }
  return {};
}

}  // namespace orvane::engine::analysis::queries
