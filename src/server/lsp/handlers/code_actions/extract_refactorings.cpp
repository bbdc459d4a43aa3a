// "Extract to local variable" and "Extract to function" over a selection.
#include <algorithm>
#include <string>

#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "server/lsp/handlers/code_actions/fix_families.hpp"
#include "server/lsp/handlers/selection_ranges.hpp"
#include "syntax/ast.hpp"
#include "syntax/local_declaration.hpp"

namespace orvane::server::lsp::code_actions {
namespace {

using K = syntax::SyntaxKind;

// Builds two refactorings from a selection, both as edits over the unchanged text.
// extract_to_local requires the trimmed selection to be exactly one expression and declares it on
// a new line above the enclosing statement. extract_to_function picks the complete statements in
// the selection, refuses those that cannot be moved, has classify_names work out parameters and
// returned values, and then writes the function and its call. The checks come before any text is
// built, and one that fails means that no action is offered.
bool is_statement_kind(K kind) {
  switch (kind) {
    case K::FunctionDefinition:
    case K::FunctionCall:
    case K::DoBlock:
    case K::WhileLoop:
    case K::RepeatUntilLoop:
    case K::ForCountLoop:
    case K::ForInLoop:
    case K::AssignStatement:
    case K::LocalAssignStatement:
    case K::ReturnStatement:
    case K::IfChain:
    case K::MethodCall:
      return true;
    default:
      return false;
  }
}

bool is_loop_kind(K kind) {
  return kind == K::WhileLoop || kind == K::RepeatUntilLoop || kind == K::ForCountLoop || kind == K::ForInLoop;
}

// Both ends may coincide with the limits, so a node that fills the moved range exactly counts as
// inside.
bool range_within(const syntax::TextRange& r, std::uint32_t from, std::uint32_t to) { return r.start >= from && r.end <= to; }

// A `return`, `break` or `...` whose function, loop or function literal is not among the moved
// statements: the `return` would leave the new function instead, and Lua 5.1 rejects the other
// two there. A moved function keeps its own returns.
bool leaves_its_construct(const syntax::SyntaxTree& tree, std::uint32_t first, std::uint32_t last) {
  const auto& tokens = tree.tokens();
  // The binary search relies on the tokens being ordered by start offset.
  const auto begin = std::lower_bound(tokens.begin(), tokens.end(), first,
                                      [](const syntax::TokenData& t, std::uint32_t o) { return t.start < o; });
  for (auto it = begin; it != tokens.end() && (*it).start < last; ++it) {
    const K kind = (*it).kind;
    if (kind != K::BreakKeyword && kind != K::TripleDot && kind != K::ReturnKeyword) continue;
    bool enclosed = false;
    for (std::optional<syntax::SyntaxNode> node = syntax::SyntaxToken(&tree, static_cast<std::uint32_t>(it - tokens.begin())).parent();
         node && node->valid(); node = node->parent()) {
      const auto r = node->text_range();
      // Ancestors only grow outwards, so the first one that reaches beyond the moved range ends
      // the search. For a `break` in a moved `if` whose loop stays behind, the `if` is inside, the
      // loop is not, and the extraction is refused.
      if (!r || !range_within(*r, first, last)) break;
      if (kind == K::BreakKeyword ? is_loop_kind(node->kind()) : node->kind() == K::FunctionDefinition) {
        enclosed = true;
        break;
      }
    }
    if (!enclosed) return true;
  }
  return false;
}

// Names read and written in [first, last): parameters and returned values of the new function.
struct ExtractedNames {
  // In order of first appearance. The same list is printed in the function head and in the call,
  // so arguments and parameters always line up.
  std::vector<std::string> parameters;
  // Names with a definition inside the range that are mentioned again after it.
  std::vector<std::string> returned;
  // The statements read the `self` of the enclosing method, which the new function lacks.
  bool outer_self = false;
};

ExtractedNames classify_names(const ActionDocument& doc, std::uint32_t first, std::uint32_t last) {
  const engine::analysis::FileAnalysis& file = *doc.file;
  const syntax::SyntaxTree& tree = *doc.tree;
  // A global of the file (its first definition is no `local` at the top level) is read and
  // written where it lives: passing it in would shadow it.
  const auto file_global = [&](const engine::analysis::Symbol& symbol) {
    return symbol.scope.value() == 0 && !symbol.versions.empty() &&
           !syntax::is_local_declaration_at(tree, symbol.versions.front().def.start);
  };
  ExtractedNames out;
  std::vector<engine::analysis::SymbolIndex> taken, candidates;
  std::vector<std::string> candidate_names;
  const auto& tokens = tree.tokens();
  const auto begin = std::lower_bound(tokens.begin(), tokens.end(), first,
                                      [](const syntax::TokenData& t, std::uint32_t o) { return t.start < o; });
  for (auto it = begin; it != tokens.end() && (*it).start < last; ++it) {
    if ((*it).kind != K::Name) continue;
    const auto ref = engine::analysis::queries::symbol_at_offset(file, tree, (*it).start);
    // Has to precede file.symbol(), which is used here only with ids below the global base.
    if (!ref || ref->symbol.value() >= core::GLOBAL_ID_BASE) continue;
    const auto& symbol = file.symbol(ref->symbol);
    if (symbol.versions.empty() || file_global(symbol)) continue;
    if (ref->name == "self" && symbol.versions.front().def.start < first) out.outer_self = true;
    if (ref->name != "self" && std::find(taken.begin(), taken.end(), ref->symbol) == taken.end()) {
      // Symbols defined inside are recorded as well, so that each one is judged once, at its first
      // mention.
      taken.push_back(ref->symbol);
      // The first definition decides: if it lies above the range, the value has to be passed in.
      if (symbol.versions.front().def.start < first) out.parameters.push_back(ref->name);
    }
    // Any definition inside makes the symbol a candidate for returning, even if it is already a
    // parameter. With one definition above the range and another within it, a symbol is both.
    const bool defined_inside = std::any_of(symbol.versions.begin(), symbol.versions.end(), [&](const auto& v) {
      return v.def.start >= first && v.def.start < last;
    });
    if (defined_inside && std::find(candidates.begin(), candidates.end(), ref->symbol) == candidates.end()) {
      candidates.push_back(ref->symbol);
      candidate_names.push_back(ref->name);
    }
  }
  if (candidates.empty()) return out;
  std::vector<bool> used_later(candidates.size(), false);
  for (auto it = std::lower_bound(tokens.begin(), tokens.end(), last,
                                  [](const syntax::TokenData& t, std::uint32_t o) { return t.start < o; });
       it != tokens.end(); ++it) {
    if ((*it).kind != K::Name) continue;
    const auto ref = engine::analysis::queries::symbol_at_offset(file, tree, (*it).start);
    if (!ref) continue;
    // Compares symbols and not spellings, so a different variable with the same name further down
    // does not cause a return value.
    const auto found = std::find(candidates.begin(), candidates.end(), ref->symbol);
    if (found != candidates.end()) used_later[static_cast<std::size_t>(found - candidates.begin())] = true;
  }
  for (std::size_t i = 0; i < candidates.size(); ++i)
    if (used_later[i]) out.returned.push_back(candidate_names[i]);
  return out;
}

std::string join_names(const std::vector<std::string>& names) {
  std::string out;
  // The list "a", "b" becomes "a, b", and an empty list an empty string, which gives the head
  // `newFunction()`.
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

std::string_view indent_of_line_at(std::string_view text, std::uint32_t offset) {
  offset = std::min<std::uint32_t>(offset, static_cast<std::uint32_t>(text.size()));
  // Searching from offset - 1 assigns a line break to the line it ends, and offset 0 is handled
  // apart because the subtraction would wrap. In "a\n  b" with offset 4 the break is found at 1,
  // the line starts at 2 and the result is the two spaces.
  const std::size_t nl = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
  const std::size_t start = nl == std::string_view::npos ? 0 : nl + 1;
  std::size_t end = start;
  while (end < text.size() && (text[end] == ' ' || text[end] == '\t')) ++end;
  return text.substr(start, end - start);
}

OptionalAction extract_to_local(const ActionDocument& doc, const Range& range) {
  if (!doc.tree) return std::nullopt;
  const std::uint32_t s = doc.offset_of(range.start), e = doc.offset_of(range.end);
  const auto selected = s < e ? doc.slice(s, e) : std::nullopt;
  if (!selected) return std::nullopt;
  // Must remain a view into doc.text, because its offset is computed below from the distance
  // between the two data pointers.
  const std::string_view expression = trim_ws(*selected);
  if (expression.empty()) return std::nullopt;
  // Only a whole expression moves: part of `a + b * c` would change what the code computes.
  const auto es = static_cast<std::uint32_t>(expression.data() - doc.text.data());
  const auto ee = es + static_cast<std::uint32_t>(expression.size());
  bool whole_expression = false;
  // Looks for an expression node with exactly these bounds. Selecting `b - c` in `a - b - c` finds
  // none, since Lua groups it as `(a - b) - c`.
  for (const syntax::SyntaxNode node : doc.tree->root().descendant_nodes()) {
    const auto r = node.text_range();
    if (r && r->start == es && r->end == ee && syntax::AstExpr::cast(node)) {
      whole_expression = true;
      break;
    }
  }
  if (!whole_expression) return std::nullopt;
  const auto token = selection_token_at(*doc.tree, s);
  if (!token) return std::nullopt;
  // The statement of a block that holds the selection: the new line goes above it.
  std::optional<syntax::SyntaxNode> statement;
  // Calls are statement kinds but also occur inside expressions, so the parent must be a block as
  // well. In `x = f(g())` the climb from `g` passes both calls and stops at the assignment.
  for (std::optional<syntax::SyntaxNode> node = token->parent(); node && node->valid(); node = node->parent()) {
    const auto parent = node->parent();
    if (is_statement_kind(node->kind()) && node->text_range() && parent && parent->kind() == K::Block) {
      statement = node;
      break;
    }
  }
  if (!statement) return std::nullopt;
  const auto r = *statement->text_range();
  if (r.start >= s && r.end <= e) return std::nullopt;  // a whole statement is no expression
  // The insertion point is the start of the line, ahead of its indentation, so the new line brings
  // a copy of that indentation.
  const std::uint32_t line_start = doc.lines.line_start(doc.line_of(r.start));
  std::vector<TextEdit> edits{
      doc.insert_at(line_start, std::string(indent_of_line_at(doc.text, r.start)) + "local newVar = " +
                                    std::string(expression) + "\n"),
      doc.replace(s, e, "newVar")};
  return Json{{"title", "Extract to local variable"},
              {"kind", "refactor.extract"},
              {"edit", build_workspace_edit(doc.uri, edits)}};
}

OptionalAction extract_to_function(const ActionDocument& doc, const Range& range) {
  if (!doc.analysed()) return std::nullopt;
  const std::uint32_t from = doc.offset_of(range.start), to = doc.offset_of(range.end);
  const auto selected = from < to ? doc.slice(from, to) : std::nullopt;
  if (!selected) return std::nullopt;
  // Whole lines are selected from their first column: the indentation before the first
  // statement would otherwise put the selection outside its block.
  const std::string_view trimmed = trim_ws(*selected);
  if (trimmed.empty()) return std::nullopt;
  const auto s = static_cast<std::uint32_t>(trimmed.data() - doc.text.data());
  const auto e = s + static_cast<std::uint32_t>(trimmed.size());
  const syntax::SyntaxTree& tree = *doc.tree;

  std::optional<syntax::SyntaxNode> block;
  std::uint32_t block_length = 0;
  // The smallest block around the selection wins, so the statements are taken from the innermost
  // level that holds all of it.
  for (const syntax::SyntaxNode node : tree.root().descendant_nodes()) {
    if (node.kind() != K::Block) continue;
    const auto r = node.text_range();
    if (!r || r->start > s || r->end < e) continue;
    if (!block || r->end - r->start < block_length) {
      block = node;
      block_length = r->end - r->start;
    }
  }
  if (!block) return std::nullopt;

  std::optional<std::uint32_t> first, last;
  for (const auto child : block->children()) {
    if (!child.is_node() || !is_statement_kind(child.kind())) continue;
    const auto r = child.text_range();
    // A statement that is only partly selected stays where it is. With statements at 10-20, 21-30
    // and 31-45 and a selection of 10-40, the range that moves is 10-30.
    if (!r || r->start < s || r->end > e) continue;
    first = std::min(first.value_or(r->start), r->start);
    last = std::max(last.value_or(r->end), r->end);
  }
  if (!first || *last == 0) return std::nullopt;
  const std::string_view body_text = doc.text.substr(*first, *last - *first);
  if (trim_ws(body_text).empty()) return std::nullopt;
  const std::uint32_t first_line_start = doc.lines.line_start(doc.line_of(*first));
  // The call replaces the lines from their start: code before the statements there would go.
  if (!all_ws(doc.text.substr(first_line_start, *first - first_line_start))) return std::nullopt;
  // Also guarantees that no `return` of the moved code belongs to the new function itself, so the
  // `return` appended further down cannot follow another one in the same block.
  if (leaves_its_construct(tree, *first, *last)) return std::nullopt;

  const ExtractedNames names = classify_names(doc, *first, *last);
  // Never passed in, the method's `self` would be an undefined global in the new function.
  if (names.outer_self) return std::nullopt;
  const std::string indent(indent_of_line_at(doc.text, *first));
  const std::string inner = indent + "    ";
  std::string body;
  // The text begins at the first statement and not at its line, so its first line carries no
  // indentation to strip.
  for (const std::string_view body_line : split_lines(body_text)) {
    if (trim_ws(body_line).empty()) {
      body += "\n";
    } else if (body_line.starts_with(indent)) {
      // Swaps the common indentation for the deeper one and keeps the nesting: with an indent of
      // 4, a line indented by 8 ends up at 12.
      body += inner + std::string(body_line.substr(indent.size())) + "\n";
    } else {
      // Lines that do not begin with the common indentation are aligned with the top level of the
      // new body.
      body += inner + std::string(trim_ws_start(body_line)) + "\n";
    }
  }
  // Takes away one blank line at the end, so that the `return` or `end` follows the code directly.
  if (body.ends_with("\n\n")) body.pop_back();
  const std::string parameters = join_names(names.parameters);
  std::string function_text = indent + "local function newFunction(" + parameters + ")\n" + body;
  if (!names.returned.empty()) function_text += indent + "    return " + join_names(names.returned) + "\n";
  function_text += indent + "end\n\n";
  // With parameters a and b and the returned name sum, this gives `local sum = newFunction(a, b)`;
  // without returned names it is a plain call.
  const std::string call = names.returned.empty()
                               ? indent + "newFunction(" + parameters + ")\n"
                               : indent + "local " + join_names(names.returned) + " = newFunction(" + parameters + ")\n";

  std::uint32_t insertion_line = 0;
  std::optional<std::uint32_t> smallest;
  for (std::size_t i = 0; i < doc.file->functions.size(); ++i) {
    const auto& def = doc.file->functions[i].def_node;
    // The strict comparison on the start leaves out a function that is itself the first moved
    // statement; otherwise it would count as its own surroundings.
    if (!(def.start < *first && *first < def.end)) continue;
    // The innermost enclosing function is chosen, so the new one goes directly above the function
    // the code came from.
    if (!smallest || def.end - def.start < *smallest) {
      smallest = def.end - def.start;
      insertion_line = doc.line_of(def.start);
    }
  }
  // The call text ends with its own line break, so the old one is consumed to avoid an extra blank
  // line. If something else follows the last statement on its line, such as a comment, it stays
  // and moves to the line below the call.
  const std::uint32_t replaced_end = *last < doc.text.size() && doc.text[*last] == '\n' ? *last + 1 : *last;
  std::vector<TextEdit> edits{doc.insert_at(doc.lines.line_start(insertion_line), std::move(function_text)),
                              doc.replace(first_line_start, replaced_end, call)};
  return Json{{"title", "Extract to function"}, {"kind", "refactor.extract"}, {"edit", build_workspace_edit(doc.uri, edits)}};
}

}  // namespace orvane::server::lsp::code_actions
