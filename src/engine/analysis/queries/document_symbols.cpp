// Every recursive step grows the stack when it runs low: outlines follow the nesting of the
// source, which a generated file can make arbitrarily deep.
#include "engine/analysis/queries/document_symbols.hpp"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

#include "engine/analysis/queries/display.hpp"
#include "engine/analysis/queries/field_function.hpp"
#include "engine/analysis/queries/function_text.hpp"
#include "engine/analysis/queries/join_with_comma.hpp"
#include "platform/grow_stack.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;
using FunctionByStart = std::unordered_map<TextSize, FunctionIndex>;

// Both limits count bytes. A header of up to 80 bytes is kept whole; a longer one is cut to at
// most 77 bytes, so that with the three dots added it still fits in 80.
constexpr std::size_t kOutlineHeaderLimit = 80;
constexpr std::size_t kOutlineHeaderCut = 77;

// A def counts as empty only in this exact form: no node id and the range 0 to 2. One that carries
// a node id is a real location even with those same offsets.
bool outline_def_is_empty(const DefNode& def) { return !def.node_id && def.start == 0 && def.end == 2; }

// A node without a text range becomes 0 to 0 but keeps its node id, so `outline_def_is_empty`
// never takes the result for an empty def.
DefNode outline_node_def(const syntax::SyntaxNode& node) {
  const std::optional<syntax::TextRange> range = node.text_range();
  DefNode def;
  def.node_id = core::NodeId(node.index());
  def.start = range ? range->start : 0;
  def.end = range ? range->end : 0;
  return def;
}

// Decides what is worth an outline entry: a construct written on one line is left out. The range
// is checked first, so a node with no text answers false before its text is read.
bool node_spans_lines(const syntax::SyntaxNode& node) {
  if (!node.text_range()) return false;
  return node.text().find('\n') != std::string_view::npos;
}

// Tells a method from a plain function by the first parameter alone. A symbol name may have no
// text, hence the null check before the comparison.
bool first_param_is_self(const AnalysisData& analysis, const Function& f) {
  if (f.args.empty()) return false;
  const std::string* name = analysis.symbol(f.args.front()).name.text();
  return name && *name == "self";
}

// Collects views, not copies, so the token text has to live outside the local token object until
// `node_header_text` has joined the parts.
void append_header_tokens(const syntax::SyntaxNode& node, std::vector<std::string_view>& out) {
  for (const syntax::SyntaxElement element : node.descendants()) {
    if (!element.is_token()) continue;
    const syntax::SyntaxToken token = element.as_token();
    if (token.kind() != SyntaxKind::Whitespace && token.kind() != SyntaxKind::Newline) out.push_back(token.text());
  }
}

// Joins the tokens before `stop` with single spaces, whatever the spacing in the source: `while
// x<10 do` gives "while x < 10" when `stop` is the do keyword. Line breaks inside a long condition
// vanish the same way, so the name stays on one line.
std::string node_header_text(const syntax::SyntaxNode& node, SyntaxKind stop) {
  std::vector<std::string_view> parts;
  for (const syntax::SyntaxElement child : node.children()) {
    if (child.is_node()) {
      append_header_tokens(child.as_node(), parts);
      continue;
    }
    const syntax::SyntaxToken token = child.as_token();
    // Only direct child tokens can end the header; a stop keyword nested inside a child node is
    // copied like any other token. The end keyword is a second stop for a node in which `stop`
    // does not appear.
    if (token.kind() == stop || token.kind() == SyntaxKind::EndKeyword) break;
    if (token.kind() != SyntaxKind::Whitespace && token.kind() != SyntaxKind::Newline) parts.push_back(token.text());
  }
  std::string header;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) header += ' ';
    header += parts[i];
  }
  if (header.size() <= kOutlineHeaderLimit) return header;
  // `header[cut]` is the first byte to be dropped. If it is a UTF-8 continuation byte, the cut
  // would split a character, so it moves back to that character's lead byte. With a three-byte
  // character at 75 to 77, the cut goes from 77 to 75 and the result is 78 bytes long.
  std::size_t cut = kOutlineHeaderCut;
  while (cut > 0 && (static_cast<unsigned char>(header[cut]) & 0xC0) == 0x80) --cut;
  header.resize(cut);
  return header + "...";
}

std::optional<syntax::SyntaxNode> first_block_child(const syntax::SyntaxNode& node) {
  return node.child_node_of_kind(SyntaxKind::Block);
}

// Declared ahead because it and `block_symbol` call each other, one round for each level of nested
// blocks.
std::vector<DocSymbol> outline_block_symbols(const AnalysisData& analysis, const syntax::SyntaxNode& block,
                                             const FunctionByStart& by_start);

// The selection covers just the first token, normally the opening keyword, while the range covers
// the whole construct. A node with no token selects its whole range, and one with no block child
// stays a leaf.
DocSymbol block_symbol(const AnalysisData& analysis, const syntax::SyntaxNode& node, std::string name,
                       const FunctionByStart& by_start) {
  DocSymbol symbol;
  symbol.name = std::move(name);
  symbol.kind = DocSymbolKind::Struct;
  symbol.range = outline_node_def(node);
  symbol.selection_range = symbol.range;
  if (const std::optional<syntax::SyntaxToken> first = node.first_token()) {
    const syntax::TextRange at = first->text_range();
    symbol.selection_range = DefNode{at.start, at.end, std::nullopt};
  }
  if (const std::optional<syntax::SyntaxNode> body = first_block_child(node))
    symbol.children = outline_block_symbols(analysis, *body, by_start);
  return symbol;
}

DocSymbol nested_function_symbol(const AnalysisData& analysis, const syntax::SyntaxNode& node,
                                 const FunctionByStart& by_start) {
  DocSymbol symbol;
  // A definition without a name still needs a label, so it is listed as "function".
  symbol.name = node.name_text().value_or("function");
  symbol.kind = DocSymbolKind::Function;
  symbol.range = outline_node_def(node);
  symbol.selection_range = symbol.range;
  // The analysed function is matched to the syntax node by start offset alone. When nothing starts
  // there, the symbol stays a plain function with no detail and no deprecated mark.
  if (const auto it = by_start.find(symbol.range.start); it != by_start.end()) {
    const Function& f = analysis.function(it->second);
    symbol.detail = function_symbol_detail(analysis, it->second, symbol.name);
    if (first_param_is_self(analysis, f)) symbol.kind = DocSymbolKind::Method;
    symbol.deprecated = f.deprecated;
  }
  // Its body is outlined by `attach_body_outlines`, as every function symbol's is: outlining
  // it here too would list each level again below it, twice as often per level.
  return symbol;
}

// Looks only at the direct children of the block. Control blocks descend through `block_symbol`,
// whereas a function definition is added without its body.
std::vector<DocSymbol> outline_block_symbols(const AnalysisData& analysis, const syntax::SyntaxNode& block,
                                             const FunctionByStart& by_start) {
  return platform::grow_stack([&] {
    std::vector<DocSymbol> out;
    for (const syntax::SyntaxElement child : block.children()) {
      if (!child.is_node()) continue;
      const syntax::SyntaxNode node = child.as_node();
      // Skipping a one-line node drops its whole subtree, which loses nothing, since nothing
      // inside it can span lines either.
      if (!node_spans_lines(node)) continue;
      switch (node.kind()) {
        case SyntaxKind::FunctionDefinition:
          out.push_back(nested_function_symbol(analysis, node, by_start));
          break;
        case SyntaxKind::DoBlock:
          out.push_back(block_symbol(analysis, node, "do", by_start));
          break;
        case SyntaxKind::WhileLoop:
        case SyntaxKind::ForCountLoop:
        case SyntaxKind::ForInLoop:
          out.push_back(block_symbol(analysis, node, node_header_text(node, SyntaxKind::DoKeyword), by_start));
          break;
        case SyntaxKind::RepeatUntilLoop:
          // The condition of this loop comes after its body, so there is no header to show and the
          // name is fixed.
          out.push_back(block_symbol(analysis, node, "repeat", by_start));
          break;
        // The chain gets no symbol of its own: its branches become siblings in the enclosing list.
        // Each branch is tested for line breaks separately, so a one-line branch is left out while
        // a longer else beside it is still listed.
        case SyntaxKind::IfChain: {
          for (const syntax::SyntaxNode& branch : node.if_branches())
            if (node_spans_lines(branch))
              out.push_back(block_symbol(analysis, branch, node_header_text(branch, SyntaxKind::ThenKeyword), by_start));
          if (const std::optional<syntax::SyntaxNode> other = node.child_node_of_kind(SyntaxKind::ElseBranch);
              other && node_spans_lines(*other))
            out.push_back(block_symbol(analysis, *other, "else", by_start));
          break;
        }
        default:
          break;
      }
    }
    return out;
  });
}

// Lists the fields that resolve to a function with a real location, in the order the table holds
// them; `sort_symbols_by_start` puts them in source order later.
std::vector<DocSymbol> table_method_symbols(const AnalysisData& analysis, TableIndex table) {
  std::vector<DocSymbol> out;
  for (const auto& [name, field] : analysis.table(table).fields) {
    const std::optional<FunctionIndex> id = table_field_function(analysis, field);
    if (!id) continue;
    const Function& f = analysis.function(*id);
    if (outline_def_is_empty(f.def_node)) continue;
    DocSymbol symbol;
    symbol.name = name;
    symbol.detail = function_symbol_detail(analysis, *id, name);
    symbol.kind = first_param_is_self(analysis, f) ? DocSymbolKind::Method : DocSymbolKind::Function;
    symbol.deprecated = f.deprecated;
    symbol.range = f.def_node;
    symbol.selection_range = f.def_node;
    // The field name can lie outside the function's own text. With the name at 10 to 15 and the
    // function at 18 to 60, the range becomes 10 to 60 and the selection 10 to 15. Only the
    // offsets change: the range keeps the function's node id, which `attach_body_outlines` needs
    // to find the body.
    if (field.name_range) {
      symbol.range.start = std::min(field.name_range->start, f.def_node.start);
      symbol.range.end = std::max(field.name_range->end, f.def_node.end);
      symbol.selection_range = DefNode{field.name_range->start, field.name_range->end, std::nullopt};
    }
    out.push_back(std::move(symbol));
  }
  return out;
}

// Appends to the children already present, so it must run once per list; a second run would list
// every body twice.
void attach_body_outlines(const AnalysisData& analysis, const syntax::SyntaxTree& tree, std::vector<DocSymbol>& list,
                          const FunctionByStart& by_start) {
  platform::grow_stack([&] {
    for (DocSymbol& symbol : list) {
      // Blocks are skipped here because `block_symbol` has already filled their children. The id
      // is checked against this tree's node count before a node is built from it.
      if ((symbol.kind == DocSymbolKind::Function || symbol.kind == DocSymbolKind::Method) && symbol.range.node_id &&
          symbol.range.node_id->value() < tree.nodes().size()) {
        const syntax::SyntaxNode node(&tree, symbol.range.node_id->value());
        if (const std::optional<syntax::SyntaxNode> body = first_block_child(node)) {
          std::vector<DocSymbol> nested = outline_block_symbols(analysis, *body, by_start);
          for (DocSymbol& n : nested) symbol.children.push_back(std::move(n));
        }
      }
      // Runs after the nested symbols were added, so functions found in this body, or inside its
      // loops and branches, get their own bodies outlined in turn.
      attach_body_outlines(analysis, tree, symbol.children, by_start);
    }
  });
}

// Widens each parent to cover its children, deepest level first, so that a grandchild's reach
// arrives at the top. A symbol at 10 to 20 with a child at 15 to 40 becomes 10 to 40. Selection
// ranges are left alone.
void extend_symbol_ranges(std::vector<DocSymbol>& list) {
  platform::grow_stack([&] {
    for (DocSymbol& symbol : list) {
      extend_symbol_ranges(symbol.children);
      for (const DocSymbol& child : symbol.children) {
        symbol.range.start = std::min(symbol.range.start, child.range.start);
        symbol.range.end = std::max(symbol.range.end, child.range.end);
      }
    }
  });
}

void sort_symbols_by_start(std::vector<DocSymbol>& list) {
  platform::grow_stack([&] {
    // The sort is stable, so symbols with equal starts keep the order in which they were added.
    std::stable_sort(list.begin(), list.end(),
                     [](const DocSymbol& a, const DocSymbol& b) { return a.range.start < b.range.start; });
    for (DocSymbol& symbol : list) sort_symbols_by_start(symbol.children);
  });
}

// Describes a name by its first version only. It returns nothing when that version has no real
// location, when the value is a table named after a known class, or when it is a named table
// without listed functions.
std::optional<DocSymbol> root_name_symbol(const AnalysisData& analysis, const std::string& name, SymbolIndex id) {
  const Symbol& symbol = analysis.symbol(id);
  if (symbol.versions.empty()) return std::nullopt;
  const SymbolVersion& v = symbol.versions.front();
  if (outline_def_is_empty(v.def)) return std::nullopt;
  DocSymbol out;
  out.name = name;
  out.kind = DocSymbolKind::Variable;
  out.range = v.def;
  out.selection_range = v.def;
  // With no resolved type the name is still listed, as a variable without detail.
  if (!v.resolved) return out;
  const core::ValueType& t = *v.resolved;
  if (t.is(core::TypeKind::Function) && t.function_index()) {
    const FunctionIndex fid = *t.function_index();
    const Function& f = analysis.function(fid);
    const DefNode at = (outline_def_is_empty(f.def_node) && !f.def_node.node_id) ? v.def : f.def_node;
    out.kind = DocSymbolKind::Function;
    // Spans both the name and the function body: a variable at 6 to 7 holding a function at 10 to
    // 40 gives 6 to 40. The node id comes from the function when it has a location, so its body
    // can be outlined.
    out.range = DefNode{std::min(at.start, v.def.start), std::max(at.end, v.def.end), at.node_id};
    out.detail = function_symbol_detail(analysis, fid, name);
    out.deprecated = f.deprecated;
    return out;
  }
  if (t.is(core::TypeKind::Table) && t.table_index()) {
    const TableInfo& table = analysis.table(*t.table_index());
    if (table.name) {
      // The lookup uses the table's name, not the variable's. `document_symbols` gathers the
      // file's own class tables separately, so listing one here too would show its methods twice.
      if (analysis.classes.get(*table.name)) return std::nullopt;
      out.children = table_method_symbols(analysis, *t.table_index());
      if (out.children.empty()) return std::nullopt;
      return out;
    }
    // Unlike a named table, an unnamed one is kept even when it has no functions to list.
    out.children = table_method_symbols(analysis, *t.table_index());
    return out;
  }
  out.detail = type_to_text(analysis, t, 0);
  return out;
}

}  // namespace

// Builds a one-line signature. Given the arguments self and x plus an unannotated vararg, and "x"
// as the text of the parameter, the name "move" yields "function move(x, ...)".
std::string function_symbol_detail(const AnalysisData& analysis, FunctionIndex function, std::string_view name) {
  const Function& f = analysis.function(function);
  std::vector<std::string> params;
  for (std::size_t i = 0; i < f.args.size(); ++i) {
    const std::string* arg = analysis.symbol(f.args[i]).name.text();
    // Self is left out at whatever position it stands. The index passed below still counts it,
    // because it refers to `f.args` and not to the printed list.
    if (arg && *arg == "self") continue;
    params.push_back(function_param_text(analysis, f, i, 0));
  }
  if (f.is_vararg) {
    if (!f.vararg_annotation) {
      params.emplace_back("...");
    } else {
      std::string text = f.vararg_annotation->to_text();
      // An annotation whose text already begins with dots is used as it is, so they are not
      // doubled; "number" becomes "...: number".
      params.push_back(text.starts_with("...") ? std::move(text) : "...: " + text);
    }
  }
  std::string out = "function " + std::string(name) + "(";
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ", ";
    out += params[i];
  }
  out += ")";
  if (f.return_annotations.empty()) return out;
  std::vector<std::string> returns;
  for (const core::ValueType& r : f.return_annotations) returns.push_back(type_to_text(analysis, r, 1));
  return out + ": " + join_with_comma(returns);
}

std::vector<DocSymbol> document_symbols(const FileAnalysis& analysis, const syntax::SyntaxTree& tree) {
  FunctionByStart by_start;
  for (std::size_t i = 0; i < analysis.functions.size(); ++i) {
    const Function& f = analysis.functions[i];
    // Functions without a real location stay out of the index, as their placeholder start of 0
    // could match a node at the top of the file. If two functions share a start, the later one
    // wins.
    if (!outline_def_is_empty(f.def_node)) by_start.insert_or_assign(f.def_node.start, FunctionIndex(i));
  }

  std::vector<DocSymbol> top;
  if (analysis.scopes.size() > 0) {
    // By name, so symbols that start together keep one order from run to run.
    std::map<std::string, SymbolIndex> names;
    for (const auto& [key, id] : analysis.scopes[0].symbols) {
      const std::string* text = key.text();
      if (text && !id.is_global()) names.emplace(*text, id);
    }
    for (const auto& [name, id] : names)
      if (std::optional<DocSymbol> symbol = root_name_symbol(analysis, name, id)) top.push_back(std::move(*symbol));
  }

  // A file's own class tables live in the view's overlay only: walking the store's classes
  // (tens of thousands with the game API) to drop them all cost most of the outline.
  std::map<std::string, TableIndex> own_classes;
  for (const auto& [name, table] : analysis.classes.overlay())
    if (table && !table->is_global()) own_classes.emplace(name, *table);
  std::map<std::string, std::vector<DocSymbol>> collected;
  for (const auto& [name, table] : own_classes) {
    std::vector<DocSymbol>& children = collected[name];
    for (DocSymbol& m : table_method_symbols(analysis, table)) children.push_back(std::move(m));
  }
  // A class with a known location takes its methods as children and leaves `collected`, so the
  // loop further down adds only the methods of classes without a location, directly at the top
  // level.
  if (!analysis.class_locations.empty()) {
    for (const auto& [name, table] : own_classes) {
      const auto at = analysis.class_locations.find(name);
      if (at == analysis.class_locations.end()) continue;
      DocSymbol symbol;
      symbol.name = name;
      symbol.kind = DocSymbolKind::Class;
      // The location may cover less than the class's methods; `extend_symbol_ranges` later
      // stretches the range over them, while the selection stays on the location.
      symbol.range = DefNode{at->second.start, at->second.end, std::nullopt};
      symbol.selection_range = symbol.range;
      if (const auto it = collected.find(name); it != collected.end()) {
        symbol.children = std::move(it->second);
        collected.erase(it);
      }
      top.push_back(std::move(symbol));
    }
  }
  for (auto& [name, children] : collected)
    for (DocSymbol& child : children) top.push_back(std::move(child));

  // The order matters: bodies must be attached before ranges are widened over them, and widening
  // can move a start, so sorting comes last.
  attach_body_outlines(analysis, tree, top, by_start);
  extend_symbol_ranges(top);
  sort_symbols_by_start(top);
  return top;
}

}  // namespace orvane::engine::analysis::queries
