// Each pass visits only what overlaps the asked range, so a range costs what it covers;
// the full answer is the range [0, text end].
#include "engine/analysis/queries/semantic_tokens.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/analysis/field_lookup.hpp"
#include "engine/analysis/queries/access_paths/lookup_indexes.hpp"
#include "engine/analysis/queries/access_paths/offset_lookups.hpp"
#include "engine/analysis/queries/stub_deprecation.hpp"
#include "engine/analysis/queries/symbol_at_offset.hpp"
#include "engine/analysis/string_content_offset.hpp"
#include "syntax/parser.hpp"
#include "syntax/syntax_kind.hpp"

namespace orvane::engine::analysis::queries {

namespace {

using syntax::SyntaxKind;

// The length of "return ", which turns an embedded expression into a chunk.
constexpr std::int64_t kEmbeddedPrefix = 7;

// Classifies names and embedded expressions of a file into semantic tokens, limited to a window of
// the text. classify runs three passes into one list: names in dotted function definitions, other
// names whose value is a function, and the tokens inside strings that hold expressions. The second
// pass needs the starts found by the first so that it does not classify a name twice. The passes
// select by overlap, so classify afterwards drops tokens that start outside the window and sorts
// the rest by start.
struct TokenWindow {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool holds(std::uint32_t offset) const { return offset >= start && offset < end; }
  // Ranges that only touch do not overlap: for a window of 10 to 20, a node of 5 to 10 is outside
  // and one of 5 to 11 is inside.
  bool overlaps(std::uint32_t a, std::uint32_t b) const { return a < end && b > start; }
};

// Tests the type itself; a union with a function among its members does not count.
bool is_function_type(const core::ValueType& type) { return type.is(core::TypeKind::Function); }

// Deprecation of a function as the outline and the deprecated rule see it: a stub's mark
// does not apply where the file's flavors still have the function.
bool function_shows_deprecated(const FileAnalysis& analysis, FunctionIndex id) {
  return analysis.function(id).deprecated && !stub_deprecation_exempt(analysis, id);
}

void dotted_definition_names(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TokenWindow window,
                             std::vector<SemanticToken>& out) {
  // Maps deprecation to the defining syntax node, so the walk below can ask by node index.
  // Functions without a node id cannot be matched and are left out.
  std::unordered_set<std::uint32_t> deprecated_nodes;
  for (std::size_t i = 0; i < analysis.functions.size(); ++i) {
    const Function& f = analysis.functions[i];
    if (f.deprecated && f.def_node.node_id) deprecated_nodes.insert(f.def_node.node_id->value());
  }
  // The walk keeps its own stack, so deeply nested code does not deepen the call stack.
  std::vector<syntax::SyntaxNode> stack{tree.root()};
  while (!stack.empty()) {
    const syntax::SyntaxNode node = stack.back();
    stack.pop_back();
    const std::optional<syntax::TextRange> range = node.text_range();
    // Leaving a node out also leaves out everything below it, which is what keeps a small window
    // cheap.
    if (!range || !window.overlaps(range->start, range->end)) continue;
    // Children in reverse so the walk stays pre-order.
    std::vector<syntax::SyntaxNode> children;
    for (const syntax::SyntaxElement child : node.children())
      if (child.is_node()) children.push_back(child.as_node());
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    // Tested after the children were pushed, so definitions nested in any other node, or in
    // another definition, are still reached.
    if (node.kind() != SyntaxKind::FunctionDefinition) continue;

    // The first direct child that is a dotted or method path is the function's name. A definition
    // with a plain name, or with none, has no such child and gives no token here.
    std::optional<syntax::SyntaxNode> path;
    for (const syntax::SyntaxNode& child : children) {
      if (child.kind() == SyntaxKind::DotAccess || child.kind() == SyntaxKind::MethodCall) {
        path = child;
        break;
      }
    }
    if (!path) continue;
    struct PathName {
      std::uint32_t start, end;
      SyntaxKind separator;
    };
    std::vector<PathName> names;
    // Holds the separator seen since the last name, so each name records what stands before it. In
    // A.b:c the names get Invalid, Dot and Colon: c becomes a method, b a property, and A a class
    // if its type is a named table.
    SyntaxKind separator = SyntaxKind::Invalid;
    for (const syntax::SyntaxElement child : path->children()) {
      if (!child.is_token()) continue;
      const syntax::SyntaxToken token = child.as_token();
      if (token.kind() == SyntaxKind::Dot || token.kind() == SyntaxKind::Colon) {
        separator = token.kind();
      } else if (token.kind() == SyntaxKind::Name) {
        const syntax::TextRange at = token.text_range();
        names.push_back({at.start, at.end, separator});
        separator = SyntaxKind::Invalid;
      }
    }
    const bool deprecated = deprecated_nodes.contains(node.index());
    for (std::size_t i = 0; i < names.size(); ++i) {
      const PathName& name = names[i];
      if (name.end <= name.start) continue;
      const std::uint32_t length = name.end - name.start;
      // The last name is the function itself, and only it can carry the deprecated mark. The test
      // for i above 0 keeps a path with a single name from being taken for a function.
      if (i > 0 && i + 1 == names.size()) {
        const std::uint32_t type = name.separator == SyntaxKind::Colon ? SEMANTIC_METHOD : SEMANTIC_FUNCTION;
        out.push_back({name.start, length, type, deprecated ? SEMANTIC_DEPRECATED : 0u});
      } else if (i > 0) {
        out.push_back({name.start, length, SEMANTIC_PROPERTY, 0});
      } else {
        // The head of the path is an ordinary symbol, so its type is looked up at this position.
        // It gets a token only for a named table; an unresolved name or a missing type gives none.
        const std::optional<NameAtOffset> symbol = symbol_at_offset(analysis, tree, name.start);
        if (!symbol) continue;
        const core::ValueType* type = symbol_type_at(analysis, symbol->symbol, name.start);
        if (type && type_is_named_table(analysis, *type)) out.push_back({name.start, length, SEMANTIC_CLASS, 0});
      }
    }
  }
}

// The first Name token whose end lies past `offset`: tokens cover the text without gaps.
std::uint32_t first_token_ending_after(const syntax::SyntaxTree& tree, std::uint32_t offset) {
  // Binary search over token ends: those before lo end at or before the offset, those from hi on
  // end past it. For ends 5, 6, 10 and offset 6 the result is 2, and when no token ends later it
  // is the token count.
  const syntax::TokenTable tokens = tree.tokens();
  std::size_t lo = 0, hi = tokens.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (tokens[mid].end <= offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return static_cast<std::uint32_t>(lo);
}

// `indexes` is opened at the first name that needs the member lookup and kept for the call:
// a range without such a name builds none.
void function_valued_names(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TokenWindow window,
                           const std::unordered_set<std::uint32_t>& done, std::optional<LookupIndexScope>& indexes,
                           std::vector<SemanticToken>& out) {
  // Collects the parameters of all functions up front, so that a parameter holding a function gets
  // no function token from this pass.
  std::unordered_set<std::uint64_t> parameters;
  for (std::size_t i = 0; i < analysis.functions.size(); ++i)
    for (const SymbolIndex arg : analysis.functions[i].args)
      if (!arg.is_global()) parameters.insert(arg.value());
  // Shared symbols at positions below this bound count as the default library. Without a store the
  // bound is 0, which no position is below.
  const std::uint64_t stub_symbols_end = analysis.shared ? analysis.shared->stub_symbols_end : 0;

  const syntax::TokenTable tokens = tree.tokens();
  for (std::size_t i = first_token_ending_after(tree, window.start); i < tokens.size(); ++i) {
    const syntax::TokenData data = tokens[i];
    // Tokens are in text order, so the first one that starts at or past the window's end finishes
    // the pass.
    if (data.start >= window.end) break;
    if (data.kind != SyntaxKind::Name || data.end <= data.start || done.contains(data.start)) continue;
    // The cheap exits first: every one of them gives no token, as the member test would.
    if (tree.node_kind(data.parent) == SyntaxKind::Field) continue;
    const std::optional<NameAtOffset> name = symbol_at_offset(analysis, tree, data.start);
    if (!name) continue;
    if (!name->symbol.is_global() && parameters.contains(name->symbol.value())) continue;
    const Symbol& symbol = analysis.symbol(name->symbol);
    if (symbol.versions.empty()) continue;
    // The first version decides for all uses of the name: a symbol first defined as something else
    // gets no function token, even where a later assignment makes it a function.
    const std::optional<core::ValueType>& type = symbol.versions.front().resolved;
    if (!type || !is_function_type(*type)) continue;
    if (!indexes) indexes.emplace(analysis);
    // Drops names that are members of a table. This test needs the lookup indexes, so it stands
    // behind the tests that can reject a name without them.
    if (ident_at_offset(analysis, tree, data.start)) continue;

    std::uint32_t modifiers = 0;
    if (name->symbol.is_global() && name->symbol.position() < stub_symbols_end) modifiers |= SEMANTIC_DEFAULT_LIBRARY;
    // A function type need not point to a known function; without an index no deprecation can be
    // read and the token stays unmarked.
    if (const std::optional<FunctionIndex> f = type->function_index(); f && function_shows_deprecated(analysis, *f))
      modifiers |= SEMANTIC_DEPRECATED;
    out.push_back({data.start, data.end - data.start, SEMANTIC_FUNCTION, modifiers});
  }
}

std::optional<std::uint32_t> embedded_token_type(const FileAnalysis& analysis, const ExpressionArgument& record,
                                                 const syntax::SyntaxToken& token) {
  switch (token.kind()) {
    case SyntaxKind::Name:
      // The environments are searched in order, and the first table that has the field settles the
      // type, even when a later one holds a function of that name.
      for (const TableIndex table : record.environments) {
        const FieldInfo* field = find_field(analysis, table, token.text());
        if (!field) continue;
        if (field->ty && is_function_type(*field->ty)) return SEMANTIC_FUNCTION;
        // The field's own type did not show a function, so its value expression is tried: a
        // function literal or a constant of function type still counts. Anything else is a
        // variable.
        const Expr& value = analysis.expr(field->value_expr);
        if (value.as<Expr::FunctionLiteral>()) return SEMANTIC_FUNCTION;
        if (const auto* constant = value.as<Expr::Constant>(); constant && is_function_type(constant->type))
          return SEMANTIC_FUNCTION;
        return SEMANTIC_VARIABLE;
      }
      // A name found in no environment stays without a token.
      return std::nullopt;
    case SyntaxKind::Number:
      return SEMANTIC_NUMBER;
    case SyntaxKind::DoubleDot:
    case SyntaxKind::Minus:
    case SyntaxKind::Plus:
    case SyntaxKind::Asterisk:
    case SyntaxKind::Slash:
    case SyntaxKind::Modulo:
    case SyntaxKind::EqualsBoolean:
    case SyntaxKind::NotEqualsBoolean:
    case SyntaxKind::LessThanOrEquals:
    case SyntaxKind::GreaterThanOrEquals:
    case SyntaxKind::LessThan:
    case SyntaxKind::GreaterThan:
    case SyntaxKind::Hash:
    case SyntaxKind::Hat:
      return SEMANTIC_OPERATOR;
    case SyntaxKind::AndKeyword:
    case SyntaxKind::NotKeyword:
    case SyntaxKind::OrKeyword:
      return SEMANTIC_KEYWORD;
    case SyntaxKind::FalseKeyword:
    case SyntaxKind::NilKeyword:
    case SyntaxKind::TrueKeyword:
      return SEMANTIC_BUILTIN_CONSTANT;
    default:
      return std::nullopt;
  }
}

void embedded_string_tokens(const FileAnalysis& analysis, const syntax::SyntaxTree& tree, TokenWindow window,
                            std::vector<SemanticToken>& out) {
  // Either list being empty means that no string can be matched to a record, so the scan over all
  // expressions is spared.
  if (analysis.string_values.empty() || analysis.calls.expression_arguments.empty()) return;
  // The String token of each record, from its call's argument ranges.
  std::vector<std::pair<ExprId, std::uint32_t>> records;
  for (std::size_t i = 0; i < analysis.exprs.size(); ++i) {
    const auto* call = analysis.exprs[i].as<Expr::Call>();
    if (!call) continue;
    // Arguments and their ranges are parallel lists, and the shorter one bounds the loop so that
    // neither is read past its end.
    for (std::size_t k = 0; k < call->args.size() && k < call->args.ranges().size(); ++k)
      if (analysis.calls.expression_arguments.contains(call->args[k]))
        records.emplace_back(call->args[k], call->args.ranges()[k].start);
  }
  // Record order by expression id, never the map's hash order; one record per String token.
  std::stable_sort(records.begin(), records.end(),
                   [](const auto& a, const auto& b) { return a.first.value() < b.first.value(); });
  // Starts of literals already handled. Several expressions can lead to the same String token; the
  // one with the lowest expression id is used, and the others would repeat its tokens.
  std::unordered_set<std::uint32_t> classified;
  for (const auto& [expr, start] : records) {
    const auto text = analysis.string_values.find(expr);
    if (text == analysis.string_values.end()) continue;
    const syntax::TokenAtOffset at = tree.token_at_offset(start);
    if (at.is_none()) continue;
    // On the border of two tokens the right one starts at the offset, and that is the argument.
    const syntax::SyntaxToken string =
        at.kind == syntax::TokenAtOffset::Kind::Between ? at.right : at.left;
    if (string.kind() != SyntaxKind::String) continue;
    const syntax::TextRange literal = string.text_range();
    // The window is tested first, so only literals that overlap it are recorded as handled.
    if (!window.overlaps(literal.start, literal.end) || !classified.insert(literal.start).second) continue;
    const std::int64_t content_start = string_content_offset(tree, literal.start);
    // The closing delimiter is as long as the opening one.
    const std::int64_t content_end =
        static_cast<std::int64_t>(literal.end) - (content_start - static_cast<std::int64_t>(literal.start));
    // Shifts chunk offsets to file offsets. For a quoted a+b whose literal spans 20 to 25, the
    // content starts at 21 and the base is 14; in the chunk a starts at 7, and 14 + 7 gives 21.
    // Near the start of a file the base is negative, hence the signed arithmetic.
    const std::int64_t base = content_start - kEmbeddedPrefix;
    const ExpressionArgument& record = analysis.calls.expression_arguments.at(expr);

    const syntax::SyntaxTree chunk = syntax::parser::parse("return " + std::string(text->second));
    for (const syntax::SyntaxElement element : chunk.root().descendants()) {
      if (!element.is_token()) continue;
      const syntax::SyntaxToken token = element.as_token();
      const syntax::TextRange r = token.text_range();
      // Leaves out the added return keyword and the space behind it, which have no place in the
      // file.
      if (r.start < kEmbeddedPrefix) continue;
      const std::int64_t token_start = base + r.start;
      const std::int64_t token_end = base + r.end;
      // After an escape the value runs longer than the source: never past the literal.
      if (token_end > content_end || token_start < content_start) continue;
      const std::optional<std::uint32_t> type = embedded_token_type(analysis, record, token);
      if (!type) continue;
      out.push_back({static_cast<std::uint32_t>(token_start), r.end - r.start, *type, 0});
    }
  }
}

std::vector<SemanticToken> classify(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                    TokenWindow window) {
  std::vector<SemanticToken> out;
  // An empty or reversed window gives an empty list before any pass runs.
  if (window.end <= window.start) return out;
  dotted_definition_names(analysis, tree, window, out);
  std::unordered_set<std::uint32_t> done;
  // Must be filled between the first two passes, as the second skips names that start at one of
  // these offsets.
  for (const SemanticToken& token : out) done.insert(token.start);
  std::optional<LookupIndexScope> indexes;
  function_valued_names(analysis, tree, window, done, indexes, out);
  embedded_string_tokens(analysis, tree, window, out);
  // Keeps a token by its start alone: for a window of 10 to 20, a token from 8 to 12 is dropped
  // and one from 18 to 25 is kept whole. Windows that adjoin therefore do not both return the same
  // token.
  std::erase_if(out, [&](const SemanticToken& t) { return !window.holds(t.start); });
  // Stable, so tokens with equal starts stay in pass order and the result is the same on each run.
  std::stable_sort(out.begin(), out.end(), [](const SemanticToken& a, const SemanticToken& b) { return a.start < b.start; });
  return out;
}

}  // namespace

// One named table anywhere in a union or intersection is enough, found by recursion through nested
// ones. A table type without an index, or a table without a name, gives false.
bool type_is_named_table(const AnalysisData& analysis, const core::ValueType& type) {
  if (type.is(core::TypeKind::Table)) {
    const std::optional<TableIndex> table = type.table_index();
    return table && analysis.table(*table).name.has_value();
  }
  if (type.is(core::TypeKind::Union) || type.is(core::TypeKind::Intersection)) {
    for (const core::ValueType& member : type.members())
      if (type_is_named_table(analysis, member)) return true;
  }
  return false;
}

std::vector<SemanticToken> semantic_tokens(const FileAnalysis& analysis, const syntax::SyntaxTree& tree) {
  // One past the text, so a zero-length token at the very end still counts.
  const auto end = static_cast<std::uint32_t>(std::min<std::size_t>(tree.source().size() + 1, 0xFFFFFFFFu));
  return classify(analysis, tree, TokenWindow{0, end});
}

// The range is half open: a token that starts at start is included, one that starts at end is not.
std::vector<SemanticToken> semantic_tokens_in_range(const FileAnalysis& analysis, const syntax::SyntaxTree& tree,
                                                    std::uint32_t start, std::uint32_t end) {
  return classify(analysis, tree, TokenWindow{start, end});
}

}  // namespace orvane::engine::analysis::queries
